// What every control class's window procedure shares: the class attributes, the state record
// in the window's extra bytes (made at WM_CREATE, freed at WM_NCDESTROY), the bracket of a
// WM_PAINT and an off-screen canvas to paint through. Window thread only.
#pragma once

#include <windows.h>

#include <cstdint>

// Registers one control class with the attributes every control class shares.
bool RegisterControlClass(HINSTANCE instance, const char* name, WNDPROC procedure);

// The window's state record, null before WM_CREATE made it and after WM_NCDESTROY freed it.
void* controlState(HWND window);
void setControlState(HWND window, void* state);

// The pointer through a press or a drag. `held` is the control's own flag of it: holding raises
// it and captures the pointer; releasing lets the pointer go only while the flag is up, and
// lowers it. False when nothing was held.
void holdPointer(HWND window, int32_t& held);
bool releasePointer(int32_t& held);

// BeginPaint on construction, EndPaint on leaving the scope.
class PaintScope {
public:
  explicit PaintScope(HWND window) : window(window) { dc = BeginPaint(window, &paint); }
  ~PaintScope() { EndPaint(window, &paint); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC dc;

private:
  HWND window;
  PAINTSTRUCT paint;
};

// A memory context with a bitmap of the target's kind, to paint into and then copy whole.
class MemoryCanvas {
public:
  MemoryCanvas(HDC target, int width, int height);
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  bool ready() const { return dc && bitmap; }
  void copyTo(HDC target) const;

  HDC dc;

private:
  HBITMAP bitmap;
  HGDIOBJ previous = nullptr;
  int width;
  int height;
};
