/*
 * Turns steps into text and typed text back into steps, driven by two tables with one row per
 * parameter: kTexts here for units and named steps, kTable for the display kind and range. The
 * writers that serve the editor and hosts look for a named step first and format a number
 * otherwise. readHostText mirrors this, trying the names before it falls back on the number
 * readers. Those readers return raw results that may lie outside the range; readHostText clamps
 * its own, while callers of readTypedValue must do it themselves.
 */
#include "param_texts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>

namespace params {

namespace {

// clang-format off
// The factor rows' texts, and their LV2 labels: a whole factor that leads a fraction's text
// ("1" of "1/2", "2" of "2/3", "3" of "3/4") is labelled "n/1".
const NamedStep kFactorNames[kNumTempoFactors] = {
  {0, "1/32", "1/32"}, {1, "1/24", "1/24"}, {2, "1/16", "1/16"}, {3, "1/12", "1/12"},
  {4, "1/8", "1/8"},   {5, "1/6", "1/6"},   {6, "1/5", "1/5"},   {7, "1/4", "1/4"},
  {8, "1/3", "1/3"},   {9, "1/2", "1/2"},   {10, "2/3", "2/3"},  {11, "3/4", "3/4"},
  {12, "1", "1/1"},    {13, "3/2", "3/2"},  {14, "2", "2/1"},    {15, "3", "3/1"},
  {16, "4", "4"},      {17, "5", "5"},      {18, "6", "6"},      {19, "8", "8"},
};
const NamedStep kDiffAmntNames[] = {{0, nullptr, "Off"}};
const NamedStep kLowFreqNames[] = {{kLowCutOffStep, "OFF", "Off"}};
const NamedStep kHighFreqNames[] = {{kHighCutOffStep, "OFF", "Off"}};
const NamedStep kOutputNames[] = {{kOutputSilentStep, "-Inf.", "-Inf"}};
// A switch needs a text for each step in its range: formatEditorText hands stepText's result for a
// switch straight to a string format, where null is not allowed.
const NamedStep kTempoModeNames[] = {{stepOf(TempoMode::Off), "Off", "Off"},
                                     {stepOf(TempoMode::Manual), "Man", "Man"},
                                     {stepOf(TempoMode::Host), "Host", "Host"}};
const NamedStep kLinkNames[] = {{0, "Off", nullptr}, {1, "On", nullptr}};
const NamedStep kMuteNames[] = {{0, "Mix", "Mix"}, {1, "Delay", "Delay"}};
// clang-format on

template <int N>
constexpr ParamTexts named(const char* unit, const NamedStep (&steps)[N]) {
  // N comes from the array itself, so adding a row needs no count to be updated. The arrays live
  // as long as the program, which keeps the stored pointer valid.
  return {unit, steps, N};
}
// The zero count keeps loops over the named steps from touching the null pointer.
constexpr ParamTexts plain(const char* unit) { return {unit, nullptr, 0}; }

}  // namespace

// clang-format off
const ParamTexts kTexts[kNumParams] = {
    plain("ms"),       named("", kFactorNames),   plain("%"),  plain("%"), plain("%"),
    plain("ms"),       named("", kFactorNames),   plain("%"),  plain("%"), plain("%"),
    plain(""),         named("", kDiffAmntNames), named("Hz", kLowFreqNames), plain(""),
    named("Hz", kHighFreqNames),                  plain(""),   named("dB", kOutputNames),
    named("", kTempoModeNames),                   plain("BPM"), named("", kLinkNames),
    named("", kMuteNames),
};
// clang-format on

const char* stepText(int32_t index, int32_t step) {
  if (!isValidIndex(index)) return nullptr;
  const ParamTexts& t = kTexts[index];
  // A match without a text returns null as well, so DiffAmnt 0 goes on to be printed as the number
  // 0.
  for (int k = 0; k < t.namedCount; ++k)
    if (t.named[k].step == step) return t.named[k].text;
  return nullptr;
}

// --- The VST 2 host's texts ----------------------------------------------------------------

void formatFactor(char* text, size_t size, int32_t row) {
  const TempoFactor& f = tempoFactors[clampStep(kFactorL, row)];
  if (f.denominator == 1)
    std::snprintf(text, size, "%d", f.numerator);
  else
    std::snprintf(text, size, "%d/%d", f.numerator, f.denominator);
}

// The destination needs room for maxChars + 1 bytes, since the terminator comes after the last
// copied character. Longer text is cut.
void copyText(const char* source, char* text, int maxChars) {
  size_t n = std::strlen(source);
  if (n > static_cast<size_t>(maxChars)) n = static_cast<size_t>(maxChars);
  std::memcpy(text, source, n);
  text[n] = 0;
}

// Goes by the display kind alone and ignores the named steps, so UseTempo 1 and 2 both read "On".
// An invalid index leaves the text untouched, where formatEditorText empties it.
void formatDisplay(int32_t index, int32_t step, char* text) {
  if (!isValidIndex(index)) return;
  char buffer[32];
  switch (kTable[index].display) {
    case Display::Tenths:
      std::snprintf(buffer, sizeof buffer, "%d.%01d", step / 10, step % 10);
      break;
    case Display::Factor: formatFactor(buffer, sizeof buffer, step); break;
    case Display::Integer: std::snprintf(buffer, sizeof buffer, "%d", step); break;
    case Display::LowCutHz: std::snprintf(buffer, sizeof buffer, "%d", lowCutHz(step)); break;
    case Display::HighCutHz: std::snprintf(buffer, sizeof buffer, "%d", highCutHz(step)); break;
    case Display::Hundredths:
      std::snprintf(buffer, sizeof buffer, "%d.%02d", step / 100, step % 100);
      break;
    case Display::Decibels: std::snprintf(buffer, sizeof buffer, "%.1f", step * 0.1); break;
    case Display::OnOff:
      std::snprintf(buffer, sizeof buffer, "%s", step != 0 ? "On" : "Off");
      break;
  }
  copyText(buffer, text, kTextMax);
}

// --- The editor's texts ----------------------------------------------------------------------

void formatOutputGain(char* text, int32_t step, int32_t floorStep) {
  if (step <= floorStep) {
    std::strcpy(text, "-Inf.");
    return;
  }
  // The sign is split off because -5 / 10 is 0 and would lose it: step -5 gives magnitude 5 and
  // "-0.5". Negating as unsigned is also defined for the lowest int32_t.
  uint32_t magnitude = step < 0 ? 0u - static_cast<uint32_t>(step) : static_cast<uint32_t>(step);
  // There is no size argument; the longest result is "-214748364.8", so the caller's buffer needs
  // at least 13 bytes.
  std::sprintf(text, "%s%u.%u", step < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

void formatEditorText(int32_t index, int32_t step, char* text, size_t size) {
  if (size == 0) return;
  text[0] = 0;
  if (!isValidIndex(index)) return;
  if (const char* name = stepText(index, step)) {
    std::snprintf(text, size, "%s", name);
    return;
  }
  switch (kTable[index].display) {
    case Display::Tenths:
      std::snprintf(text, size, "%.01f", static_cast<double>(static_cast<float>(step) * 0.1f));
      return;
    case Display::Factor: formatFactor(text, size, step); return;
    case Display::Integer: std::snprintf(text, size, "%d", step); return;
    case Display::LowCutHz: std::snprintf(text, size, "%d", lowCutHz(step)); return;
    case Display::HighCutHz: std::snprintf(text, size, "%d", highCutHz(step)); return;
    case Display::Hundredths:
      std::snprintf(text, size, "%.02f", static_cast<double>(static_cast<float>(step) * 0.01f));
      return;
    // The silent step was already answered by its name, so the floor matters here only for steps
    // below it.
    case Display::Decibels: {
      char gain[24];
      formatOutputGain(gain, step, kOutputSilentStep);
      std::snprintf(text, size, "%s", gain);
      return;
    }
    case Display::OnOff:  // every step of a switch is named; one outside the range is the last
      std::snprintf(text, size, "%s", stepText(index, clampStep(index, step)));
      return;
  }
}

// --- Readers of typed text -------------------------------------------------------------------

namespace {

bool isBlank(char c) { return std::iswspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int32_t parseFixedPoint(const char* text, int decimals) {
  // Far beyond every parameter's range, and small enough that one more digit cannot overflow.
  const int64_t kCap = int64_t(1) << 40;
  const char* p = text;
  while (*p && isBlank(*p)) ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  int64_t value = 0;
  // Digits beyond the cap are skipped but still consumed. The value is then already far above 32
  // bits, so the final saturation gives the same result.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value < kCap) value = value * 10 + (*p - '0');
  // Scaling comes before the fraction is added: "12.345" with two decimals goes from 12 to 1200,
  // then adds 34 for 1234.
  for (int i = 0; i < decimals; ++i)
    if (value < kCap) value *= 10;
  if (*p == '.' && decimals > 0) {
    ++p;
    int64_t fraction = 0;
    for (int i = 0; i < decimals; ++i) {
      int digit = 0;
      // The pointer moves only past digits, so the places after the last digit all read 0: "0.7"
      // with two decimals gives a fraction of 70.
      if (*p >= '0' && *p <= '9') digit = *p++ - '0';
      fraction = fraction * 10 + digit;
    }
    value += fraction;
  }
  return saturate32(negative ? -value : value);
}

uint32_t readUnsignedDecimal(const char* text) {
  const char* p = text;
  while (*p && isBlank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return 0;
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    // Checked after each digit, while the 64-bit value cannot yet have wrapped. 4294967296
    // therefore reads as 0, not as its low 32 bits.
    if (value > UINT32_MAX) return 0;
  }
  // "-5" becomes 4294967291.
  return negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Compares with the generated text, so only the exact spelling matches: "1/2" is row 9, while
// "2/4" or a trailing blank gives -1.
int32_t findFactorRow(const char* text) {
  char rowText[16];
  for (int32_t row = 0; row < kNumTempoFactors; ++row) {
    formatFactor(rowText, sizeof rowText, row);
    if (std::strcmp(text, rowText) == 0) return row;
  }
  return -1;
}

// Inverts highCutHz: 1002 Hz gives 169.98, rounded to 170. Frequencies under 20 Hz give negative
// steps, 10 Hz giving -30. Low steps can share a text: high-cut steps 2 and 3 both show 21, which
// reads back as 2.
int32_t filterStepForHz(int32_t hertz) {
  if (hertz <= 0) return 0;
  return saturate32(std::floor(100.0 * std::log10(hertz * 0.05) + 0.5));
}

// The result is 64 bits wide because an unsigned reading can reach 4294967295 and the low cut adds
// 1 to a step that may be saturated.
bool readTypedValue(int32_t index, const char* text, int64_t& wanted) {
  switch (index) {
    case kDelayL:
    case kDelayR:
    case kOutput:
    case kTempo: wanted = parseFixedPoint(text, 1); return true;
    case kFactorL:
    case kFactorR: wanted = findFactorRow(text); return wanted >= 0;
    case kFeedbkL:
    case kFeedbkR:
    case kXfeedL:
    case kXfeedR:
    case kMixL:
    case kMixR:
    case kDiffTime:
    case kDiffAmnt: wanted = readUnsignedDecimal(text); return true;
    case kLowFreq:
      // The low cut's curve starts one step later than the high cut's: 20 Hz is step 1, and 1002
      // Hz is 171 where the high cut has 170.
      wanted = static_cast<int64_t>(filterStepForHz(parseFixedPoint(text, 0))) + 1;
      return true;
    case kHighFreq: wanted = filterStepForHz(parseFixedPoint(text, 0)); return true;
    case kLowQ:
    case kHighQ: {
      float q = 0.0f;
      // The self-comparison rejects NaN, which the scan can accept as a number.
      if (std::sscanf(text, "%f", &q) != 1 || q != q) return false;
      wanted = saturate32(std::trunc(static_cast<double>(q) * 100.0));
      return true;
    }
    default:  // the switches have buttons, no value box
      return false;
  }
}

// --- Formats with texts of their own -------------------------------------------------------

void formatHostText(int32_t index, int32_t step, char* text, size_t size) {
  formatEditorText(index, step, text, size);
  // Named steps get no unit: LowFreq 171 reads "1002 Hz" but its off step just "OFF".
  if (!isValidIndex(index) || stepText(index, step) || kTexts[index].unit[0] == 0) return;
  const size_t used = std::strlen(text);
  if (used < size) std::snprintf(text + used, size - used, " %s", kTexts[index].unit);
}

namespace {

bool equalIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // The loop stops when either string ends; both must have ended, so "on" does not equal "one".
  return *a == *b;
}

}  // namespace

// The output step is written only when the result is true.
bool readHostText(int32_t index, const char* text, int32_t& step) {
  if (!isValidIndex(index) || !text) return false;
  char trimmed[64];
  while (*text && isBlank(*text)) ++text;
  copyText(text, trimmed, sizeof trimmed - 1);
  // Trailing blanks must go because names and factor texts are matched whole.
  for (size_t n = std::strlen(trimmed); n > 0 && isBlank(trimmed[n - 1]); --n) trimmed[n - 1] = 0;

  const ParamTexts& t = kTexts[index];
  // Names come before numbers, so a factor of "1" is row 12, the whole beat, and not step 1.
  for (int k = 0; k < t.namedCount; ++k) {
    const NamedStep& s = t.named[k];
    if ((s.text && equalIgnoringCase(trimmed, s.text)) ||
        (s.label && equalIgnoringCase(trimmed, s.label))) {
      step = s.step;
      return true;
    }
  }
  // Without this check a word that names nothing would be read as the number 0 and accepted.
  if (!std::strpbrk(trimmed, "0123456789")) return false;
  int64_t wanted = 0;
  const Display display = kTable[index].display;
  if (display == Display::Hundredths)
    wanted = parseFixedPoint(trimmed, 2);
  else if (display == Display::OnOff || display == Display::Integer)
    wanted = parseFixedPoint(trimmed, 0);
  else if (!readTypedValue(index, trimmed, wanted))
    return false;
  step = clampStep(index, saturate32(wanted));
  return true;
}

}  // namespace params
