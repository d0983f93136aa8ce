#include <gtest/gtest.h>

#include "controls/slider_math.h"

namespace {

SliderTrack horizontal(int width, int minimum, int maximum, int height = 20) {
  return {false, width, height, kSliderDefaultThumbLength, minimum, maximum - minimum};
}

TEST(SliderMath, ThumbPositionsOfTheDelaySlider) {
  SliderTrack delay = horizontal(186, 1, 40000);
  EXPECT_EQ(sliderTravel(delay), 157);
  EXPECT_EQ(sliderPositionOf(delay, 20000), 78);
  EXPECT_EQ(sliderPositionOf(delay, 1), 0);
  EXPECT_EQ(sliderPositionOf(delay, 40000), 157);
  // Values outside the range are drawn where they fall, not clamped.
  EXPECT_EQ(sliderPositionOf(delay, 80000), 314);
  EXPECT_EQ(sliderPositionOf(horizontal(186, 5, 5), 9), 0);  // empty range
}

TEST(SliderMath, VerticalThumbCountsFromTheBottom) {
  SliderTrack track{true, 20, 130, kSliderDefaultThumbLength, 0, 100};
  int p = sliderPositionOf(track, 50);
  EXPECT_EQ(p, (50 * 101 + 50) / 100);
  PixelRect thumb = sliderThumbRect(track, p, true);
  EXPECT_EQ(thumb.left, 2);
  EXPECT_EQ(thumb.bottom, 130 - p);
  EXPECT_EQ(thumb.width(), 16);
  EXPECT_EQ(sliderThumbRect(track, p, false).width(), 18);
  EXPECT_EQ(sliderStoredThumbPos(track, p), 130 - p);
}

TEST(SliderMath, PageStepFromTheRange) {
  EXPECT_EQ(sliderDefaultPageStep(100, 130), 11);  // 100 * 15 / 126
  EXPECT_EQ(sliderDefaultPageStep(39999, 186), 3296);
  EXPECT_EQ(sliderDefaultPageStep(5, 130), 1);     // rounds to 0: at least 1
  EXPECT_EQ(sliderDefaultPageStep(100, 4), 1500);  // no room: divide by 1
  EXPECT_EQ(sliderDefaultPageStep(-10, 130), 1);
}

TEST(SliderMath, AccelerationAndClamping) {
  struct Case {
    int delta;
    int64_t expected;
  } cases[] = {{3, 5}, {-3, -5}, {1, 1}, {-1, -1}, {0, 0}, {2, 3}, {10, 51}, {-40000, -800000001}};
  for (const Case& c : cases) EXPECT_EQ(sliderAcceleratedDelta(c.delta), c.expected) << c.delta;
  EXPECT_EQ(sliderApplyChange(99, 5, 0, 100), 100);
  EXPECT_EQ(sliderApplyChange(3, -5, 0, 100), 0);
  EXPECT_EQ(sliderApplyChange(2000000000, 2000000000, 0, 2100000000), 2100000000);
  // A value left outside the range by SETPOS comes back inside at the next change.
  EXPECT_EQ(sliderApplyChange(500, 0, 0, 100), 100);
}

TEST(SliderMath, WheelSpeedFigures) {
  EXPECT_EQ(sliderWheelChange(120, 50), 10);     // two notches 50 ms apart
  EXPECT_EQ(sliderWheelChange(120, 100000), 1);  // after a long pause
  EXPECT_EQ(sliderWheelChange(240, 100000), 4);  // one message, two notches
  EXPECT_EQ(sliderWheelChange(-240, 100000), -4);
  EXPECT_EQ(sliderWheelChange(30, 100000), 1);  // part of a notch still moves
  EXPECT_EQ(sliderWheelChange(-30, 100000), -1);
  EXPECT_EQ(sliderWheelChange(120, 0), 500);   // same millisecond counts as 1
  EXPECT_EQ(sliderWheelChange(120, -7), 500);  // clock wrapped backwards
  EXPECT_EQ(sliderWheelChange(120, 501), 1);
}

TEST(SliderMath, TicksOfTheFeedbackSlider) {
  SliderTrack track = horizontal(130, 0, 100);  // travel 101
  std::vector<SliderTick> ticks = sliderTicks(track, 100, 5, 0);
  ASSERT_EQ(ticks.size(), 22u);  // 0, 5, ..., 100 and again at 100
  EXPECT_TRUE(ticks[0].major);
  EXPECT_EQ(ticks[0].position, 0);
  EXPECT_FALSE(ticks[1].major);
  EXPECT_EQ(ticks[1].position, (5 * 101 + 50) / 100);
  EXPECT_TRUE(ticks[20].major);
  EXPECT_EQ(ticks[21].position, 101);
  PixelLine major = sliderTickLine(track, ticks[0]);
  EXPECT_EQ(major.x1, 12);
  EXPECT_EQ(major.y1, 10);
  EXPECT_EQ(major.y2, 16);
  PixelLine minor = sliderTickLine(track, ticks[1]);
  EXPECT_EQ(minor.y1, 12);
}

TEST(SliderMath, TicksWithOffsetZeroInsideAndNoStep) {
  SliderTrack output = horizontal(130, -361, 60);
  std::vector<SliderTick> ticks = sliderTicks(output, 60, 100, 61);
  // -361, then -361 + 61 + 100 = -200, -100, 0 (major), and 60.
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_FALSE(ticks[1].major);
  EXPECT_TRUE(ticks[3].major);
  EXPECT_EQ(ticks[3].position, (361 * 101 + 210) / 421);
  EXPECT_TRUE(sliderTicks(output, 60, 0, 0).empty());
  EXPECT_TRUE(sliderTicks(output, 60, -5, 0).empty());
  SliderTrack delay = horizontal(186, 1, 40000);
  EXPECT_EQ(sliderTicks(delay, 40000, 1000, 0).size(), 41u);  // 1, 1001..39001, 40000
}

TEST(SliderMath, GrooveThumbAndRepairRectsOfAHorizontalSlider) {
  SliderTrack track = horizontal(130, 0, 100);
  PixelLine groove[2];
  sliderGrooveLines(track, groove);
  EXPECT_EQ(groove[0].y1, 6);
  EXPECT_EQ(groove[1].y1, 7);
  EXPECT_EQ(groove[0].x1, 4);
  EXPECT_EQ(groove[0].x2, 126);
  PixelRect thumb = sliderThumbRect(track, 40, true);
  EXPECT_EQ(thumb.left, 40);
  EXPECT_EQ(thumb.width(), 29);
  EXPECT_EQ(thumb.height(), 16);
  PixelRect repair = sliderGrooveRepairRect(track, 40);
  EXPECT_EQ(repair.left, 40);
  EXPECT_EQ(repair.width(), 26);
  EXPECT_EQ(repair.height(), 20);
}

uint32_t at(int x, int y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }

TEST(SliderMath, GrabZoneAndPointerPlaces) {
  EXPECT_TRUE(sliderInGrabZone(false, 40, at(40, 5)));
  EXPECT_TRUE(sliderInGrabZone(false, 40, at(65, 5)));
  EXPECT_FALSE(sliderInGrabZone(false, 40, at(66, 5)));
  EXPECT_FALSE(sliderInGrabZone(false, 40, at(39, 5)));
  EXPECT_FALSE(sliderInGrabZone(false, 0, at(-1, 5)));  // negative reads as 65535
  EXPECT_TRUE(sliderInGrabZone(true, 100, at(3, 71)));
  EXPECT_FALSE(sliderInGrabZone(true, 100, at(3, 95)));
  PixelPoint p = sliderThumbGrabPoint(false, {100, 200, 286, 220}, 78);
  EXPECT_EQ(p.x, 190);
  EXPECT_EQ(p.y, 208);
  PixelRect desktop{0, 0, 1280, 1024};
  EXPECT_TRUE(sliderPointerAwayFromEdge(desktop, {1, 1}));
  EXPECT_FALSE(sliderPointerAwayFromEdge(desktop, {0, 500}));
  EXPECT_FALSE(sliderPointerAwayFromEdge(desktop, {1279, 500}));
  EXPECT_FALSE(sliderPointerAwayFromEdge(desktop, {500, 1023}));
  EXPECT_TRUE(sliderPointerAwayFromEdge(desktop, {1278, 1022}));
  EXPECT_EQ(sliderDesktopCentre(desktop).x, 640);
}

}  // namespace
