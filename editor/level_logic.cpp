#include "level_logic.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int32_t peakToLevel(float peak) {
  if (!(peak > 0.0f)) return kSilenceLevel;
  double level = std::trunc(200.0 * std::log10(static_cast<double>(peak)));
  if (level > 32767.0) return 32767;  // an infinite peak
  if (level < kSilenceLevel) return kSilenceLevel;
  return static_cast<int32_t>(level);
}

void formatPeakValue(int32_t level, char* text, size_t size) {
  if (level < -999)
    std::snprintf(text, size, "-Inf");
  else if (level >= kWholeDecibelLevel)
    std::snprintf(text, size, "%.0f", level * 0.1);
  else
    std::snprintf(text, size, "%.1f", level * 0.1);
}

int peakTextBlanks(int widthA, int widthB) {
  int n = (47 - widthA - widthB) / 3;
  return n < 1 ? 1 : n;
}

void composePeakText(const char* a, int blanks, const char* b, char* text, size_t size) {
  if (size == 0) return;
  size_t used = 0;
  auto put = [&](char c) {
    if (used + 1 < size) text[used++] = c;
  };
  for (const char* p = a; *p; ++p) put(*p);
  for (int i = 0; i < blanks; ++i) put(' ');
  for (const char* p = b; *p; ++p) put(*p);
  text[used] = 0;
}

int clipLampImage(int32_t hold) {
  if (hold <= 0) return 0;
  return hold == 1 ? 1 : 2;
}

ClipLampTick clipLampTick(int32_t hold, int32_t shown) {
  ClipLampTick tick = {false, clipLampImage(hold), shown, hold};
  if (hold != shown) {
    tick.changeImage = true;
    tick.shown = hold;
  }
  if (hold > 1) tick.hold = hold - 1;
  return tick;
}
