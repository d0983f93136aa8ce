// "qz:Slider": relative mouse drag with a hidden pointer, speed-dependent wheel, keys.
#include "controls/slider.h"

#include <cstdlib>

#include "controls/control_classes.h"
#include "controls/control_window.h"
#include "controls/skin.h"
#include "controls/slider_math.h"
#include "controls/value_edit.h"

namespace {

constexpr COLORREF kGrooveColour = RGB(32, 32, 32);
constexpr COLORREF kDisabledGrooveColour = RGB(160, 160, 160);
constexpr COLORREF kMajorTickColour = RGB(80, 80, 80);
constexpr COLORREF kMinorTickColour = RGB(136, 136, 136);
constexpr int kFirstTickStep = 20;

struct SliderState {
  int32_t dragging;
  int32_t moved;         // the pointer moved during this drag
  int32_t accelerated;
  int32_t vertical;
  int32_t bitmapStyle;
  int32_t skipNextMove;  // the next move only follows a re-centred pointer
  int16_t lastCoord;     // along the track, client coordinates
  HCURSOR savedCursor;
  HBITMAP skin;          // borrowed
  SkinImage thumbImage;
  POINT downPos;         // screen
  int32_t grabbedThumb;
  int32_t trackBitmapId;
  int32_t thumbPos;      // from the last paint: left edge, or lower edge when vertical
  int32_t value;
  int32_t minimum;
  int32_t maximum;
  int32_t range;
  int32_t tickStep;
  int32_t tickOffset;
  int32_t lastWheelTime;
  int32_t pageStep;      // 0 until set or derived from the first range
  int32_t showTrack;
  int32_t thumbLength;
  int32_t firstPaint;
  COLORREF bitmapBackColor;
};

SliderState* stateOf(HWND window) {
  return static_cast<SliderState*>(controlState(window));
}

SliderTrack trackOf(HWND window, const SliderState* s) {
  RECT client;
  GetClientRect(window, &client);
  int length = s->bitmapStyle ? kSliderBitmapThumbLength : s->thumbLength;
  return {s->vertical != 0, int(client.right), int(client.bottom), length, s->minimum, s->range};
}

void drawLine(HDC dc, const PixelLine& line, COLORREF colour) {
  DrawLine(dc, line.x1, line.y1, line.x2, line.y2, colour);
}

// Groove, the repair under a faded thumb, and the ticks.
void paintTrack(HWND window, const SliderState* s, HDC dc, const SliderTrack& track,
                bool enabled) {
  if (!s->showTrack) return;
  PixelLine groove[2];
  sliderGrooveLines(track, groove);
  COLORREF grooveColour = enabled ? kGrooveColour : kDisabledGrooveColour;
  drawLine(dc, groove[0], grooveColour);
  drawLine(dc, groove[1], grooveColour);
  if (!enabled) {
    // Under the thumb as it is drawn now: where it stood at the last paint may be elsewhere
    // after a value change, which would leave the groove showing through the faded thumb.
    int thumbPos = sliderStoredThumbPos(track, sliderPositionOf(track, s->value));
    PixelRect repair = sliderGrooveRepairRect(track, thumbPos);
    CopySkinBlock(dc, window, s->skin, repair.left, repair.top, repair.width(), repair.height());
  }
  if (s->tickStep == 0) return;
  for (const SliderTick& tick : sliderTicks(track, s->maximum, s->tickStep, s->tickOffset))
    drawLine(dc, sliderTickLine(track, tick), tick.major ? kMajorTickColour : kMinorTickColour);
}

void paintTrackBitmap(HWND window, const SliderState* s, HDC dc, int width, int height) {
  HBRUSH back = CreateSolidBrush(s->bitmapBackColor);
  RECT all{0, 0, width, height};
  if (back) {
    FillRect(dc, &all, back);
    DeleteObject(back);
  }
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(s->trackBitmapId));
  if (!bitmap) return;
  BlitColorKeyed(dc, 0, 0, bitmap, 0, 0, width, height, s->bitmapBackColor);
  DeleteObject(bitmap);
}

void paint(HWND window, SliderState* s) {
  SkinPaint paint;
  if (!BeginSkinPaint(window, s->bitmapStyle ? nullptr : s->skin, &paint)) return;
  const bool enabled = IsWindowEnabled(window) != 0;
  const bool lit = enabled && (s->dragging || GetFocus() == window);
  SliderTrack track = trackOf(window, s);
  if (s->bitmapStyle) paintTrackBitmap(window, s, paint.dc, paint.width, paint.height);
  else paintTrack(window, s, paint.dc, track, enabled);

  int p = sliderPositionOf(track, s->value);
  if (s->thumbImage) {
    PixelRect thumb = sliderThumbRect(track, p, s->showTrack != 0);
    CompositeImage(paint.dc, thumb.left, thumb.top, thumb.width(), thumb.height(), s->thumbImage,
                   enabled ? kOpaqueAsStored : kFadedThumb, lit ? kDefaultTint : kNoTint,
                   kTintEverywhere);
  }
  s->thumbPos = sliderStoredThumbPos(track, p);
  EndSkinPaint(&paint);
}

