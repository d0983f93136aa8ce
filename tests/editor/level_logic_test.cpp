#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/level_logic.h"

TEST(Levels, PeaksToTenthsOfADecibel) {
  EXPECT_EQ(peakToLevel(1.0f), 0);
  EXPECT_EQ(peakToLevel(0.5f), -60);
  EXPECT_EQ(peakToLevel(0.0f), kSilenceLevel);
  EXPECT_EQ(peakToLevel(2.0f), 60);
  EXPECT_EQ(peakToLevel(0.1f), -199);  // 0.1f lies just above 0.1: truncated towards zero
  EXPECT_EQ(peakToLevel(std::numeric_limits<float>::quiet_NaN()), kSilenceLevel);
  EXPECT_EQ(peakToLevel(-1.0f), kSilenceLevel);
  EXPECT_EQ(peakToLevel(std::numeric_limits<float>::infinity()), 32767);
  EXPECT_EQ(peakToLevel(std::numeric_limits<float>::denorm_min()), -8970);
}

TEST(Levels, PeakText) {
  char a[16], b[16], text[64];
  formatPeakValue(-3, a, sizeof a);
  formatPeakValue(-120, b, sizeof b);
  EXPECT_STREQ(a, "-0.3");
  EXPECT_STREQ(b, "-12.0");
  formatPeakValue(kSilenceLevel, a, sizeof a);
  EXPECT_STREQ(a, "-Inf");
  formatPeakValue(-999, a, sizeof a);
  EXPECT_STREQ(a, "-99.9");
  formatPeakValue(-1000, a, sizeof a);
  EXPECT_STREQ(a, "-Inf");
  formatPeakValue(0, a, sizeof a);
  EXPECT_STREQ(a, "0.0");
  // A runaway output: whole decibels from +100 dB up to the level of an infinite sample.
  formatPeakValue(999, a, sizeof a);
  EXPECT_STREQ(a, "99.9");
  formatPeakValue(1000, a, sizeof a);
  EXPECT_STREQ(a, "100");
  formatPeakValue(peakToLevel(std::numeric_limits<float>::infinity()), a, sizeof a);
  EXPECT_STREQ(a, "3277");

  EXPECT_EQ(peakTextBlanks(16, 16), 5);
  EXPECT_EQ(peakTextBlanks(20, 25), 1);  // (47 - 45) / 3 = 0, at least 1
  EXPECT_EQ(peakTextBlanks(30, 30), 1);  // negative, at least 1
  composePeakText("-Inf", 5, "-Inf", text, sizeof text);
  EXPECT_STREQ(text, "-Inf     -Inf");
  composePeakText("-0.3", 2, "-12.0", text, 8);
  EXPECT_STREQ(text, "-0.3  -");
}

TEST(Levels, ClipLampBrightForFiveTicksThenDim) {
  int32_t hold = 6, shown = 0;
  std::vector<int> images;
  int changes = 0;
  for (int tick = 0; tick < 8; ++tick) {
    ClipLampTick t = clipLampTick(hold, shown);
    changes += t.changeImage;
    hold = t.hold;
    shown = t.shown;
    images.push_back(clipLampImage(shown));
  }
  EXPECT_EQ(images, (std::vector<int>{2, 2, 2, 2, 2, 1, 1, 1}));
  EXPECT_EQ(hold, 1);
  // The image changes whenever the hold differs from what is shown: 6, 5, 4, 3, 2, then 1.
  EXPECT_EQ(changes, 6);
  // A click sets the holds to 0: off at the next tick, then no more changes.
  ClipLampTick off = clipLampTick(0, shown);
  EXPECT_TRUE(off.changeImage);
  EXPECT_EQ(off.image, 0);
  EXPECT_FALSE(clipLampTick(0, off.shown).changeImage);
}
