// "qz:Slider": the window of a SliderControl, its messages turned into the control's calls.
#include "controls/slider.h"

#include "controls/slider_control.h"
#include "controls/win32/control_window.h"

namespace {

// The cast is unchecked. It holds because onCreate gives the state of these windows a
// SliderControl and nothing else.
SliderControl& sliderOf(ControlWindowState* state) {
  return static_cast<SliderControl&>(*state->control);
}

// The style bits are read once, here, to build the control. Its ownership then moves into the
// window's state.
LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  auto slider = std::make_unique<SliderControl>((create->style & SLIDERS_VERTICAL) != 0,
                                                (create->style & SLIDERS_BITMAP) != 0);
  if (HDC dc = GetDC(window)) {
    // A display of 8 bits per pixel or fewer gets mid-grey as the bitmap's back colour. If no
    // device context can be had, the control keeps the colour it was built with.
    if (GetDeviceCaps(dc, BITSPIXEL) <= 8) slider->setBitmapBackColour(rgbPixel(128, 128, 128));
    ReleaseDC(window, dc);
  }
  // A -1 from WM_CREATE makes Windows destroy the window, and CreateWindowEx returns null to the
  // caller.
  if (!makeControlState(window, create, std::move(slider))) return -1;
  return DefWindowProcA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(create));
}

LRESULT CALLBACK sliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  ControlWindowState* state = controlState(window);
  // Messages such as WM_NCCREATE arrive before WM_CREATE has made the state, so they need the
  // default handling.
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  SliderControl& slider = sliderOf(state);
  LRESULT result;
  if (handleCommonMessage(window, state, message, wParam, lParam, &result)) return result;

  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      // A key the control does not take goes on to DefWindowProcA.
      if (slider.keyDown(controlKeyOf(wParam))) return 0;
      break;
    case WM_MOUSEWHEEL:
      // The delta is signed, 120 for one notch of a standard wheel, and goes with the time the
      // message was posted.
      slider.wheel(GET_WHEEL_DELTA_WPARAM(wParam), uint32_t(GetMessageTime()));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      slider.pointerDown(pointOf(lParam), message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE: slider.pointerMove(pointOf(lParam)); return 0;
    case WM_LBUTTONUP: slider.pointerUp(pointOf(lParam)); break;
    case SLIDERM_GETPOS: return slider.value();
    // The position travels as a whole 32-bit value, not a 16-bit word, so a negative one such as
    // -5 comes through the cast intact.
    case SLIDERM_SETPOS: slider.setValue(int32_t(wParam), lParam != 0); return 0;
    case SLIDERM_SETRANGE: slider.setRange(int32_t(wParam), int32_t(lParam)); break;
    case SLIDERM_SETACCEL: slider.setAccelerated(wParam != 0); break;
    case SLIDERM_SETTICKSTEP: slider.setTickStep(int32_t(wParam)); break;
    case SLIDERM_SETPAGESTEP: slider.setPageStep(int32_t(wParam)); break;
    case SLIDERM_SETTICKOFFSET: slider.setTickOffset(int32_t(wParam)); break;
    case SLIDERM_SETBITMAP: slider.setTrackBitmap(int(wParam)); break;
    case SLIDERM_SETTHUMBIMAGE: slider.setThumbImage(reinterpret_cast<SkinImage>(wParam)); break;
    case SLIDERM_SHOWTRACK: slider.setShowTrack(wParam != 0); break;
    case SLIDERM_SETTHUMBSIZE: slider.setThumbLength(int(wParam)); break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerSliderClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kSliderClassName, sliderProc);
}

// Windows refuses to unregister a class while one of its windows still exists, so the sliders must
// be destroyed first.
void unregisterSliderClass(HINSTANCE instance) { UnregisterClassA(kSliderClassName, instance); }
