// What the editor checks need around the plug-in: a store file of their own and a fast window
// system under Wine.
#pragma once

#include <windows.h>

#include <string>

// Redirects this process's HKEY_LOCAL_MACHINE to a private key whose plug-in class key names a
// private folder as the install folder, and writes a store file with one preset there, so that
// the editor's Presets menu, Preset Manager and questions have something to show and every file
// the plug-in writes lands in that folder (never beside the DLL). Undone and removed at the end.
class StoreSandbox {
public:
  StoreSandbox();
  ~StoreSandbox();
  StoreSandbox(const StoreSandbox&) = delete;
  StoreSandbox& operator=(const StoreSandbox&) = delete;

  bool ready() const { return ready_; }
  const std::string& folder() const { return folder_; }
  std::string storePath() const { return folder_ + "qzDelayVST.ini"; }

  static constexpr const char* kPresetName = "Alpha";

private:
  bool ready_ = false;
  std::string keyPath_;
  std::string folder_;
  HKEY root_ = nullptr;
};

// Under Wine without a window manager (Xvfb), hiding or destroying a managed top-level window
// waits two seconds for a window manager that never answers. Asks Wine's X11 driver to leave the
// validator's windows unmanaged; takes effect for processes started afterwards (and in this one
// when no window has been made yet). Nothing happens outside Wine.
void preferUnmanagedWindowsUnderWine();
