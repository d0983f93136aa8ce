#include "controls/win32/control_window.h"

#include <new>

#include "controls/control_names.h"
#include "controls/push_button.h"
#include "controls/skin.h"
#include "controls/slider.h"
#include "controls/static_controls.h"
#include "controls/static_image.h"
#include "controls/value_box_control.h"
#include "controls/value_edit.h"
#include "controls/value_edit_math.h"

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

// --- State records --------------------------------------------------------------------------

ControlWindowState* controlState(HWND window) {
  return reinterpret_cast<ControlWindowState*>(GetWindowLongPtrA(window, 0));
}

ControlWindowState* makeControlState(HWND window, const CREATESTRUCTA* create,
                                     std::unique_ptr<Control> control) {
  if (!control) return nullptr;
  ControlWindowState* state = new (std::nothrow) ControlWindowState;
  if (!state) return nullptr;
  state->control = std::move(control);
  state->site.reset(
      new (std::nothrow)
          WindowSite(window, static_cast<HBITMAP>(create->lpCreateParams), *state->control));
  if (!state->site) {
    delete state;
    return nullptr;
  }
  state->control->attach(state->site.get());
  RECT client;
  GetClientRect(window, &client);
  state->control->setSize(client.right, client.bottom);
  noteEnabling(*state->control, IsWindowEnabled(window) != 0);
  SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
  return state;
}

void initialText(ControlWindowState& state, const CREATESTRUCTA* create) {
  const char* name = create->lpszName;
  if (!name || IS_INTRESOURCE(name) || !*name) return;
  if (auto* text = dynamic_cast<StaticTextControl*>(state.control.get())) text->setText(name);
  if (auto* box = dynamic_cast<ValueBoxControl*>(state.control.get())) box->setText(name);
}

void freeControlState(HWND window) {
  ControlWindowState* state = controlState(window);
  SetWindowLongPtrA(window, 0, 0);
  delete state;
}

bool handleCommonMessage(HWND window, ControlWindowState* state, UINT message, WPARAM wParam,
                         LPARAM lParam, LRESULT* result) {
  Control& control = *state->control;
  switch (message) {
    case WM_NCDESTROY:
      control.abandon();
      freeControlState(window);
      break;
    case WM_SIZE: control.setSize(LOWORD(lParam), HIWORD(lParam)); break;
    case WM_ENABLE: noteEnabling(control, wParam != 0); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: control.focusChanged(message == WM_SETFOCUS); break;
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_PAINT: {
      PaintScope scope(window);
      state->site->paint(state->site->paintsThroughPaintDC() ? scope.dc : nullptr);
      *result = 0;
      return true;
    }
    default: return false;
  }
  *result = DefWindowProcA(window, message, wParam, lParam);
  return true;
}

// Only a window of one of the seven classes holds a state record in its extra bytes.
Control* controlOfWindow(HWND window) {
  char name[32] = {};
  if (!window || !GetClassNameA(window, name, sizeof name)) return nullptr;
  for (const char* ours :
       {kPushButtonClassName, kSliderClassName, kValueEditClassName, kMeterClassName,
        kStaticTextClassName, kStaticImageClassName, kStaticNoHitImageClassName}) {
    if (lstrcmpiA(name, ours) != 0) continue;
    ControlWindowState* state = controlState(window);
    return state ? state->control.get() : nullptr;
  }
  return nullptr;
}

ControlKey controlKeyOf(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_SPACE: return ControlKey::Space;
    case VK_RETURN: return ControlKey::Return;
    case VK_ESCAPE: return ControlKey::Escape;
    case VK_TAB: return ControlKey::Tab;
    case VK_LEFT: return ControlKey::Left;
    case VK_RIGHT: return ControlKey::Right;
    case VK_UP: return ControlKey::Up;
    case VK_DOWN: return ControlKey::Down;
    case VK_PRIOR: return ControlKey::PageUp;
    case VK_NEXT: return ControlKey::PageDown;
    case VK_HOME: return ControlKey::Home;
    case VK_END: return ControlKey::End;
    default: return ControlKey::Other;
  }
}

PixelPoint pointOf(LPARAM mouseLParam) {
  return {signedLowWord(uint32_t(mouseLParam)), signedHighWord(uint32_t(mouseLParam))};
}

// --- GDI text -------------------------------------------------------------------------------

GdiTextPainter::~GdiTextPainter() {
  if (measureDC && measureFont) SelectObject(measureDC, measurePrevious);
  if (ruleFontMade) ReleaseControlFont(ruleFont);
}

HFONT GdiTextPainter::fontFor(FontRole role, HDC dc) {
  if (fixedFont) return fixedFont;
  if (role == FontRole::Gui && !roleFonts[int(role)])
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (HFONT set = roleFonts[int(role)]) return set;
  if (!ruleFontMade) {
    ruleFont = CreateControlFont(dc);
    ruleFontMade = true;
  }
  return ruleFont;
}

