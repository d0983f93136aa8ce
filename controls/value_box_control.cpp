// The value box: drag, wheel and key steps told to the owner, the text it is given, and the
// in-place text entry opened through the site.
#include "controls/value_box_control.h"

#include <cstring>

#include "controls/text_painter.h"

namespace {

constexpr uint32_t kShadowColour = rgbPixel(197, 199, 203);
constexpr uint32_t kTextColour = rgbPixel(64, 65, 69);
constexpr uint32_t kDisabledTextColour = rgbPixel(144, 144, 144);

}  // namespace

ValueBoxControl::ValueBoxControl(bool linear, bool rightAligned)
    : rightAligned(rightAligned), accelerated(!linear) {}

bool ValueBoxControl::setText(const char* text) {
  if (!text) text = "";
  if (std::strncmp(shown, text, kComparedChars) == 0) return false;
  std::strncpy(shown, text, kTextChars);
  shown[kTextChars] = '\0';
  site->invalidate();
  site->textChanged(text);
  return true;
}

void ValueBoxControl::step(int count) { site->notify(ControlEvent::ValueStepped, count, {0, 0}); }

void ValueBoxControl::repaintNow() {
  site->invalidate();
  site->updateNow();
}

void ValueBoxControl::commitTypedText(const char* typed) {
  setText(typed);
  site->notify(ControlEvent::TextTyped, 0, {0, 0});
  step(0);
}

void ValueBoxControl::openTextEntry() {
  site->openTextEntry(shown, valueBoxEditorRect(width(), height()));
}

void ValueBoxControl::paint(Canvas& canvas) {
  site->paintSkin(canvas, canvas.bounds());
  if (faceImage)
    compositeImage(canvas, 0, 0, width(), height(), faceImage,
                   enabled() ? kOpaqueAsStored : kFadedButton, kNoTint, kTintEverywhere);
  if (site->hasFocus()) drawValueFocusFrame(canvas, insetRect({0, 0, width(), height()}, 2));
  const PixelRect t = valueBoxTextRect(width(), height());
  const TextAlign align = rightAligned ? TextAlign::Right : TextAlign::Left;
  const int length = int(std::strlen(shown));
  TextPainter& text = site->textPainter();
  text.drawText(canvas, FontRole::Control, shown, length,
                {t.left + 1, t.top + 1, t.right + 1, t.bottom + 1}, kShadowColour, align);
  text.drawText(canvas, FontRole::Control, shown, length, t,
                enabled() ? kTextColour : kDisabledTextColour, align);
}

void ValueBoxControl::endDrag() {
  if (!isDragging) return;
  site->releasePointer();
  isDragging = false;
  site->notify(ControlEvent::ValueDragEnded, 0, {0, 0});
  repaintNow();
}

void ValueBoxControl::pointerDown(PixelPoint at, bool doubleClick) {
  if (doubleClick) {
    openTextEntry();
    return;
  }
  drag.lastX = int16_t(at.x);
  drag.lastY = int16_t(at.y);
  isDragging = true;
  site->capturePointer();
  site->takeFocus();
  site->notify(ControlEvent::ValueDragBegan, 0, {0, 0});
  repaintNow();
}

void ValueBoxControl::pointerMove(PixelPoint at) {
  if (!isDragging) return;
  const int raw = valueBoxDragMove(&drag, int16_t(at.x), int16_t(at.y));
  step(valueBoxShapeStep(raw, reversed, accelerated));
}

void ValueBoxControl::pointerUp(PixelPoint) { endDrag(); }

void ValueBoxControl::wheel(int wheelDelta, uint32_t timeMs) {
  if (site->textEntryOpen()) return;
  const int32_t dt = int32_t(timeMs - lastWheelTime);
  lastWheelTime = timeMs;
  step(valueBoxWheelStep(wheelDelta, reversed, dt));
}

bool ValueBoxControl::keyDown(ControlKey key) {
  switch (key) {
    case ControlKey::Space: openTextEntry(); return true;
    case ControlKey::Up:
    case ControlKey::Right: step(1); return true;
    case ControlKey::Down:
    case ControlKey::Left: step(-1); return true;
    case ControlKey::PageUp: step(10); return false;
    case ControlKey::PageDown: step(-10); return false;
    case ControlKey::Home: site->notify(ControlEvent::ValueJumped, +1, {0, 0}); return false;
    case ControlKey::End: site->notify(ControlEvent::ValueJumped, -1, {0, 0}); return false;
    default: return false;
  }
}

void ValueBoxControl::focusChanged(bool focused) {
  if (focused) {
    repaintNow();
    return;
  }
  step(0);  // the owner shows the current value again
  if (isDragging)
    endDrag();
  else
    repaintNow();
}
