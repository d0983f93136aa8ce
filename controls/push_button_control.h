// The push button: a skin-image button with a caption. Pressed while the pointer or Space holds
// it, latched when its owner says so (a warm tint), framed when focused. It tells presses and
// clicks and never changes its latch itself. Its geometry is push_button_math.h.
#pragma once

#include <cstdint>
#include <string>

#include "controls/control.h"

class PushButtonControl : public Control {
public:
  // `menuArrow`: a downward triangle at the right, the caption left; `cycleGlyph`: BITMAP 7500
  // at the right, the caption left (the style bits PUSHBTNS_MENUARROW and PUSHBTNS_CYCLEGLYPH).
  PushButtonControl(bool menuArrow, bool cycleGlyph);

  // Null for no caption (none is drawn; an empty one still places the arrow by the caption's
  // rectangle). A caption equal to the one shown does nothing and returns false; a new one is
  // invalidated.
  bool setCaption(const char* caption);
  const char* caption() const { return hasCaption ? text.c_str() : nullptr; }
  // The same latch without paintNow does nothing; paintNow paints at once in any case.
  void setLatch(bool latched, bool paintNow = false);
  bool latched() const { return isLatched; }
  // Invalidates, and paints at once with paintNow.
  void redraw(bool paintNow);
  void setDoubleClicks(bool on) { doubleClicks = on; }
  void setImages(SkinImage released, SkinImage pressed) {
    releasedImage = released;
    pressedImage = pressed;
  }
  // The focus frame's insets (added to its edges), and the tight tint ring that spares a
  // narrower border of a latched face.
  void setFocusInsets(PixelRect insets) { focusInsets = insets; }
  void setTightRing(bool on) { tightRing = on; }
  void setTint(uint32_t tint) { this->tint = tint; }
  // Ends a press that a popup menu held open, and drops the press that the menu's closing
  // click left for the button.
  void release();

  bool takesFocus() const override { return true; }
  void pointerDown(PixelPoint at, bool doubleClick) override;
  void pointerMove(PixelPoint at) override;
  void pointerUp(PixelPoint at) override;
  intptr_t rightPointerDown(PixelPoint at) override;
  bool keyDown(ControlKey key) override;
  void keyUp(ControlKey key) override;
  void focusChanged(bool focused) override;
  void paint(Canvas& canvas) override;

private:
  enum class Press { None, Pointer, Key };
  void buttonDown(bool doubleClick);
  void buttonUp();

  bool menuArrow;
  bool cycleGlyph;
  Press press = Press::None;
  bool pointerInside = false;  // during a press
  bool drawnDown = false;
  bool isLatched = false;
  bool doubleClicks = false;
  bool tightRing = false;
  bool hasCaption = false;
  std::string text;
  uint32_t tint;
  SkinImage releasedImage = nullptr;
  SkinImage pressedImage = nullptr;
  PixelRect focusInsets = {0, 0, 0, 0};
};