// A kept measuring DC keeps the font selected: the peak text measures two texts every tick.
int GdiTextPainter::textWidth(FontRole role, const char* text, int length) {
  SIZE extent = {0, 0};
  if (measureDC) {
    HFONT font = fontFor(role, measureDC);
    if (font != measureFont) {
      HGDIOBJ previous = SelectObject(measureDC, font);
      if (!measureFont) measurePrevious = previous;
      measureFont = font;
    }
    GetTextExtentPoint32A(measureDC, text, length, &extent);
    return extent.cx;
  }
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  HGDIOBJ previous = SelectObject(screen, fontFor(role, screen));
  GetTextExtentPoint32A(screen, text, length, &extent);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return extent.cx;
}

void GdiTextPainter::drawText(Canvas& canvas, FontRole role, const char* text, int length,
                              PixelRect box, uint32_t colour, TextAlign align) {
  HDC dc = static_cast<HDC>(canvas.surface);
  if (!dc) return;
  box = intersectRects(box, canvas.bounds());
  if (rectIsEmpty(box)) return;
  HGDIOBJ previous = SelectObject(dc, fontFor(role, dc));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
  RECT area = {canvas.surfaceX + box.left, canvas.surfaceY + box.top, canvas.surfaceX + box.right,
               canvas.surfaceY + box.bottom};
  const UINT across = align == TextAlign::Right    ? DT_RIGHT
                      : align == TextAlign::Centre ? DT_CENTER
                                                   : DT_LEFT;
  DrawTextA(dc, text, length, &area, DT_END_ELLIPSIS | DT_VCENTER | across);
  SelectObject(dc, previous);
  GdiFlush();  // the canvas's pixels are read and written directly next
}

// --- The site -------------------------------------------------------------------------------

WindowSite::WindowSite(HWND window, HBITMAP skin, Control& control)
    : window(window), skin(skin), control(control) {}

void WindowSite::setTextFont(HFONT font) {
  staticFont = font;
  painter.setFont(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

bool WindowSite::makeBuffer(HDC compatible, int width, int height, Buffer& buffer) {
  const BITMAPINFO info = TopDown32BitmapInfo(width, height);
  void* bits = nullptr;
  buffer.dc = CreateCompatibleDC(compatible);
  buffer.bitmap = CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  buffer.bits = static_cast<uint32_t*>(bits);
  buffer.width = width;
  buffer.height = height;
  if (!buffer.dc || !buffer.bitmap || !bits) {
    freeBuffer(buffer);
    return false;
  }
  buffer.previous = SelectObject(buffer.dc, buffer.bitmap);
  return true;
}

void WindowSite::freeBuffer(Buffer& buffer) {
  if (buffer.dc && buffer.previous) SelectObject(buffer.dc, buffer.previous);
  if (buffer.dc) DeleteDC(buffer.dc);
  if (buffer.bitmap) DeleteObject(buffer.bitmap);
  buffer = Buffer();
}

// The control paints into the kept buffer of its skin when it is free and large enough, into
// its own kept buffer (the meter), or else into a buffer made for this paint; the buffer is a
// DIB section, so the canvas is its pixels and GDI text draws into the same memory.
void WindowSite::paint(HDC target) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  HDC windowDC = target ? target : GetDC(window);
  if (!windowDC) return;
  KeptPaintBuffer shared;
  Buffer made;
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  const bool sharedTaken = skin && TakeKeptPaintBuffer(skin, width, height, &shared);
  if (sharedTaken) {
    canvas.pixels = shared.bits;
    canvas.stride = shared.stride;
    canvas.surface = shared.dc;
  } else if (ownBuffer && (kept.dc || makeBuffer(windowDC, width, height, kept)) &&
             kept.width == width && kept.height == height) {
    canvas.pixels = kept.bits;
    canvas.stride = width;
    canvas.surface = kept.dc;
  } else if (makeBuffer(windowDC, width, height, made)) {
    canvas.pixels = made.bits;
    canvas.stride = width;
    canvas.surface = made.dc;
  }
  if (canvas.pixels) {
    control.paint(canvas);
    BitBlt(windowDC, 0, 0, width, height, static_cast<HDC>(canvas.surface), 0, 0, SRCCOPY);
  }
  if (sharedTaken) GiveBackKeptPaintBuffer(skin);
  freeBuffer(made);
  if (!target) ReleaseDC(window, windowDC);
  // The buffer was copied over an open in-place entry too: let it draw itself again.
  if (entryChild)
    if (HWND entry = GetDlgItem(window, kValueEditorId)) InvalidateRect(entry, nullptr, TRUE);
}

void WindowSite::invalidate() { InvalidateRect(window, nullptr, FALSE); }

void WindowSite::invalidate(PixelRect part) {
  const RECT r = {part.left, part.top, part.right, part.bottom};
  InvalidateRect(window, &r, FALSE);
}

// The skin lies at (0, 0) of the editor window, so skin coordinates are the parent's client
// coordinates; without a skin the canvas keeps what it holds.
void WindowSite::paintSkin(Canvas& canvas, PixelRect r) {
  r = intersectRects(r, canvas.bounds());
  if (!skin || rectIsEmpty(r) || !canvas.surface) return;
  RECT place;
  GetChildRectInParent(window, &place);
  CopySkinBlockTo(static_cast<HDC>(canvas.surface), canvas.surfaceX + r.left,
                  canvas.surfaceY + r.top, r.width(), r.height(), skin, place.left + r.left,
                  place.top + r.top);
  GdiFlush();
}

bool WindowSite::loadBitmap(int id, PixelBitmap& bitmap) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  HBITMAP loaded = LoadBitmapA(instance, MAKEINTRESOURCEA(id));
  if (!loaded) return false;
  BITMAP info = {};
  GetObjectA(loaded, sizeof info, &info);
  bool read = false;
  if (info.bmWidth > 0 && info.bmHeight > 0) {
    bitmap.resize(info.bmWidth, info.bmHeight);
    BITMAPINFO format = TopDown32BitmapInfo(info.bmWidth, info.bmHeight);
    HDC screen = GetDC(nullptr);
    read = GetDIBits(screen, loaded, 0, info.bmHeight, bitmap.pixels.data(), &format,
                     DIB_RGB_COLORS) != 0;
    ReleaseDC(nullptr, screen);
    for (uint32_t& p : bitmap.pixels) p &= 0xFFFFFF;
  }
  DeleteObject(loaded);
  return read;
}

