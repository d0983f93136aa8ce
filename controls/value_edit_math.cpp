#include "controls/value_edit_math.h"

static int magnitude(int v) { return v < 0 ? -v : v; }

int valueBoxDragMove(ValueBoxDrag* drag, int16_t x, int16_t y) {
  int dx = static_cast<int16_t>(x - drag->lastX);
  int dy = static_cast<int16_t>(drag->lastY - y);
  if (!drag->followsY && magnitude(dy) > 2 * magnitude(dx))
    drag->followsY = true;
  else if (drag->followsY && magnitude(dx) > 2 * magnitude(dy))
    drag->followsY = false;
  drag->lastX = x;
  drag->lastY = y;
  return drag->followsY ? dy : dx;
}

int16_t valueBoxClampStep(int64_t step) {
  if (step < INT16_MIN) return INT16_MIN;
  if (step > INT16_MAX) return INT16_MAX;
  return static_cast<int16_t>(step);
}

int valueBoxShapeStep(int64_t step, bool reversed, bool accelerated) {
  if (reversed) step = -step;
  if (accelerated) step = step * (step < 0 ? -step : step);
  return valueBoxClampStep(step);
}

int valueBoxWheelStep(int wheelDelta, bool reversed, int32_t millisecondsSincePrevious) {
  int n = static_cast<int16_t>(wheelDelta);
  if (reversed) n = -n;
  int64_t s = wheelNotches(n);
  return valueBoxClampStep(s * (s < 0 ? -s : s) * wheelSpeedFactor(millisecondsSincePrevious));
}

uint32_t valueBoxNotifyWord(int controlId, int count) {
  return (uint32_t(uint16_t(count)) << 16) | uint16_t(controlId);
}

int valueBoxNotifiedCount(uint32_t word) { return signedHighWord(word); }

PixelRect valueBoxTextRect(int width, int height) {
  PixelRect r = insetRect({0, 0, width, height}, 3);
  if (r.height() % 2 != 0) r.top += 1;
  r.right -= 2;
  return r;
}

PixelRect valueBoxEditorRect(int width, int height) { return {2, 2, width - 2, height - 2}; }
