// The LV2 port values of the parameter steps: every step has a port value of its own that maps
// back to it, values between steps go to the nearest one, and no value leaves the range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lv2/port_table.h"

using namespace params;
using namespace lv2ports;

namespace {

TEST(Lv2Ports, EveryStepHasItsOwnValueThatMapsBack) {
  for (int32_t i = 0; i < kNumParams; ++i) {
    const ParamInfo& info = kTable[i];
    float previous = -std::numeric_limits<float>::infinity();
    for (int32_t s = info.minStep; s <= info.maxStep; ++s) {
      const float v = portValue(i, s);
      ASSERT_EQ(stepFromPort(i, v), s) << info.key << " step " << s << " value " << v;
      ASSERT_GT(v, previous) << info.key << " step " << s;
      previous = v;
    }
  }
}

TEST(Lv2Ports, ValuesBetweenStepsGoToTheNearest) {
  for (int32_t i = 0; i < kNumParams; ++i) {
    const ParamInfo& info = kTable[i];
    const bool logarithmic = info.display == Display::LowCutHz ||
                             info.display == Display::HighCutHz;
    for (int32_t s = info.minStep; s < info.maxStep; ++s) {
      const double a = portValue(i, s), b = portValue(i, s + 1);
      // A little to either side of the middle, which for the cuts is the geometric one.
      const double middle = logarithmic ? std::sqrt(a * b) : (a + b) / 2;
      const double margin = (b - a) * 0.01;
      ASSERT_EQ(stepFromPort(i, static_cast<float>(middle - margin)), s)
          << info.key << " step " << s;
      ASSERT_EQ(stepFromPort(i, static_cast<float>(middle + margin)), s + 1)
          << info.key << " step " << s;
    }
  }
}

struct OutsideCase {
  int32_t index;
  float value;
  int32_t step;
};

TEST(Lv2Ports, ValuesOutsideTheRangeAndNonNumbersAreHeld) {
  const float inf = std::numeric_limits<float>::infinity(),
              nan = std::numeric_limits<float>::quiet_NaN();
  const OutsideCase cases[] = {
      {kDelayL, 0.0f, 1},         {kDelayL, 1.0e9f, 40000}, {kDelayL, inf, 40000},
      {kDelayR, -inf, 1},         {kDelayL, nan, 5000},     {kFeedbkL, -3.0f, 0},
      {kFeedbkL, 250.0f, 100},    {kFeedbkL, nan, 40},      {kLowFreq, 0.0f, 0},
      {kLowFreq, -5.0f, 0},       {kLowFreq, 19.0f, 0},     {kLowFreq, 20.0f, 1},
      {kLowFreq, 1.0e6f, 301},    {kLowFreq, nan, 0},       {kHighFreq, 0.0f, 1},
      {kHighFreq, 30000.0f, 301}, {kHighFreq, inf, 301},    {kHighFreq, 20000.0f, 300},
      {kOutput, -1.0e9f, -361},   {kOutput, -36.06f, -361}, {kOutput, 100.0f, 60},
      {kUseTempo, 7.0f, 2},       {kTempo, 0.0f, 50},       {kFactorL, 19.6f, 19},
      {kLowQ, 0.0f, 30},          {kMuteInpt, nan, 0},      {kLink, 0.4f, 0},
      {kLink, 0.6f, 1},
  };
  for (const OutsideCase& c : cases)
    EXPECT_EQ(stepFromPort(c.index, c.value), c.step)
        << kTable[c.index].key << " value " << c.value;
}

TEST(Lv2Ports, OffAndSilenceAreTheNextPointsOfTheirScales) {
  EXPECT_NEAR(portValue(kLowFreq, 0), 19.5447f, 0.001f);
  EXPECT_EQ(portValue(kLowFreq, 1), 20.0f);
  EXPECT_NEAR(portValue(kHighFreq, 301), 20465.9f, 0.1f);
  EXPECT_NEAR(portValue(kHighFreq, 300), 20000.0f, 0.01f);
  EXPECT_EQ(portValue(kOutput, -361), -36.1f);
  EXPECT_EQ(portValue(kDelayL, 5000), 500.0f);
  EXPECT_EQ(portValue(kLowQ, 30), 0.3f);
  EXPECT_EQ(portValue(kTempo, 9999), 999.9f);
}

TEST(Lv2Ports, SymbolsAreTheKeysInLowerCase) {
  char text[16];
  portSymbol(kDelayL, text);
  EXPECT_STREQ(text, "delayl");
  portSymbol(kMuteInpt, text);
  EXPECT_STREQ(text, "muteinpt");
}

TEST(Lv2Ports, PeakOutputsInDecibelsWithinTheirRange) {
  EXPECT_EQ(levelDb(-9999), kPeakFloorDb);  // silence
  EXPECT_EQ(levelDb(-1000000), kPeakFloorDb);
  EXPECT_EQ(levelDb(std::numeric_limits<double>::quiet_NaN()), kPeakFloorDb);
  EXPECT_EQ(levelDb(0), 0.0f);
  EXPECT_EQ(levelDb(-60), -6.0f);
  EXPECT_EQ(levelDb(306), 30.6f);  // the loudest a full-scale input comes out
  EXPECT_EQ(levelDb(1.0e9), kPeakCeilingDb);
}

}  // namespace
