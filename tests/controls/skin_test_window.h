// A visible parent window that records the notifications its children post or send, the
// editor's skin from this program's own resources, and pixel helpers.
#pragma once

#include <windows.h>

#include <vector>

#include "controls/skin.h"

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// One parent for the whole program: creating, showing or hiding a top-level window costs about
// two seconds under Wine. It covers only the part of the editor's layout these tests use and
// sits at the lower right of the screen, away from the windows of tests that send real mouse
// input. Each test clears the children it made.
class SkinTestWindow {
public:
  static SkinTestWindow& shared() {
    static SkinTestWindow* host = new SkinTestWindow;
    host->clear();
    return *host;
  }

  void clear() {
    while (HWND child = GetWindow(parent_, GW_CHILD)) DestroyWindow(child);
    pump();
    posted().clear();
  }

private:
  SkinTestWindow() {
    instance_ = GetModuleHandleA(nullptr);
    WNDCLASSA cls = {};
    cls.lpfnWndProc = parentProc;
    cls.hInstance = instance_;
    cls.lpszClassName = "qzSkinTestParent";
    cls.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    RegisterClassA(&cls);
    parent_ = CreateWindowExA(0, cls.lpszClassName, "skin", WS_POPUP | WS_VISIBLE, 700, 500, 290,
                              240, nullptr, nullptr, instance_, nullptr);
    skin_ = LoadSkinBitmap(instance_, IDB_SKIN, &palette_);
    pump();
    posted().clear();
  }


public:
  HWND create(const char* cls, DWORD style, int id, int x, int y, int w, int h, void* param) {
    HWND child = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                                 param);
    pump();
    return child;
  }

  HINSTANCE instance() const { return instance_; }
  HWND parent() const { return parent_; }
  HBITMAP skin() const { return skin_; }

  static std::vector<Posted>& posted() {
    static std::vector<Posted> recorded;
    return recorded;
  }

  static void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // The colour of the skin bitmap at (x, y).
  COLORREF skinPixel(int x, int y) const {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, skin_);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
  }

  // The colour shown by a window at client (x, y).
  static COLORREF windowPixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
  }

private:
  static LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || (message >= WM_USER && message < 0x8000))
      posted().push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HINSTANCE instance_;
  HWND parent_;
  HBITMAP skin_ = nullptr;
  HPALETTE palette_ = nullptr;
};

// The RGB of a skin image pixel as a COLORREF (both keep red in the low byte).
inline COLORREF imageColour(SkinImage image, int width, int x, int y) {
  return image[y * width + x] & 0xFFFFFF;
}
