// The parameters as a VST 3 host sees them: by id (the table's index, then the bypass), each a
// normalized value with a step count, a plain value in the unit the editor shows, and the
// editor's texts both ways. Portable: no interface types beyond the parameter record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3_api.h"

namespace vst3 {

// The host's normalized value for a parameter's step, and back: a parameter's normalized
// value is the VST 2 plug-in's value of the same step, and any value (NaN, outside 0..1
// included) goes to a step of the range by the same rule.
int32_t stepOfNormalized(int32_t index, double value);
double normalizedOfStep(int32_t index, int32_t step);

// Plain values: ms for the delays, % for feedback, cross-feed and mix, Q, dB (the silent step
// -36.1), BPM, and the step itself for the cuts (whose text is their corner in Hz), the
// diffusion, the factors and the choices. Plain values between steps go to the nearest.
double plainOfStep(int32_t index, int32_t step);
int32_t stepOfPlain(int32_t index, double plain);

// The description a host lists; false for an index outside the parameters.
bool describeParameter(int32_t index, v3_param_info& info);

// The text of a normalized value by id (the editor's texts), and the value a typed text
// gives; false for an unknown id or, when parsing, a text that names no value.
bool textOfValue(v3_param_id id, double value, char* text, size_t size);
bool valueOfText(v3_param_id id, const char* text, double& value);

}  // namespace vst3
