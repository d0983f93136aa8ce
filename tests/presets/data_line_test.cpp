#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "params/parameters.h"
#include "presets/data_line.h"

namespace {

using params::kNumParams;

void defaultSteps(int32_t steps[kNumParams]) {
  for (int i = 0; i < kNumParams; ++i) steps[i] = params::kTable[i].defaultStep;
}

TEST(DataLine, TheDefaultsGiveTheDocumentedLine) {
  int32_t steps[kNumParams];
  defaultSteps(steps);
  EXPECT_EQ(presets::formatDataLine(steps),
            "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0");
}

struct LineCase {
  const char* name;
  const char* text;
  int count;
  std::vector<std::pair<int, int32_t>> steps;  // index and step expected after reading
};

// clang-format off
TEST(DataLine, ReadsClampsAndStopsWhereTheFormatEnds) {
  const LineCase cases[] = {
      {"with the group spaces", "1,2,3,4,5, 6,7,8,9,10, 11,12,13,44,15,46,17, 0,51,1,0", 21,
       {{0, 1}, {5, 6}, {13, 44}, {18, 51}, {20, 0}}},
      {"without the group spaces", "1,2,3,4,5,6,7,8,9,10,11,12,13,44,15,46,17,0,51,1,0", 21,
       {{0, 1}, {5, 6}, {13, 44}, {18, 51}, {20, 0}}},
      {"with runs of white space before numbers", " 7,\t8, \r\n9,1,2,   3", 6,
       {{0, 7}, {1, 8}, {2, 9}, {5, 3}, {6, 12}}},
      {"out of range numbers are clamped", "50000,-5,101,0,0, 0,99,0,0,0, 0,0,0,0,0,0,-999, 7,1,5,-1",
       21, {{0, 40000}, {1, 0}, {2, 100}, {5, 1}, {6, 19}, {10, 1}, {13, 30}, {16, -361},
            {17, 2}, {18, 50}, {19, 1}, {20, 0}}},
      {"numbers beyond 32 bits are clamped", "99999999999999999999,-99999999999999999999", 2,
       {{0, 40000}, {1, 0}}},
      {"fewer numbers leave the rest", "2500,3", 2, {{0, 2500}, {1, 3}, {2, 40}, {20, 0}}},
      {"a space before a comma ends the line", "2500 ,3", 1, {{0, 2500}, {1, 12}}},
      {"a sign alone is no number", "100,-,5", 1, {{0, 100}, {1, 12}}},
      {"an explicit plus sign is read", "+100,+5", 2, {{0, 100}, {1, 5}}},
      {"garbage reads nothing", "\x01\xff garbage", 0, {{0, 5000}}},
      {"an empty line reads nothing", "", 0, {{0, 5000}}},
      {"text after the last number is ignored", "1,2,3,4,5,6,7,8,9,10,11,12,13,44,15,46,17,0,51,1,0,99,x",
       21, {{20, 0}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t steps[kNumParams];
    defaultSteps(steps);
    EXPECT_EQ(presets::readDataLine(c.text, steps), c.count);
    for (const auto& [index, step] : c.steps) EXPECT_EQ(steps[index], step) << "index " << index;
  }
}
// clang-format on

bool hasLongNumber(const std::string& line) {
  int digits = 0;
  for (char c : line) {
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits > 9) return true;
  }
  return false;
}

// The standard library's scanning with the documented format is the reference, for lines
// whose numbers stay well inside 32 bits.
TEST(DataLine, AgreesWithScanningByTheDocumentedFormat) {
  const char* pieces[] = {"1", "-3", "40000", "12", ",", ", ", " ", "x", "7", "+2", ",,", "\t"};
  std::mt19937 random(4);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string line;
    int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) line += pieces[random() % 12];
    if (hasLongNumber(line)) continue;
    int raw[kNumParams];
    int count = std::sscanf(line.c_str(),
                            "%d,%d,%d,%d,%d, %d,%d,%d,%d,%d, %d,%d,%d,%d,%d,%d,%d, %d,%d,%d,%d",
                            &raw[0], &raw[1], &raw[2], &raw[3], &raw[4], &raw[5], &raw[6], &raw[7],
                            &raw[8], &raw[9], &raw[10], &raw[11], &raw[12], &raw[13], &raw[14],
                            &raw[15], &raw[16], &raw[17], &raw[18], &raw[19], &raw[20]);
    if (count < 0) count = 0;
    int32_t steps[kNumParams];
    defaultSteps(steps);
    ASSERT_EQ(presets::readDataLine(line.c_str(), steps), count) << line;
    for (int i = 0; i < count; ++i) ASSERT_EQ(steps[i], params::clampStep(i, raw[i])) << line;
  }
}

TEST(DataLine, ALineOf4095CharactersIsReadWithoutHarm) {
  std::string line = "3000,1";
  while (line.size() < 4095) line += "0";
  int32_t steps[kNumParams];
  defaultSteps(steps);
  EXPECT_EQ(presets::readDataLine(line.c_str(), steps), 2);
  EXPECT_EQ(steps[0], 3000);
  EXPECT_EQ(steps[1], 19);
  EXPECT_EQ(presets::readDataLine(nullptr, steps), 0);
}

}  // namespace
