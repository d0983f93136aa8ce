// A parent window that records what the slider, value box and push button tell it, a skin
// bitmap and small skin images made here, and helpers that send real window messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "controls/push_button.h"
#include "controls/slider.h"
#include "controls/value_edit.h"

struct Note {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class ControlTestHost {
public:
  static constexpr COLORREF kSkinColour = RGB(0, 0, 0);

  ControlTestHost(const ControlTestHost&) = delete;

private:
  ControlTestHost() {
    instance_ = GetModuleHandleA(nullptr);
    registerSliderClass(instance_);
    registerValueEditClass(instance_);
    registerPushButtonClass(instance_);
    WNDCLASSA cls = {};
    cls.lpfnWndProc = parentProc;
    cls.hInstance = instance_;
    cls.lpszClassName = "qzControlTestParent";
    cls.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    RegisterClassA(&cls);
    parent_ = CreateWindowExA(0, cls.lpszClassName, "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              100, 100, 540, 420, nullptr, nullptr, instance_, nullptr);
    SetForegroundWindow(parent_);
    SetFocus(parent_);
    HDC screen = GetDC(nullptr);
    skin_ = CreateCompatibleBitmap(screen, 506, 381);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, skin_);
    RECT all{0, 0, 506, 381};
    HBRUSH brush = CreateSolidBrush(kSkinColour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    pump();
    notes().clear();
  }

public:
  // One parent for the whole run: a top-level window costs Wine seconds to create and destroy
  // without a window manager.
  static ControlTestHost& shared() {
    static ControlTestHost* host = new ControlTestHost;
    return *host;
  }

  // Destroys the controls a test made and forgets what they said.
  void clear() {
    CloseValueEditor();
    while (HWND child = GetWindow(parent_, GW_CHILD)) DestroyWindow(child);
    SetFocus(parent_);
    pump();
    notes().clear();
  }

  HWND create(const char* cls, DWORD style, int id, int x, int y, int w, int h) {
    // Other tests of this program unregister the control classes; register them again
    // (registering a class that exists changes nothing).
    registerSliderClass(instance_);
    registerValueEditClass(instance_);
    registerPushButtonClass(instance_);
    HWND w_ = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h,
                              parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                              skin_);
    pump();
    return w_;
  }

  HWND parent() const { return parent_; }

  static std::vector<Note>& notes() {
    static std::vector<Note> recorded;
    return recorded;
  }

  // Delivers posted messages (value box notifications, paints).
  static void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  static LPARAM at(int x, int y) { return MAKELPARAM(uint16_t(int16_t(x)), uint16_t(int16_t(y))); }

  static void press(HWND w, int x, int y) { SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y)); }
  static void move(HWND w, int x, int y) { SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, at(x, y)); }
  static void release(HWND w, int x, int y) { SendMessageA(w, WM_LBUTTONUP, 0, at(x, y)); }
  static void key(HWND w, WPARAM vk) { SendMessageA(w, WM_KEYDOWN, vk, 1); }
  static void keyUp(HWND w, WPARAM vk) { SendMessageA(w, WM_KEYUP, vk, 0xC0000001); }

  // The client area as it is on the screen, 0x00RRGGBB words, rows top to bottom.
  static std::vector<uint32_t> capture(HWND w, int* width = nullptr) {
    RECT r;
    GetClientRect(w, &r);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = r.right;
    info.bmiHeader.biHeight = -r.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC windowDC = GetDC(w);
    HBITMAP dib = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(windowDC);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, r.right, r.bottom, windowDC, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits),
                                 static_cast<uint32_t*>(bits) + r.right * r.bottom);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    ReleaseDC(w, windowDC);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    if (width) *width = r.right;
    return pixels;
  }

private:
  static LRESULT CALLBACK parentProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND:
      case SLIDERN_CHANGED:
      case SLIDERN_DBLCLK:
      case SLIDERN_ENDCHANGE:
      case VALBOXN_STEP:
      case VALBOXN_JUMP: notes().push_back({message, wParam, lParam}); return 1;
      case PUSHBTNN_RBUTTONDOWN: notes().push_back({message, wParam, lParam}); return 77;
    }
    return DefWindowProcA(w, message, wParam, lParam);
  }

  HINSTANCE instance_;
  HWND parent_;
  HBITMAP skin_;
};

// An opaque image of one colour (0xTTBBGGRR words with T = 0).
inline std::vector<uint32_t> solidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  return std::vector<uint32_t>(size_t(width) * height,
                               uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}

inline uint32_t rgbWord(int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); }
