// The LV2 plug-in's ports: their order, and how each parameter's steps appear as port values.
// The ranges, defaults, names and steps all come from the one parameter table, the labels of the
// named steps (scale points) from its texts; this table adds only what LV2 needs besides (units,
// kind of control, comments).
//
// Port values are in the units the editor shows. Mapping of a step s to its port value:
//   delays and Tempo: s / 10 (ms, BPM); Output: s / 10 dB, its silence step -361 as -36.1 dB;
//   Q: s / 100; percent, DiffTime, factors, UseTempo, Link, MuteInpt: s itself;
//   LowFreq: 20 Hz * 10^((s - 1) / 100), HighFreq: 20 Hz * 10^(s / 100), unrounded hertz, so
//   that the off steps (LowFreq 0, HighFreq 301) are the next points of the same logarithmic
//   scale just outside 20 Hz .. 20 kHz: 19.54 Hz and 20465.9 Hz.
// A port value goes to the nearest step (for the cuts on the logarithmic scale), held to the
// range; NaN gives the parameter's default step.
#pragma once

#include <cstdint>

#include "params/param_texts.h"
#include "params/parameters.h"

namespace lv2ports {

enum PortIndex : uint32_t {
  kInLeft = 0,
  kInRight,
  kOutLeft,
  kOutRight,
  kFirstControl,  // the 21 parameters follow in the table's order
  kPeakLeft = kFirstControl + params::kNumParams,
  kPeakRight,
  kClipLeft,
  kClipRight,
  kDelayLeftInUse,
  kDelayRightInUse,
  kTimePosition,  // atom sequence of time:Position, optional
  // Ports added after the first LV2 release, behind all of its ports, so that the sessions and
  // automation hosts saved with it keep their indices; the host's bypass first.
  kEnabled,       // lv2:enabled: 1 while processing, 0 bypassed (the editor's Bypass)
  kEditorIn,      // atom sequence from our editor: its state to keep, or a request for it
  kEditorOut,     // atom sequence to our editor: the state kept here
  kPeakHoldLeft,  // the meters' held peaks
  kPeakHoldRight,
  kNumPorts,
};

enum class ControlKind { Number, Logarithmic, Integer, Enumeration, Toggle };

struct ControlPort {
  ControlKind kind;
  const char* unit;  // an LV2 units: name, or null
  const char* comment;
};

extern const ControlPort kControls[params::kNumParams];

// The parameter's symbol: its key in lower case ("delayl"); text holds at least 9 characters.
void portSymbol(int32_t index, char* text);

float portValue(int32_t index, int32_t step);
int32_t stepFromPort(int32_t index, float value);

// The peak outputs' range. Silence reads the floor; a full-scale input comes out at +30.6 dBFS
// at most (the delay lines' ceiling, +24.1 dBFS, and the dry signal, at +6 dB), below the top.
constexpr float kPeakFloorDb = -90.0f;
constexpr float kPeakCeilingDb = 36.0f;
// A meter level (tenths of a decibel, as the editor's meters take them) in dB, held to the
// outputs' range.
float levelDb(double level);

}  // namespace lv2ports
