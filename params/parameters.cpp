#include "parameters.h"

#include <cmath>
#include <cstring>

namespace params {

// clang-format off
const ParamInfo kTable[kNumParams] = {
  // key         min    max      K        C      A     N     label  display        default step and value
  {"DelayL",     1, kLongestDelayStep,  39999.0,    1.5,   -1, 39999,  "ms",  Display::Tenths,      5000, 0.12497812509536743f},
  {"FactorL",    0,     19,     19.0,    0.5,    0,    19,  "",    Display::Factor,        12, 0.6315789222717285f},
  {"FeedbkL",    0,    100,    100.0,    0.5,    0,   100,  "%",   Display::Integer,       40, 0.4f},
  {"XfeedL",     0,    100,    100.0,    0.5,    0,   100,  "%",   Display::Integer,       10, 0.1f},
  {"MixL",       0,    100,    100.0,    0.5,    0,   100,  "%",   Display::Integer,       30, 0.3f},
  {"DelayR",     1, kLongestDelayStep,  39999.0,    1.5,   -1, 39999,  "ms",  Display::Tenths,      5000, 0.12497812509536743f},
  {"FactorR",    0,     19,     19.0,    0.5,    0,    19,  "",    Display::Factor,        12, 0.6315789222717285f},
  {"FeedbkR",    0,    100,    100.0,    0.5,    0,   100,  "%",   Display::Integer,       40, 0.4f},
  {"XfeedR",     0,    100,    100.0,    0.5,    0,   100,  "%",   Display::Integer,       10, 0.1f},
  {"MixR",       0,    100,    100.0,    0.5,    0,   100,  "%",   Display::Integer,       30, 0.3f},
  {"DiffTime",   1,    100,     99.0,    1.5,   -1,    99,  "",    Display::Integer,       40, 0.39393940567970276f},
  {"DiffAmnt",   0,    100,    100.0,    0.5,    0,   100,  "",    Display::Integer,        0, 0.0f},
  {"LowFreq", kLowCutOffStep, 301,    301.0,    0.5,    0,   301,  "Hz",  Display::LowCutHz,       0, 0.0f},
  {"LowQ",      30,    130,    100.0,   30.5,  -30,   100,  "",    Display::Hundredths,   100, 0.7f},
  {"HighFreq",   1, kHighCutOffStep, 300.0, 1.5,   -1,   300,  "Hz",  Display::HighCutHz, kHighCutOffStep, 1.0f},
  {"HighQ",     30,    130,    100.0,   30.5,  -30,   100,  "",    Display::Hundredths,   100, 0.7f},
  {"Output", kOutputSilentStep, 60,    421.0, -360.5,  361,   421,  "dB",  Display::Decibels,       0, 0.8574821949005127f},
  {"UseTempo",   0,      2,      2.0,    0.5,    0,     2,  "",    Display::OnOff,   stepOf(TempoMode::Host), 1.0f},
  {"Tempo",     50,   9999,   9949.0,   50.5,  -50,  9949,  "bpm", Display::Tenths,      1200, 0.11558950692415237f},
  {"Link",       0,      1,      1.0,    0.5,    0,     1,  "",    Display::OnOff,          1, 1.0f},
  {"MuteInpt",   0,      1,      1.0,    0.5,    0,     1,  "",    Display::OnOff,          0, 0.0f},
};

const TempoFactor tempoFactors[kNumTempoFactors] = {
  {1, 32}, {1, 24}, {1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2},
  {2, 3},  {3, 4},  {1, 1},  {3, 2},  {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {8, 1},
};
// clang-format on

float sanitizeValue(float value) {
  if (!(value >= 0.0f)) return 0.0f;  // also catches NaN
  if (value > 1.0f) return 1.0f;
  return value;
}

int32_t valueToStep(int32_t index, float value) {
  if (!isValidIndex(index)) return 0;
  const ParamInfo& p = kTable[index];
  double step = std::floor(static_cast<double>(sanitizeValue(value)) * p.K + p.C);
  return clampStep(index, static_cast<int32_t>(step));
}

float stepToValue(int32_t index, int32_t step) {
  if (!isValidIndex(index)) return 0.0f;
  const ParamInfo& p = kTable[index];
  const float m = static_cast<float>(1.0 / p.N);
  // The product of a small integer and a float is exact in double; one rounding to float.
  return static_cast<float>(static_cast<double>(step + p.A) * static_cast<double>(m));
}

int32_t clampStep(int32_t index, int32_t step) {
  if (!isValidIndex(index)) return step;
  const ParamInfo& p = kTable[index];
  if (step < p.minStep) return p.minStep;
  if (step > p.maxStep) return p.maxStep;
  return step;
}

float defaultValue(int32_t index) { return kTable[index].defaultValue; }
int32_t defaultStep(int32_t index) { return kTable[index].defaultStep; }

int32_t sliderDefaultStep(int32_t index) {
  return index == kXfeedL || index == kXfeedR ? kXfeedSliderDefaultStep : defaultStep(index);
}

double beatSteps(int32_t tempoStep) { return 60.0 / (tempoStep * 0.1) * 10000.0; }

double factorRatio(int32_t row) {
  const TempoFactor& f = tempoFactors[clampStep(kFactorL, row)];
  return static_cast<double>(f.numerator) / static_cast<double>(f.denominator);
}

double tempoDelayStep(int32_t tempoStep, int32_t row) {
  return std::floor(beatSteps(tempoStep) * factorRatio(row) + 0.5);
}

double unitSteps(int32_t index) {
  if (!isValidIndex(index)) return 1.0;
  switch (kTable[index].display) {
    case Display::Tenths:
    case Display::Decibels: return 10.0;
    case Display::Hundredths: return 100.0;
    default: return 1.0;
  }
}

double unitValue(int32_t index, int32_t step) { return step / unitSteps(index); }

int32_t stepOfUnitValue(int32_t index, double value) {
  if (!isValidIndex(index)) return 0;
  const ParamInfo& info = kTable[index];
  if (std::isnan(value)) return info.defaultStep;
  const double steps = std::floor(value * unitSteps(index) + 0.5);
  if (steps < info.minStep) return info.minStep;
  if (steps > info.maxStep) return info.maxStep;
  return static_cast<int32_t>(steps);
}

int32_t saturate32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t saturate32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t lowCutHz(int32_t step) {
  return static_cast<int32_t>(std::floor(20.0 * std::pow(10.0, (step - 1) * 0.01) + 0.5));
}

int32_t highCutHz(int32_t step) {
  return static_cast<int32_t>(std::floor(20.0 * std::pow(10.0, step * 0.01) + 0.5));
}

}  // namespace params

DelayProgram::DelayProgram() {
  for (int i = 0; i < params::kNumParams; ++i) values[i] = params::defaultValue(i);
  std::strcpy(name, "[1] Full Reset");
}
