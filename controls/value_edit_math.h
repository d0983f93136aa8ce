// Arithmetic of "qz:Edit": the drag's axis choice with hysteresis, the quadratic response, wheel
// steps, the 16-bit step word and the text rectangle. Plain numbers only.
#pragma once

#include <cstdint>

#include "controls/control_geometry.h"

// Home and End ask for the far end of the range, beyond every parameter's reach; the editor
// adds this, with the sign the jump notification carries, to the current step and clamps.
constexpr int32_t kValueBoxJumpStep = 900000;

// A drag's axis survives from one drag to the next, so it lives in the box's state.
struct ValueBoxDrag {
  bool followsY;
  int16_t lastX;
  int16_t lastY;
};

// One pointer move at client (x, y): picks the axis (switching only when the other axis moved
// more than twice as far), updates the drag, returns the raw step (up and right positive).
int valueBoxDragMove(ValueBoxDrag* drag, int16_t x, int16_t y);

// The step a drag or wheel posts: negated when reversed, squared with its sign when
// accelerated, kept within the 16 bits the notification carries.
int valueBoxShapeStep(int64_t step, bool reversed, bool accelerated);

// Step of one wheel message: s * |s| * speed factor, s the notches (direction reversed when
// the box is), kept within 16 bits.
int valueBoxWheelStep(int wheelDelta, bool reversed, int32_t millisecondsSincePrevious);

// Saturates a step into the signed 16 bits of the notification's high word.
int16_t valueBoxClampStep(int64_t step);

// wParam of the step and jump notifications: the box's id low, the signed count high.
uint32_t valueBoxNotifyWord(int controlId, int count);
// The count a notification word carries, sign-extended.
int valueBoxNotifiedCount(uint32_t word);

// The text rectangle of a W x H box: inset by 3, one lower when the height left is odd, the
// right edge 2 further in.
PixelRect valueBoxTextRect(int width, int height);

// The in-place text editor sits inside the box's border.
PixelRect valueBoxEditorRect(int width, int height);
