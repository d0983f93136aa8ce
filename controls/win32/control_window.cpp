#include "controls/control_window.h"

bool RegisterControlClass(HINSTANCE instance, const char* name, WNDPROC procedure) {
  WNDCLASSA cls = {};
  cls.style = CS_DBLCLKS | CS_PARENTDC;
  cls.cbClsExtra = 0;
  cls.cbWndExtra = sizeof(void*);  // the window's state record
  cls.hInstance = instance;
  cls.hIcon = nullptr;
  cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszMenuName = nullptr;
  cls.lpszClassName = name;
  cls.lpfnWndProc = procedure;
  return RegisterClassA(&cls) != 0;
}

void* controlState(HWND window) { return reinterpret_cast<void*>(GetWindowLongPtrA(window, 0)); }

void setControlState(HWND window, void* state) {
  SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
}

void holdPointer(HWND window, int32_t& held) {
  held = 1;
  SetCapture(window);
}

bool releasePointer(int32_t& held) {
  if (!held) return false;
  ReleaseCapture();
  held = 0;
  return true;
}

MemoryCanvas::MemoryCanvas(HDC target, int width, int height)
    : dc(CreateCompatibleDC(target)),
      bitmap(CreateCompatibleBitmap(target, width, height)),
      width(width),
      height(height) {
  if (ready()) previous = SelectObject(dc, bitmap);
}

MemoryCanvas::~MemoryCanvas() {
  if (ready()) SelectObject(dc, previous);
  if (bitmap) DeleteObject(bitmap);
  if (dc) DeleteDC(dc);
}

void MemoryCanvas::copyTo(HDC target) const {
  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}
