// The meter's lit rows and its falling-bar ballistics with held peaks and maxima.
#include <gtest/gtest.h>

#include <random>

#include "controls/meter_math.h"

namespace {

TEST(MeterRows, LitRowsOfTheEditorsRange) {
  struct Case {
    int32_t level;
    int rows;
  };
  const Case cases[] = {{-600, 0}, {0, 116}, {-60, 104}, {-300, 58}, {-9999, -1817}, {100, 135}};
  for (const Case& each : cases)
    EXPECT_EQ(meterLitRows(each.level, -600, 0, 116), each.rows) << each.level;
  EXPECT_EQ(meterLitTop(-60, -600, 0, 116), 12);  // image rows 14 to 117 lit
  EXPECT_EQ(meterLitTop(0, -600, 0, 116), 0);
  EXPECT_EQ(meterLitTop(100, -600, 0, 116), 0);      // above the range: whole bar, no further
  EXPECT_EQ(meterLitTop(-9999, -600, 0, 116), 116);  // silence lights nothing
  EXPECT_EQ(meterLitRows(5, 3, 3, 116), 0);          // empty range
}

TEST(MeterBallistics, BarFallsByDecayAndHeldPeakWaitsThirtyUpdates) {
  MeterChannel channel;
  meterBallisticsStep(channel, -100, 20);
  EXPECT_EQ(channel.level, -100);
  EXPECT_EQ(channel.hold, -100);
  EXPECT_EQ(channel.maximum, -100);
  for (int update = 1; update <= 30; ++update) {
    meterBallisticsStep(channel, kMeterSilence, 20);
    ASSERT_EQ(channel.level, -100 - 20 * update) << update;
    ASSERT_EQ(channel.hold, -100) << update;
  }
  for (int update = 1; update <= 5; ++update) {
    meterBallisticsStep(channel, kMeterSilence, 20);
    ASSERT_EQ(channel.hold, -100 - 30 * update) << update;
  }
  EXPECT_EQ(channel.maximum, -100);  // silence does not lower the maximum
}

TEST(MeterBallistics, BarJumpsUpAtOnceAndMaximumFollowsTheIncomingLevel) {
  MeterChannel channel;
  meterBallisticsStep(channel, -300, 20);
  meterBallisticsStep(channel, -310, 20);  // below the falling bar (-320): the bar keeps -310
  EXPECT_EQ(channel.level, -310);
  meterBallisticsStep(channel, -50, 20);
  EXPECT_EQ(channel.level, -50);
  EXPECT_EQ(channel.hold, -50);
  EXPECT_EQ(channel.holdCount, 30);
  EXPECT_EQ(channel.maximum, -50);
  meterBallisticsStep(channel, -60, 100);
  EXPECT_EQ(channel.level, -60);
  EXPECT_EQ(channel.maximum, -50);
}

TEST(MeterBallistics, ExtremeLowLevelsNeverWrapRoundToAFullBar) {
  MeterChannel channel;
  for (int update = 0; update < 200000; ++update) meterBallisticsStep(channel, INT32_MIN, 20000);
  EXPECT_EQ(channel.level, kMeterFloor);
  EXPECT_EQ(channel.hold, kMeterFloor);
  EXPECT_EQ(meterLitTop(channel.level, -600, 0, 116), 116);
}

// The ballistics as the meter computed them in integers before they were written over time: the
// step over the trace must give the same for every input, extreme ones included.
void formerStep(MeterChannel& c, int32_t incoming, int32_t decay) {
  auto fallen = [](int32_t value, int32_t fall) {
    const int64_t result = int64_t(value) - fall;
    if (result < kMeterFloor) return value < kMeterFloor ? value : kMeterFloor;
    return result > INT32_MAX ? INT32_MAX : int32_t(result);
  };
  c.level = fallen(c.level, decay);
  if (c.holdCount == 0)
    c.hold = fallen(c.hold, kMeterHoldFall);
  else
    --c.holdCount;
  if (incoming > c.level) c.level = incoming;
  if (incoming > c.maximum) c.maximum = incoming;
  if (c.level > c.hold) {
    c.hold = c.level;
    c.holdCount = kMeterHoldUpdates;
  }
}

TEST(MeterBallistics, StepsGiveWhatTheIntegerArithmeticGave) {
  std::mt19937 random(3);
  const int32_t extremes[] = {INT32_MIN, INT32_MAX, kMeterSilence, kMeterFloor, 0, -600, 306};
  for (int run = 0; run < 200; ++run) {
    MeterChannel ours, former;
    for (int update = 0; update < 500; ++update) {
      const int32_t incoming = random() % 4 == 0 ? extremes[random() % 7]
                                                 : int32_t(random() % 1200) - 900;
      const int32_t decay = run % 10 == 0 ? int32_t(random()) : int32_t(random() % 60) - 5;
      meterBallisticsStep(ours, incoming, decay);
      formerStep(former, incoming, decay);
      ASSERT_TRUE(ours.level == former.level && ours.hold == former.hold &&
                  ours.holdCount == former.holdCount && ours.maximum == former.maximum)
          << "run " << run << ", update " << update;
    }
  }
}

// Over time: a stretch cut into many short ones falls as far as the whole, and the held peak
// waits out its time across them, then falls for the rest.
TEST(MeterBallistics, StretchesOfTimeFallAsTheirLength) {
  MeterTrace whole, pieces;
  meterBallisticsAdvance(whole, -100, 20, 1.0);
  meterBallisticsAdvance(pieces, -100, 20, 1.0);
  meterBallisticsAdvance(whole, kMeterSilence, 20, 32.5);
  for (int k = 0; k < 65 * 48; ++k) meterBallisticsAdvance(pieces, kMeterSilence, 20, 1.0 / 96);
  EXPECT_DOUBLE_EQ(whole.level, -100 - 20 * 32.5);
  EXPECT_NEAR(pieces.level, whole.level, 1e-9);
  EXPECT_DOUBLE_EQ(whole.hold, -100 - 30 * 2.5);  // 30 updates waited, 2.5 fallen
  EXPECT_NEAR(pieces.hold, whole.hold, 1e-9);
  EXPECT_EQ(whole.maximum, -100);
  // A louder level within the wait lifts the bar and the held peak and starts the wait anew.
  meterBallisticsAdvance(pieces, -50, 20, 0.25);
  EXPECT_EQ(pieces.level, -50);
  EXPECT_EQ(pieces.hold, -50);
  EXPECT_EQ(pieces.holdLeft, kMeterHoldUpdates);
  meterBallisticsAdvance(pieces, kMeterSilence, 20, 0.0);
  EXPECT_EQ(pieces.level, -50) << "no time, no fall";
}

}  // namespace

// The rows a level update repaints: where the bar's top or the peak line moved, nothing else.
TEST(MeterMath, ChangedRowsCoverWhatMovedAndNothingWhenNothingDid) {
  struct Case {
    MeterRows shown, wanted;
    int first, end;
  };
  const Case cases[] = {
      {{50, 20}, {50, 20}, 0, 0},     // nothing moved
      {{50, 20}, {40, 20}, 40, 50},   // the bar rose by 10 rows
      {{40, 20}, {52, 20}, 40, 52},   // and fell by 12
      {{50, 20}, {50, 23}, 20, 25},   // the peak line fell by 3: its old and new rows
      {{50, 116}, {50, 30}, 30, 32},  // a peak line appears (116: none shown)
      {{60, 30}, {50, 34}, 30, 60},   // both moved: one band over both
      {{116, 116}, {0, 0}, 0, 116},   // silence to full scale
  };
  for (const Case& c : cases) {
    const MeterRowBand band = meterChangedRows(c.shown, c.wanted, 116);
    EXPECT_EQ(band.first, c.first) << c.shown.litTop << "," << c.shown.peakTop;
    EXPECT_EQ(band.end, c.end) << c.shown.litTop << "," << c.shown.peakTop;
  }
}
