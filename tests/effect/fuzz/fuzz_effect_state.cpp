// The saved-state reader on any bytes: no crash, nothing read past the end; a state it reads
// holds only steps inside their ranges, and written again it reads back the same and writes the
// same bytes. Each input is read as it is and once more with its size and check made right, so
// that the body's reader sees more than the check's refusals.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effect/effect_state.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

void readState(const std::vector<uint8_t>& bytes) {
  EffectState state;
  if (decodeState(bytes.data(), bytes.size(), state) != StateRead::Read) return;
  for (int i = 0; i < params::kNumParams; ++i) {
    check(params::clampStep(i, state.steps[i]) == state.steps[i]);
    if (state.setupsFilled) {
      check(params::clampStep(i, state.otherSetupSteps[i]) == state.otherSetupSteps[i]);
      check(params::clampStep(i, state.undoSteps[i]) == state.undoSteps[i]);
    }
  }
  const std::vector<uint8_t> again = encodeState(state);
  EffectState reread;
  check(decodeState(again.data(), again.size(), reread) == StateRead::Read);
  check(encodeState(reread) == again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copies of exactly `size` bytes, so that the sanitizer sees any read past them.
  std::vector<uint8_t> bytes(data, data + size);
  readState(bytes);
  if (size < kStateHeaderSize + 4) return 0;
  const uint32_t body = static_cast<uint32_t>(size - kStateHeaderSize - 4);
  for (int k = 0; k < 4; ++k) bytes[6 + k] = static_cast<uint8_t>(body >> (8 * k));
  const uint32_t crc = crc32(bytes.data(), size - 4);
  for (int k = 0; k < 4; ++k) bytes[size - 4 + k] = static_cast<uint8_t>(crc >> (8 * k));
  readState(bytes);
  return 0;
}
