#include <gtest/gtest.h>

#include "controls/push_button_math.h"
#include "controls/skin_math.h"

namespace {

TEST(PushButtonMath, CaptionStartsAtRowFourOrFiveWhenDown) {
  PixelRect up = pushButtonCaptionRect(pushButtonContentRect(76, 21, false), false);
  EXPECT_EQ(up.top, 4);
  EXPECT_EQ(up.left, 2);
  EXPECT_EQ(up.right, 74);
  PixelRect down = pushButtonCaptionRect(pushButtonContentRect(76, 21, true), false);
  EXPECT_EQ(down.top, 5);
  EXPECT_EQ(down.left, 3);
  PixelRect even = pushButtonCaptionRect(pushButtonContentRect(76, 20, false), true);
  EXPECT_EQ(even.top, 3);
  EXPECT_EQ(even.left, 5);
}

TEST(PushButtonMath, MenuArrowIsATriangleSevenWideOnTop) {
  PixelRect caption = pushButtonCaptionRect(pushButtonContentRect(76, 21, false), true);
  PixelLine lines[4];
  pushButtonArrowLines(caption, lines);
  // e = 74 - 7 = 67, b = 4 + 8 = 12
  EXPECT_EQ(lines[0].x1, 67);
  EXPECT_EQ(lines[0].x2 - lines[0].x1, 1);
  EXPECT_EQ(lines[0].y1, 12);
  EXPECT_EQ(lines[3].x2 - lines[3].x1, 7);
  EXPECT_EQ(lines[3].y1, 9);
  PixelPoint glyph = pushButtonGlyphOrigin(caption);
  EXPECT_EQ(glyph.x, 66);
  EXPECT_EQ(glyph.y, 5);
}

TEST(PushButtonMath, FocusFrameWithInsets) {
  PixelRect content = pushButtonContentRect(15, 21, false);
  PixelRect frame = pushButtonFocusRect(content, {-2, 0, 0, 0});
  EXPECT_EQ(frame.left, 1);
  EXPECT_EQ(frame.top, 3);
  EXPECT_EQ(frame.right, 12);
  EXPECT_EQ(frame.bottom, 18);
}

uint32_t at(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }

TEST(PushButtonMath, HitTestReadsCoordinatesUnsigned) {
  EXPECT_TRUE(pushButtonHit(at(0, 0), 76, 21));
  EXPECT_TRUE(pushButtonHit(at(75, 20), 76, 21));
  EXPECT_FALSE(pushButtonHit(at(76, 5), 76, 21));
  EXPECT_FALSE(pushButtonHit(at(5, 21), 76, 21));
  EXPECT_FALSE(pushButtonHit(at(-1, 5), 76, 21));
  EXPECT_FALSE(pushButtonHit(at(5, -3), 76, 21));
}

TEST(PushButtonMath, TintMarginFollowsLatchAndRing) {
  EXPECT_EQ(pushButtonTintMargin(false, true), kTintEverywhere);
  EXPECT_EQ(pushButtonTintMargin(true, false), kTintSparesRing);
  EXPECT_EQ(pushButtonTintMargin(true, true), kTintSparesTightRing);
}

}  // namespace
