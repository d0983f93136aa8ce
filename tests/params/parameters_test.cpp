#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "params/param_texts.h"
#include "params/parameters.h"

using namespace params;

TEST(Parameters, EveryStepOfEveryRangeRoundTrips) {
  for (int32_t index = 0; index < kNumParams; ++index) {
    const ParamInfo& p = kTable[index];
    EXPECT_EQ(stepToValue(index, p.minStep), 0.0f) << p.key;
    EXPECT_EQ(stepToValue(index, p.maxStep), 1.0f) << p.key;
    EXPECT_EQ(valueToStep(index, 0.0f), p.minStep) << p.key;
    EXPECT_EQ(valueToStep(index, 1.0f), p.maxStep) << p.key;
    for (int32_t step = p.minStep; step <= p.maxStep; ++step) {
      float value = stepToValue(index, step);
      ASSERT_EQ(valueToStep(index, value), step) << p.key << " step " << step;
    }
  }
}

// clang-format off
TEST(Parameters, DefaultsAreTheFloatsOfTheirSteps) {
  const double expected[kNumParams] = {
      0.12497812509536743, 0.6315789222717285, 0.4f, 0.1f, 0.3f, 0.12497812509536743,
      0.6315789222717285,  0.4f, 0.1f, 0.3f, 0.39393940567970276, 0.0, 0.0, 0.699999988079071,
      1.0, 0.699999988079071, 0.8574821949005127, 1.0, 0.11558950692415237, 1.0, 0.0};
  const int32_t steps[kNumParams] = {5000, 12, 40, 10, 30, 5000, 12, 40, 10, 30, 40,
                                     0,    0,  100, 301, 100, 0, 2, 1200, 1, 0};
  for (int32_t i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(defaultValue(i), static_cast<float>(expected[i])) << kTable[i].key;
    EXPECT_EQ(valueToStep(i, defaultValue(i)), steps[i]) << kTable[i].key;
    EXPECT_EQ(kTable[i].defaultStep, steps[i]) << kTable[i].key;
  }
  // The long constants are the single-precision conversions of their steps.
  EXPECT_EQ(stepToValue(kDelayL, 5000), 0.12497812509536743f);
  EXPECT_EQ(stepToValue(kOutput, 0), 0.8574821949005127f);
  EXPECT_EQ(stepToValue(kTempo, 1200), 0.11558950692415237f);
}
// clang-format on

std::string display(int32_t index, int32_t step) {
  char text[kTextMax + 1];
  std::memset(text, 'x', sizeof text);
  formatDisplay(index, step, text);
  return text;
}

TEST(Parameters, DisplayTexts) {
  struct Case {
    int32_t index, step;
    const char* text;
  } cases[] = {
      {kDelayL, 1, "0.1"},      {kDelayL, 5000, "500.0"},  {kDelayL, 40000, "4000.0"},
      {kTempo, 1200, "120.0"},  {kTempo, 9999, "999.9"},   {kFactorL, 12, "1"},
      {kFactorL, 14, "2"},      {kFactorL, 10, "2/3"},     {kFactorL, 0, "1/32"},
      {kFactorR, 19, "8"},      {kFeedbkL, 40, "40"},      {kDiffTime, 100, "100"},
      {kDiffAmnt, 0, "0"},      {kLowFreq, 0, "20"},       {kLowFreq, 1, "20"},
      {kLowFreq, 301, "20000"}, {kHighFreq, 300, "20000"}, {kHighFreq, 301, "20466"},
      {kHighFreq, 170, "1002"}, {kLowQ, 100, "1.00"},      {kHighQ, 30, "0.30"},
      {kLowQ, 130, "1.30"},     {kOutput, 0, "0.0"},       {kOutput, -5, "-0.5"},
      {kOutput, 60, "6.0"},     {kOutput, -361, "-36.1"},  {kUseTempo, 0, "Off"},
      {kUseTempo, 1, "On"},     {kUseTempo, 2, "On"},      {kLink, 1, "On"},
      {kMuteInpt, 0, "Off"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(display(c.index, c.step), c.text) << kTable[c.index].key << " " << c.step;
}

TEST(Parameters, LabelsAndKeys) {
  const char* labels[kNumParams] = {"ms", "",   "%", "%",  "%", "ms", "", "%",   "%", "%", "",
                                    "",   "Hz", "",  "Hz", "",  "dB", "", "bpm", "",  ""};
  const char* keys[kNumParams] = {"DelayL",   "FactorL",  "FeedbkL",  "XfeedL", "MixL",
                                  "DelayR",   "FactorR",  "FeedbkR",  "XfeedR", "MixR",
                                  "DiffTime", "DiffAmnt", "LowFreq",  "LowQ",   "HighFreq",
                                  "HighQ",    "Output",   "UseTempo", "Tempo",  "Link",
                                  "MuteInpt"};
  for (int32_t i = 0; i < kNumParams; ++i) {
    EXPECT_STREQ(kTable[i].label, labels[i]);
    EXPECT_STREQ(kTable[i].key, keys[i]);
    EXPECT_LE(std::strlen(kTable[i].key), static_cast<size_t>(kTextMax));
  }
}

TEST(Parameters, ConversionCasesFromTheHost) {
  EXPECT_EQ(valueToStep(kDelayL, 0.0f), 1);
  EXPECT_EQ(valueToStep(kDelayL, 1.0f), 40000);
  EXPECT_EQ(valueToStep(kOutput, 0.0f), -361);
  EXPECT_EQ(valueToStep(kOutput, 1.0f), 60);
  EXPECT_EQ(valueToStep(kUseTempo, 0.75f), 2);
  EXPECT_EQ(valueToStep(kUseTempo, 0.74f), 1);
}

TEST(Parameters, HostValuesOutsideTheRangeAreHeldAtItsEnds) {
  const float outside[] = {-1.0f, -1e-9f, 1.0000001f, 2.0f, 1e30f, -INFINITY, INFINITY, NAN};
  for (int32_t i = 0; i < kNumParams; ++i) {
    for (float v : outside) {
      int32_t step = valueToStep(i, v);
      EXPECT_GE(step, kTable[i].minStep) << kTable[i].key << " " << v;
      EXPECT_LE(step, kTable[i].maxStep) << kTable[i].key << " " << v;
    }
    EXPECT_EQ(valueToStep(i, NAN), kTable[i].minStep);
    EXPECT_EQ(valueToStep(i, 5.0f), kTable[i].maxStep);
    EXPECT_EQ(valueToStep(i, -5.0f), kTable[i].minStep);
  }
}

TEST(Parameters, TempoFactorTable) {
  EXPECT_EQ(tempoFactors[0].numerator, 1);
  EXPECT_EQ(tempoFactors[0].denominator, 32);
  EXPECT_EQ(tempoFactors[12].numerator, 1);
  EXPECT_EQ(tempoFactors[12].denominator, 1);
  EXPECT_EQ(tempoFactors[19].numerator, 8);
  // Ascending: each row is a longer fraction of the beat than the one before.
  for (int r = 1; r < kNumTempoFactors; ++r)
    EXPECT_LT(tempoFactors[r - 1].numerator * tempoFactors[r].denominator,
              tempoFactors[r].numerator * tempoFactors[r - 1].denominator);
}
