// "qz:StaticText": the window of a StaticTextControl; its font is the one WM_SETFONT gives.
#include "controls/static_text.h"

#include "controls/static_controls.h"
#include "controls/win32/control_window.h"

namespace {

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  ControlWindowState* state = makeControlState(window, create,
                                               std::make_unique<StaticTextControl>());
  if (!state) return -1;
  // Null selects the stock GUI font, which stands until a WM_SETFONT names another. It is set
  // before the creation text is handed over.
  state->site->setTextFont(nullptr);
  initialText(*state, create);
  return 0;
}

LRESULT CALLBACK staticTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  ControlWindowState* state = controlState(window);
  // Windows sends WM_NCCREATE before WM_CREATE, and a zero answer to it would cancel the creation.
  // Without a state the default procedure therefore has to answer.
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  StaticTextControl& text = static_cast<StaticTextControl&>(*state->control);
  LRESULT result;
  // The switch below sees only what the common handling declines, so a message added there must
  // not be one that is consumed here.
  if (handleCommonMessage(window, state, message, wParam, lParam, &result)) return result;

  switch (message) {
    case WM_SETTEXT:
      // The control stores the window text (its site's textChanged).
      text.setText(reinterpret_cast<const char*>(lParam));
      // Returning at once keeps DefWindowProcA from handling the same text a second time.
      return TRUE;
    // The message still goes on to DefWindowProcA once the site has the font.
    case WM_SETFONT: state->site->setTextFont(reinterpret_cast<HFONT>(wParam)); break;
    case WM_GETFONT:  // null: the stock GUI font
      return reinterpret_cast<LRESULT>(state->site->textFont());
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: text.pointerDown(pointOf(lParam), message == WM_LBUTTONDBLCLK); break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerStaticTextClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kStaticTextClassName, staticTextProc);
}

void unregisterStaticTextClass(HINSTANCE instance) {
  UnregisterClassA(kStaticTextClassName, instance);
}
