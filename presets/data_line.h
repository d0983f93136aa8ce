// The preset data line: the 21 parameter steps in index order, as preset files store them,
// "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0" for the defaults.
#pragma once

#include <cstdint>
#include <string>

#include "params/parameters.h"

namespace presets {

// The first count steps (all 21 unless fewer are given) in the line's format.
std::string formatDataLine(const int32_t steps[params::kNumParams], int count = params::kNumParams);

// Reads the line's numbers in index order, each held to its parameter's step range, into
// steps; a parameter whose number cannot be read keeps its step. Returns how many were read:
// reading stops at the first text that does not fit the format.
int readDataLine(const char* text, int32_t steps[params::kNumParams]);

// A line from a file to import: true when every comma-separated field is a number (white space
// around it allowed), with canonical the first 21 of them held to their ranges and written as the
// store writes its own lines (a line of fewer numbers stays as short). False when a field is
// anything else or empty, which no setting can be made of.
bool canonicalDataLine(const std::string& text, std::string& canonical);

}  // namespace presets
