// The parameters as the CLAP host sees them: the 21 of the table under their indices as ids,
// and the editor's Bypass after them. Values are in the units the editor shows (ms, %, Q, dB,
// BPM; a choice as its step), except the cuts, whose value is their step: the steps are spaced
// evenly in octaves and CLAP has no logarithmic hint, so a host's lane moves evenly through the
// octaves; their texts are in hertz. The texts are the editor's, with the unit after a number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clap_abi.h"
#include "params/parameters.h"

namespace clap_params {

constexpr clap::Id kBypassId = params::kNumParams;
constexpr uint32_t kCount = params::kNumParams + 1;

bool isValidId(clap::Id id);
// The choices (factors, tempo mode, Link, mute) and Bypass are stepped enumerations.
bool isChoice(clap::Id id);
void describe(clap::Id id, clap::ParamInfo& info);

// A step's plain value, and a plain value's step: a choice's value truncated, the others' to
// the nearest step; held to the range. False for NaN (a host's NaN changes nothing).
double valueOfStep(clap::Id id, int32_t step);
bool stepOfValue(clap::Id id, double value, int32_t& step);

bool valueToText(clap::Id id, double value, char* text, size_t capacity);
bool textToValue(clap::Id id, const char* text, double& value);

}  // namespace clap_params
