/*
 * Opens a plug-in's editor in a real window on Windows, pumps its messages and reads its pixels
 * back. openVst3Editor fills the Vst3EditorWindow that the other functions work on, and
 * closeVst3Editor releases what even a failed open has left in it.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor_host.h"
#include "vst3_editor_window.h"

using namespace vst3host;

bool openVst3Editor(Instance& plugin, Vst3EditorWindow& window, std::string& error) {
  window.view = v3_cpp_obj(plugin.controller)->create_view(plugin.controller, "editor");
  if (!window.view) {
    error = "the plug-in makes no view";
    return false;
  }
  v3_plugin_view* calls = v3_cpp_obj(window.view);
  if (calls->is_platform_type_supported(window.view, V3_VIEW_PLATFORM_TYPE_HWND) != V3_TRUE) {
    error = "the view does not take an HWND";
    return false;
  }
  calls->get_size(window.view, &window.size);
  const int width = window.size.right - window.size.left, height = window.size.bottom - window.size.top;
  EditorHostOptions frameOptions;
  frameOptions.margin = 0;  // the frame is the view's size: the host's window fits the editor
  if (!createEditorFrame(width, height, frameOptions, window.top, window.frame, error)) return false;
  // A refused attach does not fail the open: the result is kept for the caller to look at.
  window.attachResult = calls->attached(window.view, window.frame, V3_VIEW_PLATFORM_TYPE_HWND);
  window.editor = GetWindow(window.frame, GW_CHILD);
  UpdateWindow(window.top);
  return true;
}

void closeVst3Editor(Vst3EditorWindow& window) {
  if (window.view) {
    // The view lets go of its parent while that window still exists; destroying the top window
    // first would take its child windows along.
    v3_cpp_obj(window.view)->removed(window.view);
    v3_cpp_obj_unref(window.view);
  }
  if (window.top) DestroyWindow(window.top);
  window = Vst3EditorWindow();
}

void runWindowThread(Vst3EditorWindow&, int milliseconds) { pumpMessages(milliseconds); }

bool captureEditor(Vst3EditorWindow& window, std::vector<uint32_t>& pixels, int& width, int& height) {
  return captureWindow(window.editor, pixels, width, height);
}