void notify(HWND window, UINT message, WPARAM wParam) {
  SendMessageA(GetParent(window), message, wParam, reinterpret_cast<LPARAM>(window));
}

LRESULT applyChange(HWND window, SliderState* s, int64_t change) {
  s->value = sliderApplyChange(s->value, change, s->minimum, s->maximum);
  paint(window, s);
  notify(window, SLIDERN_CHANGED, WPARAM(s->value));
  notify(window, SLIDERN_ENDCHANGE, 0);
  return 0;
}

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  SliderState* s = static_cast<SliderState*>(std::calloc(1, sizeof(SliderState)));
  if (!s) return -1;
  s->vertical = (create->style & SLIDERS_VERTICAL) != 0;
  s->bitmapStyle = (create->style & SLIDERS_BITMAP) != 0;
  s->skin = static_cast<HBITMAP>(create->lpCreateParams);
  s->tickStep = kFirstTickStep;
  s->showTrack = 1;
  s->thumbLength = kSliderDefaultThumbLength;
  s->firstPaint = 1;
  s->bitmapBackColor = RGB(152, 152, 152);
  if (HDC dc = GetDC(window)) {
    if (GetDeviceCaps(dc, BITSPIXEL) <= 8) s->bitmapBackColor = RGB(128, 128, 128);
    ReleaseDC(window, dc);
  }
  setControlState(window, s);
  return DefWindowProcA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(create));
}

void onDestroy(HWND window, SliderState* s) {
  if (s->dragging) SetCursor(s->savedCursor);  // never leave the pointer hidden
  std::free(s);
  setControlState(window, nullptr);
}

void onPaintMessage(HWND window, SliderState* s) {
  PaintScope scope(window);
  paint(window, s);
  if (s->firstPaint) {
    // The first paint finds thumbPos, on which the disabled look's groove repair depends.
    paint(window, s);
    s->firstPaint = 0;
  }
}

void onSetPos(HWND window, SliderState* s, int value, bool paintNow) {
  if (value == s->value) return;
  s->value = value;
  InvalidateRect(window, nullptr, FALSE);
  if (paintNow) paint(window, s);
}

