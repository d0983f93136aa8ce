#include "vst3_api.h"

namespace vst3 {

void copyUtf16(const char* text, int16_t* out, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (; text && text[n] && n + 1 < capacity; ++n) out[n] = static_cast<unsigned char>(text[n]);
  out[n] = 0;
}

void copyAscii(const int16_t* text, char* out, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (; text && text[n] && n + 1 < capacity; ++n) {
    const uint16_t unit = static_cast<uint16_t>(text[n]);
    out[n] = unit < 128 ? static_cast<char>(unit) : '?';
  }
  out[n] = 0;
}

void copyChars(const char* text, char* out, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (; text && text[n] && n + 1 < capacity; ++n) out[n] = text[n];
  out[n] = 0;
}

}  // namespace vst3
