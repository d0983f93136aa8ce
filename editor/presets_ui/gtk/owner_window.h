// The editor's window as the owner of the program's dialogs: the dialogs opened for the editor
// are transient for the host's top-level window that holds the editor (so that the window
// manager keeps them above it), modal, and centred over it, as Windows centres a dialog over
// its owner; dialogs opened from another dialog of the program are centred over that one.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace presets {

class OwnerWindow {
public:
  // editorWindow: the editor's X window (0: none, the dialogs are placed by the system).
  explicit OwnerWindow(uint64_t editorWindow);
  ~OwnerWindow();
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;

  // Makes window a modal dialog of parent, or of the editor's top-level window when parent is
  // null; before the window is shown.
  void adopt(GtkWindow* window, GtkWindow* parent);
  // The top-level window found for the editor's window (0 when none).
  unsigned long topLevel() const { return top; }

private:
  unsigned long top = 0;
  GdkWindow* foreign = nullptr;
};

}  // namespace presets
