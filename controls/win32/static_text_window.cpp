// "qz:StaticText": text centred over the skin under the control.
#include "controls/static_text.h"

#include <cstdlib>

#include "controls/control_classes.h"
#include "controls/control_window.h"
#include "controls/skin.h"

namespace {

struct StaticTextState {
  HBITMAP skin;  // borrowed
  HFONT font;    // not owned; null means the stock GUI font
};

StaticTextState* stateOf(HWND window) {
  return static_cast<StaticTextState*>(controlState(window));
}

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  StaticTextState* state = static_cast<StaticTextState*>(std::calloc(1, sizeof(StaticTextState)));
  if (!state) return -1;
  state->skin = static_cast<HBITMAP>(create->lpCreateParams);
  setControlState(window, state);
  return 0;
}

void paint(HWND window, StaticTextState* state) {
  SkinPaint paint;
  if (!BeginSkinPaint(window, state->skin, &paint)) return;
  HFONT font = state->font ? state->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ previousFont = SelectObject(paint.dc, font);
  SetBkMode(paint.dc, TRANSPARENT);
  SetTextColor(paint.dc, RGB(0, 0, 0));
  char text[256];
  const int length = GetWindowTextA(window, text, sizeof text);
  RECT area = paint.client;
  DrawTextA(paint.dc, text, length, &area, DT_END_ELLIPSIS | DT_VCENTER | DT_CENTER);
  SelectObject(paint.dc, previousFont);
  EndSkinPaint(&paint);
}

void notifyClick(HWND window) {
  const int id = GetDlgCtrlID(window);
  PostMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(window));
}

LRESULT CALLBACK staticTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StaticTextState* state = stateOf(window);
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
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
      paint(window, state);
      return 0;
    }
    case WM_SETTEXT:
      InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      break;
    case WM_GETFONT:  // null: the stock GUI font
      return reinterpret_cast<LRESULT>(state->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      notifyClick(window);
      break;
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
