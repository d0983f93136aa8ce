// "qz:StaticImage" and "qz:StaticNoHitImage": a BITMAP resource copied into the control. The
// two classes differ only in that the first reports clicks to its parent.
#include "controls/static_image.h"

#include <cstdint>
#include <cstdlib>

#include "controls/control_classes.h"
#include "controls/control_window.h"

namespace {

struct StaticImageState {
  int32_t bitmapId;  // negative: none
};

StaticImageState* stateOf(HWND window) {
  return static_cast<StaticImageState*>(controlState(window));
}

LRESULT onCreate(HWND window) {
  StaticImageState* state = static_cast<StaticImageState*>(std::calloc(1, sizeof(StaticImageState)));
  if (!state) return -1;
  state->bitmapId = -1;
  setControlState(window, state);
  return 0;
}

// Where the bitmap is smaller than the control, or none is set, the control shows the
// button-face colour, like the standard static controls beside it.
void paint(HWND window, StaticImageState* state, HDC windowDC) {
  RECT client;
  GetClientRect(window, &client);
  MemoryCanvas canvas(windowDC, client.right, client.bottom);
  if (canvas.ready()) {
    HDC buffer = canvas.dc;
    FillRect(buffer, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (state->bitmapId >= 0) {
      HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
      HBITMAP image = LoadBitmapA(instance, MAKEINTRESOURCEA(state->bitmapId));
      if (image) {
        HDC imageDC = CreateCompatibleDC(windowDC);
        if (imageDC) {
          HGDIOBJ previousImage = SelectObject(imageDC, image);
          BitBlt(buffer, 0, 0, client.right, client.bottom, imageDC, 0, 0, SRCCOPY);
          SelectObject(imageDC, previousImage);
          DeleteDC(imageDC);
        }
        DeleteObject(image);
      }
    }
    canvas.copyTo(windowDC);
  }
}

LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool reportsClicks) {
  StaticImageState* state = stateOf(window);
  if (message == WM_CREATE) return onCreate(window);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);

  switch (message) {
    case WM_NCDESTROY:
      std::free(state);
      setControlState(window, nullptr);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope scope(window);
      paint(window, state, scope.dc);
      return 0;
    }
    case STATICIMGM_SETBITMAP:
      state->bitmapId = int32_t(wParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (reportsClicks)
        PostMessageA(GetParent(window), STATICIMGN_CLICKED, WPARAM(GetDlgCtrlID(window)), lParam);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK staticImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return handle(window, message, wParam, lParam, true);
}

LRESULT CALLBACK staticNoHitImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return handle(window, message, wParam, lParam, false);
}

}  // namespace

bool registerStaticImageClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kStaticImageClassName, staticImageProc);
}

void unregisterStaticImageClass(HINSTANCE instance) {
  UnregisterClassA(kStaticImageClassName, instance);
}

bool registerStaticNoHitImageClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kStaticNoHitImageClassName, staticNoHitImageProc);
}

void unregisterStaticNoHitImageClass(HINSTANCE instance) {
  UnregisterClassA(kStaticNoHitImageClassName, instance);
}
