// Small geometry records shared by the interactive controls' arithmetic: plain numbers, no
// window types, so the layout of thumbs, ticks, captions and frames can be checked natively.
#pragma once

#include <cstdint>

struct PixelRect {
  int left;
  int top;
  int right;
  int bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// A one-pixel line from (x1, y1) towards (x2, y2), end point excluded.
struct PixelLine {
  int x1;
  int y1;
  int x2;
  int y2;
};

struct PixelPoint {
  int x;
  int y;
};

inline PixelRect insetRect(PixelRect r, int by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Mouse messages carry client coordinates as 16-bit halves of lParam.
inline int16_t signedLowWord(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
inline int16_t signedHighWord(uint32_t word) { return static_cast<int16_t>(word >> 16); }

// Wheel turns: whole notches of 120, at least one in the turn's direction.
inline int wheelNotches(int wheelDelta) {
  int n = wheelDelta / 120;
  if (n == 0) n = wheelDelta > 0 ? 1 : -1;
  return n;
}

// Wheel speed factor from the time since the previous wheel message: 500 / dt, dt at least 1,
// the factor at least 1. Fast turning moves further per notch.
inline int wheelSpeedFactor(int32_t millisecondsSincePrevious) {
  int32_t dt = millisecondsSincePrevious < 1 ? 1 : millisecondsSincePrevious;
  int32_t f = 500 / dt;
  return f < 1 ? 1 : f;
}
