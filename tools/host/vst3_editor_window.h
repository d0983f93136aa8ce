// The plug-in's view in a host window of our own, as a VST 3 host shows it: the view's size
// asked before attaching, a frame window (a child of a top-level window) as the parent, the
// view attached with the system's window type, removed and released again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

#else
#include <memory>

struct _XDisplay;  // Xlib's, without its macros

// On Linux the host's window is an X window of our own connection, at the screen's top-left
// (override-redirect: no window manager moves it, so the editor's points are the screen's), and
// the view is given our frame with its run loop before it is attached.
struct Vst3EditorWindow {
  _XDisplay* display = nullptr;
  unsigned long frame = 0;   // the parent handed to attached
  unsigned long editor = 0;  // the plug-in's window, the frame's first child
  v3_plugin_view** view = nullptr;
  v3_view_rect size = {};
  v3_result attachResult = V3_FALSE;
  std::unique_ptr<vst3host::PlugFrame> plugFrame;
};

// The window's children (the root's for 0), in stacking order.
std::vector<unsigned long> childWindows(_XDisplay* display, unsigned long window);
#endif

// Creates the view and attaches it to a new frame; false with a reason when there is none.
bool openVst3Editor(vst3host::Instance& plugin, Vst3EditorWindow& window, std::string& error);
void closeVst3Editor(Vst3EditorWindow& window);

// The window thread's loop for about `milliseconds` (Windows: its messages; Linux: our run
// loop's descriptors and timers), and the plug-in's window as top-down 0x00RRGGBB pixels.
void runWindowThread(Vst3EditorWindow& window, int milliseconds);
bool captureEditor(Vst3EditorWindow& window, std::vector<uint32_t>& pixels, int& width,
                   int& height);

// A few blocks of a 440 Hz tone, so that the meters have a level to show.
void playTone(vst3host::Instance& plugin, int blocks);

// The harness's `editor` command: opens the view, runs the window thread for a while with a
// tone playing, optionally captures it to a PNG, closes it.
int runEditorWindow(vst3host::Module& module, int argc, char** argv);
