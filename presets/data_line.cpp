#include "data_line.h"

#include <cstdio>

namespace presets {

namespace {

// A space follows the commas that end the left channel, the right channel and the shared group.
bool startsGroup(int index) {
  return index == params::kDelayR || index == params::kDiffTime || index == params::kUseTempo;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* skipSpace(const char* text) {
  while (isSpace(*text)) ++text;
  return text;
}

// "%d": optional white space and sign, then at least one digit. A number beyond the int32
// range is held to its end, which the clamp then brings into the parameter's range.
bool readNumber(const char*& text, int32_t& number) {
  const char* p = skipSpace(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= INT32_MAX) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  number = static_cast<int32_t>(value);
  text = p;
  return true;
}

}  // namespace

std::string formatDataLine(const int32_t steps[params::kNumParams], int count) {
  std::string line;
  char number[16];
  for (int i = 0; i < count && i < params::kNumParams; ++i) {
    if (i > 0) line += startsGroup(i) ? ", " : ",";
    std::snprintf(number, sizeof number, "%d", static_cast<int>(steps[i]));
    line += number;
  }
  return line;
}

int readDataLine(const char* text, int32_t steps[params::kNumParams]) {
  if (!text) return 0;
  for (int i = 0; i < params::kNumParams; ++i) {
    if (i > 0) {
      if (*text != ',') return i;
      ++text;
    }
    int32_t number;
    if (!readNumber(text, number)) return i;
    steps[i] = params::clampStep(i, number);
  }
  return params::kNumParams;
}

bool canonicalDataLine(const std::string& text, std::string& canonical) {
  int32_t steps[params::kNumParams];
  int count = 0;
  const char* field = text.c_str();
  for (;;) {
    int32_t number;
    if (!readNumber(field, number)) return false;
    field = skipSpace(field);
    if (*field != ',' && *field != '\0') return false;
    // Numbers past the 21st never reached a parameter: they are dropped.
    if (count < params::kNumParams) {
      steps[count] = params::clampStep(count, number);
      ++count;
    }
    if (*field == '\0') break;
    ++field;
  }
  canonical = formatDataLine(steps, count);
  return true;
}

}  // namespace presets
