// The parameters' texts: what the editor shows for every step, the readers of typed values, the
// texts and readers of the formats that show their own (every step's text reads back as a step
// showing that text), and the labels LV2 hosts list.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "params/param_texts.h"

using namespace params;

namespace {

std::string editorText(int32_t index, int32_t step) {
  char text[32];
  formatEditorText(index, step, text, sizeof text);
  return text;
}

std::string hostText(int32_t index, int32_t step) {
  char text[64];
  formatHostText(index, step, text, sizeof text);
  return text;
}

}  // namespace

TEST(EditorTexts, OutputGain) {
  struct Case {
    int32_t step;
    const char* text;
  } cases[] = {{0, "0.0"},      {-5, "-0.5"},    {-360, "-36.0"}, {60, "6.0"},
               {-361, "-Inf."}, {-400, "-Inf."}, {-9, "-0.9"},    {15, "1.5"}};
  for (const Case& c : cases) {
    char text[32];
    formatOutputGain(text, c.step, -361);
    EXPECT_STREQ(text, c.text) << c.step;
  }
}

// clang-format off
TEST(TypedText, FixedPoint) {
  struct Case {
    const char* text;
    int decimals;
    int32_t value;
  } cases[] = {
      {"12.34", 1, 123}, {"  -0.5", 1, -5}, {".5", 1, 5},     {"7.", 1, 70},     {"7", 1, 70},
      {"abc", 1, 0},     {"-Inf.", 1, 0},   {"250.0", 1, 2500}, {"-7.25", 1, -72}, {"-40", 1, -400},
      {"1000", 0, 1000}, {"1000.9", 0, 1000}, {"\t12", 2, 1200}, {"+5", 1, 0},   {"3.1x", 2, 310},
      // Far beyond 32 bits: saturates instead of wrapping.
      {"99999999999999999999", 1, std::numeric_limits<int32_t>::max()},
      {"-99999999999999999999", 0, std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(parseFixedPoint(c.text, c.decimals), c.value) << c.text;
}
// clang-format on

TEST(EditorTexts, EveryKindOfParameter) {
  struct Case {
    int32_t index, step;
    const char* text;
  } cases[] = {
      {kDelayL, 5000, "500.0"},  {kDelayR, 1, "0.1"},     {kTempo, 9999, "999.9"},
      {kFactorL, 12, "1"},       {kFactorR, 11, "3/4"},   {kFactorL, 0, "1/32"},
      {kFeedbkL, 40, "40"},      {kDiffAmnt, 0, "0"},     {kLowFreq, 0, "OFF"},
      {kLowFreq, 1, "20"},       {kLowFreq, 171, "1002"}, {kHighFreq, 301, "OFF"},
      {kHighFreq, 300, "20000"}, {kLowQ, 71, "0.71"},     {kHighQ, 130, "1.30"},
      {kOutput, -361, "-Inf."},  {kOutput, -72, "-7.2"},  {kOutput, 60, "6.0"},
      {kUseTempo, 0, "Off"},     {kUseTempo, 1, "Man"},   {kUseTempo, 2, "Host"},
      {kLink, 0, "Off"},         {kLink, 1, "On"},        {kMuteInpt, 0, "Mix"},
      {kMuteInpt, 1, "Delay"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(editorText(c.index, c.step), c.text) << kTable[c.index].key << " " << c.step;
}

// clang-format off
TEST(TypedText, UnsignedNumbersAsDialogItemsRead) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"42", 42}, {"  7x", 7}, {"", 0}, {"abc", 0}, {"-5", 4294967291u}, {"+5", 5}, {"- 5", 0},
               {"4294967295", 4294967295u}, {"4294967296", 0}, {"99999999999999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(readUnsignedDecimal(c.text), c.value) << c.text;
}
// clang-format on

// Hosts show a parameter's text and hand texts back: each reads back as a step with that text,
// and as the step itself wherever no other step shares its text (only whole hertz are shared).
TEST(HostTexts, EveryStepsTextReadsBack) {
  for (int32_t index = 0; index < kNumParams; ++index) {
    const ParamInfo& info = kTable[index];
    const bool wholeHertz = info.display == Display::LowCutHz || info.display == Display::HighCutHz;
    for (int32_t s = info.minStep; s <= info.maxStep; ++s) {
      const std::string text = hostText(index, s);
      int32_t back = -99999;
      ASSERT_TRUE(readHostText(index, text.c_str(), back)) << info.key << " '" << text << "'";
      ASSERT_EQ(hostText(index, back), text) << info.key << " step " << s;
      if (!wholeHertz) {
        ASSERT_EQ(back, s) << info.key << " '" << text << "'";
      }
    }
  }
}

TEST(HostTexts, UnitsNamesAndNumbers) {
  struct Shown {
    int32_t index, step;
    const char* text;
  } shown[] = {{kDelayL, 2500, "250.0 ms"}, {kFeedbkR, 60, "60 %"},      {kLowFreq, 171, "1002 Hz"},
               {kLowFreq, 0, "OFF"},        {kLowQ, 100, "1.00"},        {kOutput, -75, "-7.5 dB"},
               {kOutput, -361, "-Inf."},    {kTempo, 1200, "120.0 BPM"}, {kFactorL, 7, "1/4"},
               {kDiffTime, 40, "40"},       {kUseTempo, 1, "Man"},       {kMuteInpt, 1, "Delay"}};
  for (const Shown& c : shown) EXPECT_EQ(hostText(c.index, c.step), c.text) << kTable[c.index].key;

  struct Read {
    int32_t index;
    const char* text;
    bool read;
    int32_t step;
  } read[] = {
      {kLowFreq, "off", true, 0},     {kHighFreq, " Off ", true, 301},
      {kOutput, "-inf", true, -361},  {kFactorL, "1/1", true, 12},
      {kFactorR, "2", true, 14},      {kFactorL, "0.25", false, 0},
      {kUseTempo, "HOST", true, 2},   {kUseTempo, "1", true, 1},
      {kLink, "on", true, 1},         {kMuteInpt, "delay", true, 1},
      {kDelayL, "250", true, 2500},   {kDelayL, "5000 ms", true, 40000},
      {kDelayR, "abc", false, 0},     {kFeedbkL, "", false, 0},
      {kFeedbkL, "250%", true, 100},  {kMixR, "-5 %", true, 0},
      {kLowQ, "0.71", true, 71},      {kHighQ, "1.234", true, 123},
      {kHighQ, "0.2", true, 30},      {kLowFreq, "1000 Hz", true, 171},
      {kHighFreq, "1000", true, 170}, {kTempo, "-3", true, 50},
  };
  for (const Read& c : read) {
    int32_t step = -99999;
    EXPECT_EQ(readHostText(c.index, c.text, step), c.read)
        << kTable[c.index].key << " '" << c.text << "'";
    if (c.read) {
      EXPECT_EQ(step, c.step) << kTable[c.index].key << " '" << c.text << "'";
    }
  }
  int32_t step = 0;
  EXPECT_FALSE(readHostText(kNumParams, "1", step));
  EXPECT_FALSE(readHostText(kDelayL, nullptr, step));
}

// The factors' texts are the rows' fractions; their LV2 labels are all different, name the same
// rows and are no whole number that leads a fraction's label (hosts that sort labels as numbers
// merged "1" with "1/2").
TEST(Lv2Labels, FactorsEachHaveALabelOfTheirOwn) {
  const ParamTexts& factors = kTexts[kFactorL];
  ASSERT_EQ(factors.namedCount, kNumTempoFactors);
  std::set<std::string> labels;
  for (int k = 0; k < factors.namedCount; ++k) {
    const NamedStep& row = factors.named[k];
    char fraction[16];
    formatFactor(fraction, sizeof fraction, row.step);
    EXPECT_EQ(row.step, k);
    EXPECT_STREQ(row.text, fraction);
    EXPECT_TRUE(labels.insert(row.label).second) << row.label;
    int32_t back = -1;
    ASSERT_TRUE(readHostText(kFactorR, row.label, back));
    EXPECT_EQ(back, row.step) << row.label;
  }
  for (const std::string& label : labels)
    for (const std::string& other : labels)
      EXPECT_FALSE(label.find('/') == std::string::npos && other.rfind(label + "/", 0) == 0)
          << label << " leads " << other;
  EXPECT_STREQ(stepText(kFactorL, 12), "1");
}
