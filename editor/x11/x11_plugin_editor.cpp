// The editor on X11 as the plug-in formats that run it in their own process take it (the VST 2
// and CLAP modules on Linux): a PluginEditor over X11Editor, the window given as an X window id.
// Its help pages, the factory presets that seed a new user's store and the presets program lie in
// a folder beside the module (kModuleDataFolder, x11EditorFilesIn), found through the module's own
// path.
//
// The X11Editor, and with it the connection to the display, lives only while the window is open:
// the effect keeps what outlives the window (EditorState), and an instance whose editor is never
// shown (a scan, a headless render, most of a large session's plug-ins) holds no X connection.
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "editor/layout_logic.h"
#include "editor/plugin_editor.h"
#include "editor/x11/x11_editor.h"

namespace {

// The folder of the module that holds this code, with its trailing slash; empty when unknown.
std::string moduleFolder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&newDelayEditor), &info) || !info.dli_fname) return "";
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

class X11PluginEditor : public PluginEditor {
public:
  X11PluginEditor(EditorEffect& effect, const X11EditorFiles& files)
      : effect(effect), files(files) {}

  int width() const override { return kEditorWidth; }
  int height() const override { return kEditorHeight; }
  bool open(void* parentWindow) override {
    const unsigned long parent = static_cast<unsigned long>(
        reinterpret_cast<uintptr_t>(parentWindow));
    close();  // a second open without a close: start afresh
    // Zero is no window: the editor would make a top-level one, which a host never asks for.
    if (parent == 0) return false;
    std::unique_ptr<X11Editor> made(new (std::nothrow) X11Editor(effect, files));
    if (!made || !made->open(parent)) return false;
    updateDue.store(false, std::memory_order_relaxed);  // the opening paints everything
    editor = std::move(made);
    return true;
  }
  void close() override { editor.reset(); }
  void idle() override {
    if (!editor) return;
    if (updateDue.exchange(false, std::memory_order_relaxed)) editor->postUpdate();
    editor->idle();
  }
  // Any thread, while the window may be opening or closing: the next idle passes it on.
  void postUpdate() override { updateDue.store(true, std::memory_order_relaxed); }
  int eventFd() const override { return editor ? editor->connectionFd() : -1; }

private:
  EditorEffect& effect;
  const X11EditorFiles files;
  std::unique_ptr<X11Editor> editor;
  std::atomic<bool> updateDue{false};
};

}  // namespace

PluginEditor* newDelayEditor(EditorEffect& effect) {
  const X11EditorFiles files = x11EditorFilesIn(moduleFolder() + kModuleDataFolder);
  return new (std::nothrow) X11PluginEditor(effect, files);
}
