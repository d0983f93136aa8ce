// The floating-point control state a host expects to find unchanged after every call:
// the SSE control/status word (rounding, flush-to-zero, masks) and the x87 control word.
#pragma once

#include <cstdint>

struct FpState {
  uint32_t mxcsr;
  uint16_t x87;
  bool operator==(const FpState& o) const { return controlBits() == o.controlBits() && x87 == o.x87; }
  bool operator!=(const FpState& o) const { return !(*this == o); }
  // The sticky exception flags (bits 0..5) may be raised by any arithmetic; only the control
  // bits (masks, rounding, FTZ, DAZ) must come back as they were.
  uint32_t controlBits() const { return mxcsr & ~0x3Fu; }
};

inline FpState readFpState() {
  FpState s;
  __asm__ __volatile__("stmxcsr %0" : "=m"(s.mxcsr));
  __asm__ __volatile__("fnstcw %0" : "=m"(s.x87));
  return s;
}

inline void writeFpState(const FpState& s) {
  __asm__ __volatile__("ldmxcsr %0" : : "m"(s.mxcsr));
  __asm__ __volatile__("fldcw %0" : : "m"(s.x87));
}
