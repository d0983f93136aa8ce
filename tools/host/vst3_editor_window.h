// The plug-in's view in a host window of our own, as a VST 3 host shows it: the view's size
// asked before attaching, a frame window (a child of a top-level window) as the parent, the
// view attached with the system's window type, removed and released again.
#pragma once

#include <string>

#include "vst3_host.h"

#if defined(_WIN32)
#include <windows.h>

struct Vst3EditorWindow {
  HWND top = nullptr;
  HWND frame = nullptr;   // the parent handed to attached
  HWND editor = nullptr;  // the plug-in's window, the frame's first child
  v3_plugin_view** view = nullptr;
  v3_view_rect size = {};
  v3_result attachResult = V3_FALSE;
};

// Creates the view and attaches it to a new frame; false with a reason when there is none.
bool openVst3Editor(vst3host::Instance& plugin, Vst3EditorWindow& window, std::string& error);
void closeVst3Editor(Vst3EditorWindow& window);
#endif

// The harness's `editor` command: opens the view, runs the window thread for a while with a
// tone playing, optionally captures it to a PNG, closes it.
int runEditorWindow(vst3host::Module& module, int argc, char** argv);
