#include <gtest/gtest.h>

#include "controls/value_edit_math.h"

namespace {

TEST(ValueEditMath, AxisHysteresis) {
  struct Move {
    int16_t x, y;
    bool followsY;
    int step;
  } moves[] = {
      {23, 10, false, 3},  // 3 right from (20, 10)
      {25, 6, false, 2},   // dx 2, dy 4: 4 is not more than 2 x 2, keeps x
      {26, 3, true, 3},    // dx 1, dy 3: switches to y
      {28, 2, true, 1},    // dx 2, dy 1: 2 is not more than 2, keeps y
      {31, 3, false, 3},   // dx 3, dy -1: 3 > 2, back to x
      {31, 3, false, 0},   // no movement: step 0
      {31, 8, true, -5},   // straight down
  };
  ValueBoxDrag drag{false, 20, 10};
  for (const Move& m : moves) {
    int step = valueBoxDragMove(&drag, m.x, m.y);
    EXPECT_EQ(drag.followsY, m.followsY) << m.x << "," << m.y;
    EXPECT_EQ(step, m.step) << m.x << "," << m.y;
  }
}

TEST(ValueEditMath, ShapedSteps) {
  EXPECT_EQ(valueBoxShapeStep(3, false, true), 9);
  EXPECT_EQ(valueBoxShapeStep(-3, false, true), -9);
  EXPECT_EQ(valueBoxShapeStep(3, false, false), 3);
  EXPECT_EQ(valueBoxShapeStep(3, true, true), -9);
  EXPECT_EQ(valueBoxShapeStep(2, false, true), 4);
  EXPECT_EQ(valueBoxShapeStep(181, false, true), 32761);
  EXPECT_EQ(valueBoxShapeStep(182, false, true), 32767);  // 33124 would not fit 16 bits
  EXPECT_EQ(valueBoxShapeStep(-182, false, true), -32768);
  EXPECT_EQ(valueBoxShapeStep(0, true, true), 0);
}

TEST(ValueEditMath, WheelSteps) {
  EXPECT_EQ(valueBoxWheelStep(120, false, 100000), 1);
  EXPECT_EQ(valueBoxWheelStep(240, false, 100000), 4);
  EXPECT_EQ(valueBoxWheelStep(-120, false, 50), -10);
  EXPECT_EQ(valueBoxWheelStep(120, true, 50), -10);
  EXPECT_EQ(valueBoxWheelStep(0xFF88, false, 100000), -1);  // -120 as the word it arrives in
  EXPECT_EQ(valueBoxWheelStep(1200, false, 0), 32767);      // 10 x 10 x 500 saturates
}

TEST(ValueEditMath, NotificationWordCarriesIdAndSignedCount) {
  uint32_t w = valueBoxNotifyWord(10004, -9);
  EXPECT_EQ(w & 0xFFFF, 10004u);
  EXPECT_EQ(valueBoxNotifiedCount(w), -9);
  EXPECT_EQ(valueBoxNotifiedCount(valueBoxNotifyWord(10071, 32767)), 32767);
  EXPECT_EQ(valueBoxNotifiedCount(valueBoxNotifyWord(10071, -32768)), -32768);
}

TEST(ValueEditMath, TextAndEditorRects) {
  PixelRect text = valueBoxTextRect(40, 21);
  EXPECT_EQ(text.top, 4);
  EXPECT_EQ(text.bottom, 18);
  EXPECT_EQ(text.left, 3);
  EXPECT_EQ(text.right, 35);
  PixelRect even = valueBoxTextRect(44, 20);
  EXPECT_EQ(even.top, 3);
  EXPECT_EQ(even.right, 39);
  PixelRect editor = valueBoxEditorRect(44, 21);
  EXPECT_EQ(editor.left, 2);
  EXPECT_EQ(editor.width(), 40);
  EXPECT_EQ(editor.height(), 17);
}

}  // namespace
