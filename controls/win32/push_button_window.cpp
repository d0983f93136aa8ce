// "qz:PushButton": press, click and latch looks over the skin.
#include "controls/push_button.h"

#include <cstdlib>
#include <cstring>

#include "controls/control_classes.h"
#include "controls/control_window.h"
#include "controls/push_button_math.h"
#include "controls/skin.h"

namespace {

constexpr COLORREF kCaptionColour = RGB(64, 64, 64);
constexpr COLORREF kDisabledCaptionColour = RGB(128, 128, 128);
constexpr COLORREF kArrowColour = RGB(64, 64, 64);

enum PressState : int32_t { kIdle = 0, kMousePress = 1, kKeyPress = 2 };

struct PushButtonState {
  int32_t pressState;
  int32_t pointerInside;  // during a press
  int32_t drawnDown;
  int32_t latched;
  int32_t dblclkEnabled;
  int32_t arrowStyle;
  int32_t glyphStyle;
  int32_t tightRing;
  uint32_t tint;
  char* caption;  // owned copy, null when none was set
  HBITMAP skin;   // borrowed
  SkinImage releasedImage;
  SkinImage pressedImage;
  RECT focusInsets;
};

PushButtonState* stateOf(HWND window) {
  return static_cast<PushButtonState*>(controlState(window));
}

void paintFace(const PushButtonState* s, HDC dc, int width, int height, bool enabled) {
  SkinImage face = s->drawnDown && s->pressedImage ? s->pressedImage : s->releasedImage;
  if (!face) {
    Rectangle(dc, 0, 0, width, height);  // the memory DC's own pen and brush
    return;
  }
  CompositeImage(dc, 0, 0, width, height, face, enabled ? kOpaqueAsStored : kFadedButton,
                 s->latched ? s->tint : kNoTint,
                 pushButtonTintMargin(s->latched != 0, s->tightRing != 0));
}

void paintCaption(const PushButtonState* s, HDC dc, const PixelRect& r, bool enabled) {
  HFONT font = CreateControlFont(dc);
  HGDIOBJ previousFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, enabled ? kCaptionColour : kDisabledCaptionColour);
  RECT area{r.left, r.top, r.right, r.bottom};
  UINT align = (s->arrowStyle || s->glyphStyle) ? DT_LEFT : DT_CENTER;
  DrawTextA(dc, s->caption, -1, &area, DT_END_ELLIPSIS | DT_VCENTER | align);
  SelectObject(dc, previousFont);
  ReleaseControlFont(font);
}

void paintGlyph(HWND window, HDC dc, const PixelRect& r) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  HBITMAP glyph = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_CYCLE_GLYPH));
  if (!glyph) return;
  PixelPoint at = pushButtonGlyphOrigin(r);
  BlitColorKeyed(dc, at.x, at.y, glyph, 0, 0, kGlyphWidth, kGlyphHeight, kGlyphKeyColour);
  DeleteObject(glyph);
}

void paint(HWND window, const PushButtonState* s) {
  SkinPaint paint;
  if (!BeginSkinPaint(window, s->skin, &paint)) return;
  const bool enabled = IsWindowEnabled(window) != 0;
  paintFace(s, paint.dc, paint.width, paint.height, enabled);

  PixelRect content = pushButtonContentRect(paint.width, paint.height, s->drawnDown != 0);
  PixelRect r = content;
  if (s->caption) {
    r = pushButtonCaptionRect(content, s->arrowStyle || s->glyphStyle);
    paintCaption(s, paint.dc, r, enabled);
  }
  if (s->arrowStyle) {
    PixelLine lines[4];
    pushButtonArrowLines(r, lines);
    for (const PixelLine& l : lines) DrawLine(paint.dc, l.x1, l.y1, l.x2, l.y2, kArrowColour);
  }
  if (s->glyphStyle) paintGlyph(window, paint.dc, r);
  if (GetFocus() == window) {
    const RECT& in = s->focusInsets;
    PixelRect f = pushButtonFocusRect(content, {int(in.left), int(in.top), int(in.right),
                                                int(in.bottom)});
    RECT frame{f.left, f.top, f.right, f.bottom};
    DrawButtonFocusFrame(paint.dc, frame);
  }
  EndSkinPaint(&paint);
}

void notify(HWND window, WORD code) {
  SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), code),
               reinterpret_cast<LPARAM>(window));
}

void onButtonDown(HWND window, PushButtonState* s, bool doubleClick) {
  s->drawnDown = 1;
  paint(window, s);
  if (s->pressState == kIdle) s->pressState = kMousePress;
  s->pointerInside = 1;
  SetCapture(window);
  SetFocus(window);
  notify(window, doubleClick && s->dblclkEnabled ? PUSHBTNN_DBLCLK : PUSHBTNN_PRESSED);
}

void onButtonUp(HWND window, PushButtonState* s) {
  if (s->pressState == kIdle) return;
  s->pressState = kIdle;
  ReleaseCapture();
  s->drawnDown = 0;
  paint(window, s);
  if (s->pointerInside) notify(window, PUSHBTNN_CLICKED);
}

