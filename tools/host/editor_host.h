// Hosting a plug-in's editor the way real hosts do: the rectangle asked before and after
// opening, a parent that is a child of a top-level window (optionally a tool window, as some
// Linux bridges use), effEditIdle on a timer, and audio processed on another thread so that
// level displays move. Also captures windows to pixels and PNG files. Windows only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "vst2/vst2.h"

enum class TestSignal { Silence, Tone, Loud, Clipping };

struct EditorHostOptions {
  bool toolWindow = false;
  bool showAfterOpen = false;  // the host window stays hidden until the editor is open
  int settleBeforeOpen = 0;    // milliseconds the shown host window runs before effEditOpen
  bool playAudio = true;       // an audio thread processes blocks while the editor is open
  TestSignal signal = TestSignal::Tone;
  int margin = 24;  // frame pixels beyond the editor's rectangle, kept in kMarginColour
};

constexpr COLORREF kMarginColour = RGB(255, 0, 255);

struct EditorSession {
  AEffect* effect = nullptr;
  HWND top = nullptr;
  HWND frame = nullptr;   // the parent handed to effEditOpen
  HWND editor = nullptr;  // the plug-in's window, the frame's first child
  ERect rectBefore = {};
  ERect rectAfter = {};
  bool openResult = false;
  std::atomic<bool> running{false};
  std::atomic<TestSignal> signal{TestSignal::Tone};
  std::thread audio;
};

// A host's window for an editor of width x height: a top-level window (a tool window when asked,
// hidden until shown when asked) holding the frame, a child of the editor's size plus the margin
// in kMarginColour, which the editor is parented to. The top window idles the effect of the
// EditorSession in its user data (none: no idle). False with a reason.
bool createEditorFrame(int width, int height, const EditorHostOptions& options, HWND& top, HWND& frame,
                       std::string& error);

// Opens the editor in a new frame; false with a reason when the plug-in has none.
bool openEditorSession(EditorSession& session, AEffect* effect, const EditorHostOptions& options,
                       std::string& error);
void closeEditorSession(EditorSession& session);

// Runs the window thread's message loop for about `milliseconds`.
void pumpMessages(int milliseconds);

// The client area of a window as top-down 0x00RRGGBB pixels.
bool captureWindow(HWND window, std::vector<uint32_t>& pixels, int& width, int& height);
bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

// Input as a user gives it, delivered to a child control of the editor by id.
HWND editorControl(const EditorSession& session, int id);
void clickControl(HWND control, int x, int y);
void doubleClickControl(HWND control, int x, int y);
void dragControl(HWND control, int x, int y, int dx, int dy, int steps);
void pressKey(HWND control, UINT virtualKey);
// Opens the value box's in-place editor, types the text and presses Enter.
void typeIntoBox(HWND box, const std::string& text);
