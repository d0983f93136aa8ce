// "qz:StaticImage" and "qz:StaticNoHitImage": the windows of a StaticImageControl, the first
// reporting clicks to its parent.
#include "controls/static_image.h"

#include "controls/static_controls.h"
#include "controls/win32/control_window.h"

namespace {

// The control must be handed over first, since the site configured below is reached through the
// new state. Both classes configure it alike and differ only in the flag given to the control.
LRESULT onCreate(HWND window, const CREATESTRUCTA* create, bool reportsClicks) {
  ControlWindowState* state = makeControlState(window, create,
                                               std::make_unique<StaticImageControl>(reportsClicks));
  if (!state) return -1;
  state->site->reportClicksAsImage();
  state->site->paintThroughPaintDC();
  return 0;
}

// Both window classes share this procedure. The flag matters at WM_CREATE alone, because from then
// on the control itself carries it.
LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool reportsClicks) {
  if (message == WM_CREATE)
    return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam), reportsClicks);
  ControlWindowState* state = controlState(window);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  StaticImageControl& image = static_cast<StaticImageControl&>(*state->control);
  // The background is set before the common handling gets the message, so that it is already in
  // place if the painting happens there. Asking for the system colour at each paint lets a changed
  // colour scheme show at the next one.
  if (message == WM_PAINT) {
    // Where the bitmap does not reach, the button-face colour of the standard static controls
    // beside it.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    image.setBackground(rgbPixel(GetRValue(face), GetGValue(face), GetBValue(face)));
  }
  LRESULT result;
  if (handleCommonMessage(window, state, message, wParam, lParam, &result)) return result;

  switch (message) {
    case STATICIMGM_SETBITMAP: image.setBitmap(int32_t(wParam)); return 0;
    case WM_LBUTTONDOWN:
    // The press also goes on to DefWindowProcA, unlike STATICIMGM_SETBITMAP, which ends here.
    case WM_LBUTTONDBLCLK: image.pointerDown(pointOf(lParam), message == WM_LBUTTONDBLCLK); break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window procedure has no room for an extra argument, so each class has its own, which supplies
// the flag.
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