void onMouseMove(HWND window, PushButtonState* s, LPARAM lParam) {
  if (s->pressState != kMousePress) return;
  RECT client;
  GetClientRect(window, &client);
  bool inside = pushButtonHit(uint32_t(lParam), client.right, client.bottom);
  if (inside == (s->pointerInside != 0)) return;
  s->pointerInside = inside;
  s->drawnDown = inside;
  paint(window, s);
  notify(window, inside ? PUSHBTNN_ENTER : PUSHBTNN_LEAVE);
}

void onKeyDown(HWND window, PushButtonState* s, WPARAM key) {
  if (key != VK_SPACE) return;
  s->pressState = kKeyPress;
  onButtonDown(window, s, false);
}

void onKeyUp(HWND window, PushButtonState* s, WPARAM key) {
  if (key != VK_SPACE) s->pointerInside = 0;  // another key ends a press without a click
  onButtonUp(window, s);
}

// Ends a press that a popup menu held open, and drops one left-button message that the
// menu's closing click left for the button.
void onRelease(HWND window, PushButtonState* s) {
  onButtonUp(window, s);
  MSG dropped;
  PeekMessageA(&dropped, window, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE);
}

// Returns true when the caption is unchanged and the message is done.
bool onSetText(HWND window, PushButtonState* s, const char* text) {
  if (s->caption && text && std::strcmp(s->caption, text) == 0) return true;
  std::free(s->caption);
  s->caption = nullptr;
  if (text) {
    size_t size = std::strlen(text) + 1;
    s->caption = static_cast<char*>(std::malloc(size));
    if (s->caption) std::memcpy(s->caption, text, size);
  }
  InvalidateRect(window, nullptr, FALSE);  // the next paint shows it
  return false;
}

void onSetLatch(HWND window, PushButtonState* s, WPARAM latched, bool paintNow) {
  if (int32_t(latched) == s->latched && !paintNow) return;
  s->latched = int32_t(latched);
  InvalidateRect(window, nullptr, FALSE);
  if (paintNow) paint(window, s);
}

void onRedraw(HWND window, PushButtonState* s, bool paintNow) {
  InvalidateRect(window, nullptr, FALSE);
  if (paintNow) paint(window, s);
}

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  PushButtonState* s = static_cast<PushButtonState*>(std::calloc(1, sizeof(PushButtonState)));
  if (!s) return -1;
  s->arrowStyle = (create->style & PUSHBTNS_MENUARROW) != 0;
  s->glyphStyle = (create->style & PUSHBTNS_CYCLEGLYPH) != 0;
  s->tint = kDefaultTint;
  s->skin = static_cast<HBITMAP>(create->lpCreateParams);
  setControlState(window, s);
  return DefWindowProcA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(create));
}

void onDestroy(HWND window, PushButtonState* s) {
  std::free(s->caption);
  std::free(s);
  setControlState(window, nullptr);
}

void onPaintMessage(HWND window, const PushButtonState* s) {
  PaintScope scope(window);
  paint(window, s);
}

LRESULT CALLBACK pushButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  PushButtonState* s = stateOf(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);

  switch (message) {
    case WM_NCDESTROY:
      onDestroy(window, s);
      break;
    case WM_PAINT:
      onPaintMessage(window, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_UNDEFPUSHBUTTON;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      paint(window, s);
      break;
    case WM_SETTEXT:
      if (onSetText(window, s, reinterpret_cast<const char*>(lParam))) return 0;
      break;
    case WM_KEYDOWN:
      onKeyDown(window, s, wParam);
      break;
    case WM_KEYUP:
      onKeyUp(window, s, wParam);
      break;
    case WM_MOUSEMOVE:
      onMouseMove(window, s, lParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      onButtonDown(window, s, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP:
      onButtonUp(window, s);
      break;
    case WM_RBUTTONDOWN:
      return SendMessageA(GetParent(window), PUSHBTNN_RBUTTONDOWN, WPARAM(GetDlgCtrlID(window)),
                          lParam);
    case PUSHBTNM_SETLATCH:
      onSetLatch(window, s, wParam, lParam != 0);
      return 0;
    case PUSHBTNM_GETLATCH:
      return s->latched;
    case PUSHBTNM_REDRAW:
      onRedraw(window, s, lParam != 0);
      return 0;
    case PUSHBTNM_ENABLEDBLCLK:
      s->dblclkEnabled = int32_t(wParam);
      return 0;
    case PUSHBTNM_RELEASE:
      onRelease(window, s);
      return 0;
    case PUSHBTNM_SETIMAGES:
      s->releasedImage = reinterpret_cast<SkinImage>(wParam);
      s->pressedImage = reinterpret_cast<SkinImage>(lParam);
      return 0;
    case PUSHBTNM_SETFOCUSINSETS:
      if (const RECT* insets = reinterpret_cast<const RECT*>(wParam)) s->focusInsets = *insets;
      s->tightRing = lParam != 0;
      return 0;
    case PUSHBTNM_SETTINT:
      s->tint = uint32_t(wParam);
      return 0;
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
