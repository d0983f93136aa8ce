// The value box: a skinned box showing a value as text. Dragging over it (up or right
// increases), the wheel and the keys tell signed step counts (ValueStepped; Home and End
// ValueJumped); a double click or Space opens the in-place text entry through the site, whose
// Return gives commitTypedText. The owner keeps the value and gives the text back. Its
// arithmetic is value_edit_math.h.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/value_edit_math.h"

class ValueBoxControl : public Control {
public:
  static constexpr int kTextChars = 255;      // a window text is read up to 255 characters
  static constexpr int kComparedChars = 127;  // a new text is compared this far

  // `linear`: no quadratic drag response; `rightAligned`: the text at the right (the style
  // bits VALBOXS_LINEAR and VALBOXS_RIGHT).
  ValueBoxControl(bool linear, bool rightAligned);

  const char* text() const { return shown; }
  // A text that differs from the shown one in its first 127 characters replaces it and is
  // invalidated; false (nothing done) when it does not differ.
  bool setText(const char* text);
  void setAccelerated(bool on) { accelerated = on; }
  void setReversed(bool on) { reversed = on; }  // drag and wheel directions reversed
  void setFaceImage(SkinImage image) { faceImage = image; }

  // The in-place entry's Return: the typed text becomes the box's, then TextTyped and a step
  // of 0 are told.
  void commitTypedText(const char* typed);
  // Opens the in-place text entry on the current text (a double click, Space).
  void openTextEntry();

  bool takesFocus() const override { return true; }
  void pointerDown(PixelPoint at, bool doubleClick) override;
  void pointerMove(PixelPoint at) override;
  void pointerUp(PixelPoint at) override;
  void wheel(int wheelDelta, uint32_t timeMs) override;
  bool keyDown(ControlKey key) override;
  void focusChanged(bool focused) override;
  void paint(Canvas& canvas) override;
  // A right press is swallowed during a drag.
  bool dragging() const { return isDragging; }

private:
  void step(int count);
  void repaintNow();
  void endDrag();

  bool rightAligned;
  bool isDragging = false;
  bool accelerated;
  bool reversed = false;
  ValueBoxDrag drag = {false, 0, 0};  // last pointer position and the axis, drag to drag
  uint32_t lastWheelTime = 0;
  SkinImage faceImage = nullptr;
  char shown[kTextChars + 1] = {};
};
