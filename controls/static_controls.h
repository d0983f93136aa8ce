// The passive controls: a text centred over the skin, and a bitmap copied into the control
// (the editor's clip lamps are one where there are no system static controls). A press on
// either tells StaticClicked, unless the image ignores the pointer.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/text_painter.h"

class StaticTextControl : public Control {
public:
  static constexpr int kTextChars = 255;

  const char* text() const { return shown; }
  // Always invalidates, the same text too.
  void setText(const char* text);
  void setFont(FontRole role) { font = role; }
  FontRole fontRole() const { return font; }

  void pointerDown(PixelPoint at, bool doubleClick) override;
  void paint(Canvas& canvas) override;

private:
  FontRole font = FontRole::Gui;
  char shown[kTextChars + 1] = {};
};

class StaticImageControl : public Control {
public:
  explicit StaticImageControl(bool reportsClicks) : reportsClicks(reportsClicks) {}

  int bitmapId() const { return bitmap; }
  // A BITMAP resource shown from the control's top-left corner, negative for none;
  // invalidated.
  void setBitmap(int bitmapId);
  // What shows where the bitmap does not reach (the system's button face on Windows).
  void setBackground(uint32_t colour) { background = colour; }

  void pointerDown(PixelPoint at, bool doubleClick) override;
  void paint(Canvas& canvas) override;

private:
  bool reportsClicks;
  int bitmap = -1;
  int loadedId = -1;  // the bitmap whose pixels `loaded` holds
  PixelBitmap loaded;
  uint32_t background = rgbPixel(240, 240, 240);
};
