// The data-line reader on any text: no crash, every step inside its range, the parameters not
// read left alone, and the steps read written out and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "params/parameters.h"
#include "presets/data_line.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // ends at a NUL, as on file
  int32_t steps[params::kNumParams];
  for (int i = 0; i < params::kNumParams; ++i) steps[i] = params::kTable[i].defaultStep;

  int count = presets::readDataLine(text.c_str(), steps);
  check(count >= 0 && count <= params::kNumParams);
  for (int i = 0; i < params::kNumParams; ++i) {
    check(steps[i] >= params::kTable[i].minStep && steps[i] <= params::kTable[i].maxStep);
    if (i >= count) check(steps[i] == params::kTable[i].defaultStep);
  }

  const std::string line = presets::formatDataLine(steps);
  int32_t again[params::kNumParams] = {};
  check(presets::readDataLine(line.c_str(), again) == params::kNumParams);
  for (int i = 0; i < params::kNumParams; ++i) check(again[i] == steps[i]);
  return 0;
}
