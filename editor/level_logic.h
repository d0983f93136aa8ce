// The arithmetic of the level display: peaks to levels in tenths of a decibel, the peak-level
// text and the clip lamp states. Window thread; the text widths come from the caller.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kSilenceLevel = -9999;

// The pace of the level display: the editor's timer ticks every kEditorTickMs and feeds the
// meters, whose bars fall by kMeterDecay level units (2 dB) a tick. The LV2 plug-in's peak
// outputs take the same ballistics over time.
constexpr int kEditorTickMs = 75;
constexpr int32_t kMeterDecay = 20;

// 200 * log10(peak) truncated towards zero; silence (and anything that is no positive peak,
// NaN included) gives kSilenceLevel.
int32_t peakToLevel(float peak);

// From +100.0 dB on (a runaway output; the maxima are not clamped and reach 3276.7 for an
// infinite sample) the peak text shows whole decibels, so two values always fit its box.
constexpr int32_t kWholeDecibelLevel = 1000;

// One side of the peak text: "-Inf" below -999, "%.0f" of the level in decibels from
// kWholeDecibelLevel on, else "%.1f".
void formatPeakValue(int32_t level, char* text, size_t size);

// Blanks between the two sides: (47 - both widths) / 3, at least 1.
int peakTextBlanks(int widthA, int widthB);

// a, `blanks` blanks, b.
void composePeakText(const char* a, int blanks, const char* b, char* text, size_t size);

// Lamp image for a clip hold: 0 off, 1 dim red, 2 bright red.
int clipLampImage(int32_t hold);

// One tick of one lamp. The lamp's image changes only when the hold differs from what it shows;
// a hold above 1 counts down, so a lamp is bright for five ticks after a clip, then dim.
struct ClipLampTick {
  bool changeImage;
  int image;
  int32_t shown;
  int32_t hold;
};
ClipLampTick clipLampTick(int32_t hold, int32_t shown);