void WindowSite::textChanged(const char* text) {
  DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

PixelPoint WindowSite::toScreen(PixelPoint at) {
  POINT p = {at.x, at.y};
  ClientToScreen(window, &p);
  return {int(p.x), int(p.y)};
}

PixelRect WindowSite::screenRect() {
  RECT r;
  GetWindowRect(GetDesktopWindow(), &r);
  return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

PixelRect WindowSite::controlScreenRect() {
  RECT r;
  GetWindowRect(window, &r);
  return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

bool WindowSite::warpPointer(PixelPoint screen) {
  SetCursorPos(screen.x, screen.y);
  POINT now;
  return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
}

void WindowSite::dropPendingPress() {
  MSG dropped;
  PeekMessageA(&dropped, window, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE);
}

// Each event as the message its class has always sent: push buttons and sliders send theirs,
// value boxes and static controls post theirs.
intptr_t WindowSite::notify(ControlEvent event, int32_t value, PixelPoint at) {
  HWND parent = GetParent(window);
  const int id = GetDlgCtrlID(window);
  const LPARAM self = reinterpret_cast<LPARAM>(window);
  const LPARAM point = MAKELPARAM(uint16_t(at.x), uint16_t(at.y));
  auto command = [&](WORD code) {
    return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), self);
  };
  switch (event) {
    case ControlEvent::Clicked: return command(PUSHBTNN_CLICKED);
    case ControlEvent::Pressed: return command(PUSHBTNN_PRESSED);
    case ControlEvent::DoubleClicked: return command(PUSHBTNN_DBLCLK);
    case ControlEvent::PointerEntered: return command(PUSHBTNN_ENTER);
    case ControlEvent::PointerLeft: return command(PUSHBTNN_LEAVE);
    case ControlEvent::RightPressed:
      return SendMessageA(parent, PUSHBTNN_RBUTTONDOWN, WPARAM(id), point);
    case ControlEvent::SliderChanged:
      return SendMessageA(parent, SLIDERN_CHANGED, WPARAM(value), self);
    case ControlEvent::SliderDoubleClicked:
      return SendMessageA(parent, SLIDERN_DBLCLK, WPARAM(id), self);
    case ControlEvent::SliderChangeEnded: return SendMessageA(parent, SLIDERN_ENDCHANGE, 0, self);
    case ControlEvent::SliderDragBegan: return SendMessageA(parent, SLIDERN_BEGINDRAG, 0, self);
    case ControlEvent::SliderDragEnded: return SendMessageA(parent, SLIDERN_ENDDRAG, 0, self);
    case ControlEvent::ValueStepped:
      PostMessageA(parent, VALBOXN_STEP, valueBoxNotifyWord(id, value), self);
      return 0;
    case ControlEvent::ValueJumped:
      PostMessageA(parent, VALBOXN_JUMP, valueBoxNotifyWord(id, value), self);
      return 0;
    case ControlEvent::ValueDragBegan:
      PostMessageA(parent, VALBOXN_BEGINDRAG, valueBoxNotifyWord(id, 0), self);
      return 0;
    case ControlEvent::ValueDragEnded:
      PostMessageA(parent, VALBOXN_ENDDRAG, valueBoxNotifyWord(id, 0), self);
      return 0;
    case ControlEvent::TextTyped:
      PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), self);
      return 0;
    case ControlEvent::StaticClicked:
      if (imageClicks)
        PostMessageA(parent, STATICIMGN_CLICKED, WPARAM(id), point);
      else
        PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 0), self);
      return 0;
  }
  return 0;
}

void WindowSite::openTextEntry(const char* text, PixelRect place) {
  openValueEditorOf(window, text, place);
}

bool WindowSite::textEntryOpen() { return IsValueEditorOpen(); }
