// The preset data line: the 21 parameter steps in index order, as preset files store them,
// "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0" for the defaults.
#pragma once

#include <cstdint>
#include <string>

#include "params/parameters.h"

namespace presets {

std::string formatDataLine(const int32_t steps[params::kNumParams]);

// Reads the line's numbers in index order, each held to its parameter's step range, into
// steps; a parameter whose number cannot be read keeps its step. Returns how many were read:
// reading stops at the first text that does not fit the format.
int readDataLine(const char* text, int32_t steps[params::kNumParams]);

}  // namespace presets
