// The parameter table that the host glue, the engine, the editor and the preset files all read:
// keys, step ranges, the exact conversions between normalized values and steps, and how each is
// shown (its texts are param_texts.h's).
#pragma once

#include <cstddef>
#include <cstdint>

namespace params {

constexpr int kNumParams = 21;

enum Index : int32_t {
  kDelayL = 0,
  kFactorL,
  kFeedbkL,
  kXfeedL,
  kMixL,
  kDelayR,
  kFactorR,
  kFeedbkR,
  kXfeedR,
  kMixR,
  kDiffTime,
  kDiffAmnt,
  kLowFreq,
  kLowQ,
  kHighFreq,
  kHighQ,
  kOutput,
  kUseTempo,
  kTempo,
  kLink,
  kMuteInpt,
};

// The steps of UseTempo.
enum class TempoMode : int32_t { Off = 0, Manual = 1, Host = 2 };
constexpr int32_t stepOf(TempoMode mode) { return static_cast<int32_t>(mode); }

// Steps with a meaning of their own: the ends of the cuts' ranges switch them off, and the
// output's lowest step is silence ("-Inf.").
constexpr int32_t kLowCutOffStep = 0;
constexpr int32_t kHighCutOffStep = 301;
constexpr int32_t kOutputSilentStep = -361;
// The delays' longest step, 4 s: the engine's lines hold this much.
constexpr int32_t kLongestDelayStep = 40000;
// A double click on a cross-feed slider sets this, not the parameter's default (10).
constexpr int32_t kXfeedSliderDefaultStep = 40;

enum class Display {
  Tenths,      // "%d.%01d" of step / 10 and step % 10
  Factor,      // a tempoFactors row as "n/d", or "n" when d is 1
  Integer,     // "%d"
  LowCutHz,    // corner of the low-cut in whole hertz
  HighCutHz,   // corner of the high-cut in whole hertz
  Hundredths,  // "%d.%02d"
  Decibels,    // "%.1f" of step * 0.1
  OnOff,       // "On" / "Off"
};

struct ParamInfo {
  const char* key;
  int32_t minStep;
  int32_t maxStep;
  // value -> step: floor(value * K + C)
  double K;
  double C;
  // step -> value: (step + A) * M, M the float nearest 1/N
  int32_t A;
  int32_t N;
  const char* label;
  Display display;
  int32_t defaultStep;
  float defaultValue;  // the float of defaultStep, as hosts and preset files know it
};

extern const ParamInfo kTable[kNumParams];

struct TempoFactor {
  int32_t numerator;
  int32_t denominator;
};

constexpr int kNumTempoFactors = 20;
extern const TempoFactor tempoFactors[kNumTempoFactors];

inline bool isValidIndex(int32_t index) { return index >= 0 && index < kNumParams; }

// Host values outside 0..1, and NaN, are held to the nearest end (NaN to 0) so that no step
// outside the table's range can come from the host.
float sanitizeValue(float value);
int32_t valueToStep(int32_t index, float value);
float stepToValue(int32_t index, int32_t step);
int32_t clampStep(int32_t index, int32_t step);
float defaultValue(int32_t index);
int32_t defaultStep(int32_t index);
// The step a double click on a parameter's slider sets.
int32_t sliderDefaultStep(int32_t index);

// The value in the units the editor shows, as the formats that take values in units give them
// to their hosts (LV2 ports, CLAP and VST 3 plain values): ms, %, Q, dB, BPM; a choice and a cut
// as its step. unitSteps is the steps in one unit: 10 for the delays, the output and the tempo,
// 100 for the Qs, else 1.
double unitSteps(int32_t index);
double unitValue(int32_t index, int32_t step);
// A value in those units to the nearest step, held to the range; NaN gives the default step.
int32_t stepOfUnitValue(int32_t index, double value);

// Results of the step arithmetic held to 32 bits (NaN to 0): no value beyond them reaches a cast.
int32_t saturate32(int64_t value);
int32_t saturate32(double value);

// Corner frequencies of the two filter parameters, whole hertz.
int32_t lowCutHz(int32_t step);
int32_t highCutHz(int32_t step);

// The tempo rule. A beat in delay steps for a Tempo step; a tempoFactors row as the ratio n / d
// (rows out of range are clamped); the delay step a manual tempo and a factor give,
// floor(beat * (n / d) + 0.5), before any range is applied.
double beatSteps(int32_t tempoStep);
double factorRatio(int32_t row);
double tempoDelayStep(int32_t tempoStep, int32_t row);

}  // namespace params

// The one program record.
struct DelayProgram {
  DelayProgram();
  float values[params::kNumParams];
  char name[24];
};
