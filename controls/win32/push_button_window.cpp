// "qz:PushButton": the window of a PushButtonControl, its messages turned into the control's
// calls.
#include "controls/push_button.h"

#include "controls/push_button_control.h"
#include "controls/win32/control_window.h"

namespace {

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  auto button = std::make_unique<PushButtonControl>((create->style & PUSHBTNS_MENUARROW) != 0,
                                                    (create->style & PUSHBTNS_CYCLEGLYPH) != 0);
  if (!makeControlState(window, create, std::move(button))) return -1;
  return DefWindowProcA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(create));
}

LRESULT CALLBACK pushButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  ControlWindowState* state = controlState(window);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  PushButtonControl& button = static_cast<PushButtonControl&>(*state->control);
  LRESULT result;
  if (handleCommonMessage(window, state, message, wParam, lParam, &result)) return result;

  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_UNDEFPUSHBUTTON;
    case WM_SETTEXT:
      // The control stores the window text when it takes a new caption (its site's
      // textChanged); the same caption is done with.
      return button.setCaption(reinterpret_cast<const char*>(lParam)) ? TRUE : 0;
    case WM_KEYDOWN: button.keyDown(controlKeyOf(wParam)); break;
    case WM_KEYUP: button.keyUp(controlKeyOf(wParam)); break;
    case WM_MOUSEMOVE: button.pointerMove(pointOf(lParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      button.pointerDown(pointOf(lParam), message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP: button.pointerUp(pointOf(lParam)); break;
    case WM_RBUTTONDOWN: return button.rightPointerDown(pointOf(lParam));
    case PUSHBTNM_SETLATCH: button.setLatch(wParam != 0, lParam != 0); return 0;
    case PUSHBTNM_GETLATCH: return button.latched();
    case PUSHBTNM_REDRAW: button.redraw(lParam != 0); return 0;
    case PUSHBTNM_ENABLEDBLCLK: button.setDoubleClicks(wParam != 0); return 0;
    case PUSHBTNM_RELEASE: button.release(); return 0;
    case PUSHBTNM_SETIMAGES:
      button.setImages(reinterpret_cast<SkinImage>(wParam), reinterpret_cast<SkinImage>(lParam));
      return 0;
    case PUSHBTNM_SETFOCUSINSETS:
      if (const RECT* insets = reinterpret_cast<const RECT*>(wParam))
        button.setFocusInsets(
            {int(insets->left), int(insets->top), int(insets->right), int(insets->bottom)});
      button.setTightRing(lParam != 0);
      return 0;
    case PUSHBTNM_SETTINT: button.setTint(uint32_t(wParam)); return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerPushButtonClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kPushButtonClassName, pushButtonProc);
}

void unregisterPushButtonClass(HINSTANCE instance) {
  UnregisterClassA(kPushButtonClassName, instance);
}