void onSetRange(HWND window, SliderState* s, int minimum, int maximum) {
  if (minimum == s->minimum && maximum == s->maximum) return;
  s->minimum = minimum;
  s->maximum = maximum;
  s->range = maximum - minimum;
  if (s->pageStep == 0) s->pageStep = sliderDefaultPageStep(s->range, sliderExtent(trackOf(window, s)));
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// Returns true when the key was taken.
bool onKeyDown(HWND window, SliderState* s, WPARAM key) {
  int64_t change;
  switch (key) {
    case VK_PRIOR: change = s->pageStep; break;
    case VK_NEXT: change = -int64_t(s->pageStep); break;
    case VK_END: change = int64_t(s->maximum) - s->value; break;
    case VK_HOME: change = int64_t(s->minimum) - s->value; break;
    case VK_UP:
    case VK_RIGHT: applyChange(window, s, 1); return true;
    case VK_DOWN:
    case VK_LEFT: applyChange(window, s, -1); return true;
    default: return false;
  }
  if (change == 0) return false;
  applyChange(window, s, change);
  return true;
}

void onWheel(HWND window, SliderState* s, WPARAM wParam) {
  if (IsValueEditorOpen()) return;
  int32_t now = int32_t(GetMessageTime());
  int32_t dt = int32_t(uint32_t(now) - uint32_t(s->lastWheelTime));
  s->lastWheelTime = now;
  applyChange(window, s, sliderWheelChange(GET_WHEEL_DELTA_WPARAM(wParam), dt));
}

POINT screenPointOf(HWND window, LPARAM lParam) {
  POINT p{signedLowWord(uint32_t(lParam)), signedHighWord(uint32_t(lParam))};
  ClientToScreen(window, &p);
  return p;
}

int16_t coordAlong(const SliderState* s, LPARAM lParam) {
  return s->vertical ? signedHighWord(uint32_t(lParam)) : signedLowWord(uint32_t(lParam));
}

void onButtonDown(HWND window, SliderState* s, LPARAM lParam) {
  holdPointer(window, s->dragging);
  s->lastCoord = coordAlong(s, lParam);
  paint(window, s);
  s->savedCursor = SetCursor(nullptr);
  s->moved = 0;
  s->grabbedThumb = 0;
  s->downPos = screenPointOf(window, lParam);
  SetFocus(window);
  s->grabbedThumb = sliderInGrabZone(s->vertical != 0, s->thumbPos, uint32_t(lParam));
}

PixelRect desktopRect() {
  RECT r;
  GetWindowRect(GetDesktopWindow(), &r);
  return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

// At the screen's edge the pointer goes back to the centre so that the drag can go on; the
// move this causes only re-bases lastCoord. Where the pointer cannot be moved (some X servers
// under Wine), the drag simply goes on from the messages' own coordinates.
bool recentrePointer(SliderState* s) {
  PixelPoint centre = sliderDesktopCentre(desktopRect());
  SetCursorPos(centre.x, centre.y);
  POINT now;
  if (!GetCursorPos(&now) || now.x != centre.x || now.y != centre.y) return false;
  s->skipNextMove = 1;
  return true;
}

void onMouseMove(HWND window, SliderState* s, LPARAM lParam) {
  if (!s->dragging) return;
  POINT screen = screenPointOf(window, lParam);
  if (!sliderPointerAwayFromEdge(desktopRect(), {int(screen.x), int(screen.y)}) &&
      recentrePointer(s))
    return;
  int16_t c = coordAlong(s, lParam);
  int delta = c - s->lastCoord;
  if (s->vertical) delta = -delta;
  s->lastCoord = c;
  s->moved = 1;
  if (s->skipNextMove) {
    s->skipNextMove = 0;
    return;
  }
  int64_t change = s->accelerated ? sliderAcceleratedDelta(delta) : delta;
  s->value = sliderApplyChange(s->value, change, s->minimum, s->maximum);
  paint(window, s);
  notify(window, SLIDERN_CHANGED, WPARAM(s->value));
}

void putPointerBack(HWND window, const SliderState* s) {
  if (!s->grabbedThumb) {
    SetCursorPos(s->downPos.x, s->downPos.y);
    return;
  }
  RECT r;
  GetWindowRect(window, &r);
  PixelPoint p = sliderThumbGrabPoint(s->vertical != 0, {int(r.left), int(r.top), int(r.right),
                                                         int(r.bottom)}, s->thumbPos);
  SetCursorPos(p.x, p.y);
}

void onButtonUp(HWND window, SliderState* s) {
  if (!releasePointer(s->dragging)) return;
  paint(window, s);
  if (s->moved) {
    putPointerBack(window, s);
    notify(window, SLIDERN_ENDCHANGE, 0);
  }
  SetCursor(s->savedCursor);
}

LRESULT CALLBACK sliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  SliderState* s = stateOf(window);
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
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      paint(window, s);
      break;
    case WM_KEYDOWN:
      if (onKeyDown(window, s, wParam)) return 0;
      break;
    case WM_MOUSEWHEEL:
      onWheel(window, s, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      onButtonDown(window, s, lParam);
      return 0;
    case WM_MOUSEMOVE:
      onMouseMove(window, s, lParam);
      return 0;
    case WM_LBUTTONUP:
      onButtonUp(window, s);
      break;
    case WM_LBUTTONDBLCLK:
      notify(window, SLIDERN_DBLCLK, WPARAM(GetDlgCtrlID(window)));
      return 0;
    case SLIDERM_GETPOS:
      return s->value;
    case SLIDERM_SETPOS:
      onSetPos(window, s, int(wParam), lParam != 0);
      return 0;
    case SLIDERM_SETRANGE:
      onSetRange(window, s, int(wParam), int(lParam));
      break;
    case SLIDERM_SETACCEL: s->accelerated = wParam != 0; break;
    case SLIDERM_SETTICKSTEP: s->tickStep = int(wParam); break;
    case SLIDERM_SETPAGESTEP: s->pageStep = int(wParam); break;
    case SLIDERM_SETTICKOFFSET: s->tickOffset = int(wParam); break;
    case SLIDERM_SETBITMAP: s->trackBitmapId = int(wParam); break;
    case SLIDERM_SETTHUMBIMAGE: s->thumbImage = reinterpret_cast<SkinImage>(wParam); break;
    case SLIDERM_SHOWTRACK: s->showTrack = wParam != 0; break;
    case SLIDERM_SETTHUMBSIZE: s->thumbLength = int(wParam); break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerSliderClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kSliderClassName, sliderProc);
}

void unregisterSliderClass(HINSTANCE instance) { UnregisterClassA(kSliderClassName, instance); }
