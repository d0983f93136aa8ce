// What every control class's window shares on Windows: the class attributes, the state record
// in the window's extra bytes (made at WM_CREATE, freed at WM_NCDESTROY) holding the portable
// control and its site, the site itself (painting, the skin, GDI text, the pointer, focus and
// the notifications as the class's messages), and the paint of a control into a 32-bit DIB
// section copied whole to the window. Window thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "controls/control.h"
#include "controls/text_painter.h"

// Registers one control class with the attributes every control class shares.
bool RegisterControlClass(HINSTANCE instance, const char* name, WNDPROC procedure);

// GDI text into the DIB section under a canvas (Canvas::surface is its DC). The control font
// rule (CreateControlFont) gives the font of every role unless one is set; a font made is kept
// for the painter's life.
class GdiTextPainter : public TextPainter {
public:
  // measure: a DC to measure on (null: the screen's); the painter selects its fonts into it and
  // selects the first font back when it goes.
  explicit GdiTextPainter(HDC measure = nullptr) : measureDC(measure) {}
  ~GdiTextPainter() override;
  GdiTextPainter(const GdiTextPainter&) = delete;
  GdiTextPainter& operator=(const GdiTextPainter&) = delete;

  // Every role in this font (a static text's WM_SETFONT), or back to the rule with null.
  void setFont(HFONT font) { fixedFont = font; }
  // One role in this font (not owned).
  void setRoleFont(FontRole role, HFONT font) { roleFonts[int(role)] = font; }

  int textWidth(FontRole role, const char* text, int length) override;
  void drawText(Canvas& canvas, FontRole role, const char* text, int length, PixelRect box,
                uint32_t colour, TextAlign align) override;

private:
  HFONT fontFor(FontRole role, HDC dc);

  HDC measureDC;
  HFONT measureFont = nullptr;  // selected into measureDC, which keeps it until the painter goes
  HGDIOBJ measurePrevious = nullptr;
  HFONT fixedFont = nullptr;
  HFONT roleFonts[3] = {};
  HFONT ruleFont = nullptr;  // made by the control font rule
  bool ruleFontMade = false;
};

// How a window of a control class reaches the system and its parent.
class WindowSite : public ControlSite {
public:
  WindowSite(HWND window, HBITMAP skin, Control& control);
  ~WindowSite() override { freeBuffer(kept); }
  WindowSite(const WindowSite&) = delete;
  WindowSite& operator=(const WindowSite&) = delete;

  // The static image tells a click as STATICIMGN_CLICKED, not WM_COMMAND.
  void reportClicksAsImage() { imageClicks = true; }
  // A static text's font (WM_SETFONT), null for the stock GUI font.
  void setTextFont(HFONT font);
  HFONT textFont() const { return staticFont; }
  // The value box repaints its open in-place entry after each of its paints.
  void keepEntryOnTop() { entryChild = true; }
  // The meter keeps a buffer of its own, as it kept its pixels before they were portable.
  void keepOwnBuffer() { ownBuffer = true; }
  // The meter and the static image copy their paint through WM_PAINT's own DC, clipped to
  // what is invalid; the other classes through the window's DC, as they paint outside WM_PAINT.
  void paintThroughPaintDC() { paintDC = true; }
  bool paintsThroughPaintDC() const { return paintDC; }

  // Paints the control whole into a DIB section and copies it to `target` (null: the window's
  // own DC, as every paint of these classes takes it, also during WM_PAINT).
  void paint(HDC target = nullptr);

  void invalidate() override;
  void invalidate(PixelRect part) override;
  void paintNow() override { paint(); }
  void updateNow() override { UpdateWindow(window); }
  void paintSkin(Canvas& canvas, PixelRect r) override;
  TextPainter& textPainter() override { return painter; }
  bool loadBitmap(int id, PixelBitmap& bitmap) override;
  bool hasFocus() override { return GetFocus() == window; }
  void takeFocus() override { SetFocus(window); }
  void enabledChanged(bool enabled) override { EnableWindow(window, enabled); }
  void textChanged(const char* text) override;
  void capturePointer() override { SetCapture(window); }
  void releasePointer() override { ReleaseCapture(); }
  void hidePointer() override { savedCursor = SetCursor(nullptr); }
  void showPointer() override { SetCursor(savedCursor); }
  PixelPoint toScreen(PixelPoint at) override;
  PixelRect screenRect() override;
  PixelRect controlScreenRect() override;
  bool warpPointer(PixelPoint screen) override;
  void dropPendingPress() override;
  intptr_t notify(ControlEvent event, int32_t value, PixelPoint at) override;
  void openTextEntry(const char* text, PixelRect place) override;
  bool textEntryOpen() override;

protected:
  HWND handle() const { return window; }

private:
  struct Buffer {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
  };
  static bool makeBuffer(HDC compatible, int width, int height, Buffer& buffer);
  static void freeBuffer(Buffer& buffer);

  HWND window;
  HBITMAP skin;  // borrowed: the creation parameter
  Control& control;
  GdiTextPainter painter;
  HCURSOR savedCursor = nullptr;
  HFONT staticFont = nullptr;
  bool imageClicks = false;
  bool entryChild = false;
  bool ownBuffer = false;
  bool paintDC = false;
  Buffer kept;  // the meter's own
};

// A control window's state record: the portable control and its site.
struct ControlWindowState {
  std::unique_ptr<Control> control;
  std::unique_ptr<WindowSite> site;
};

// The state record, null before WM_CREATE made it and after WM_NCDESTROY freed it.
ControlWindowState* controlState(HWND window);
// Makes the record at WM_CREATE for a new control (null: allocation failed, WM_CREATE returns
// -1), its site given the window and the skin of the creation parameter.
ControlWindowState* makeControlState(HWND window, const CREATESTRUCTA* create,
                                     std::unique_ptr<Control> control);
// The text a window is created with, given to a control that shows its window's text.
void initialText(ControlWindowState& state, const CREATESTRUCTA* create);
// Frees the record at WM_NCDESTROY.
void freeControlState(HWND window);

// The messages every control window answers alike: its end (WM_NCDESTROY: the control is
// abandoned and the record freed), its size, its enabling, its focus, the erase it needs none
// of and its paint. False for any other message; else `result` is the answer.
bool handleCommonMessage(HWND window, ControlWindowState* state, UINT message, WPARAM wParam,
                         LPARAM lParam, LRESULT* result);

// The portable control inside a window of one of the classes, or null (another class, or
// not yet or no longer made).
Control* controlOfWindow(HWND window);

// Input of the window messages in the portable controls' terms.
ControlKey controlKeyOf(WPARAM virtualKey);
PixelPoint pointOf(LPARAM mouseLParam);  // client coordinates, signed 16-bit halves

// Opens the value box's in-place EDIT child (value_edit_window.cpp).
void openValueEditorOf(HWND box, const char* text, PixelRect place);

// BeginPaint on construction, EndPaint on leaving the scope.
class PaintScope {
public:
  explicit PaintScope(HWND window) : window(window) { dc = BeginPaint(window, &paintStruct); }
  ~PaintScope() { EndPaint(window, &paintStruct); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC dc;

private:
  HWND window;
  PAINTSTRUCT paintStruct;
};
