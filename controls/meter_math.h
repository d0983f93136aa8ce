// The meter's arithmetic: lit rows for a level and the falling-bar ballistics with held peaks.
#pragma once

#include <cstdint>

constexpr int32_t kMeterSilence = -9999;
constexpr int32_t kMeterHoldUpdates = 30;  // updates a held peak stays before falling
constexpr int32_t kMeterHoldFall = 30;     // level units a held peak falls per update
// The falling bar and held peak stop here, far below every range, so that a meter left
// silent for months never wraps round to a full bar.
constexpr int32_t kMeterFloor = -1000000;

// Number of lit rows of a bar `litArea` rows high for `level` in [minimum, maximum]; not clamped.
int meterLitRows(int32_t level, int32_t minimum, int32_t maximum, int litArea);

// First lit row counted from the top of the lit area: litArea - rows, at least 0.
int meterLitTop(int32_t level, int32_t minimum, int32_t maximum, int litArea);

// One channel's falling bar, held peak and maximum since the last reset.
struct MeterChannel {
  int32_t level = kMeterSilence;
  int32_t hold = kMeterSilence;
  int32_t holdCount = 0;
  int32_t maximum = kMeterSilence;
};

// One update with ballistics: the bar falls by decay, jumps up to a higher level at once; the
// held peak waits, then falls; the maximum follows the incoming level. The editor's meter.
void meterBallisticsStep(MeterChannel& channel, int32_t incoming, int32_t decay);

// The same ballistics over a stretch of time measured in updates, a fraction of one or several:
// the falls and the held peak's wait scale with it. Whole updates give exactly what as many
// steps give; the LV2 plug-in's peak outputs take each run's length in updates, so that a host's
// meter reads what the editor's meter shows.
struct MeterTrace {
  double level = kMeterSilence;
  double hold = kMeterSilence;
  double holdLeft = 0.0;  // updates before the held peak starts to fall
  double maximum = kMeterSilence;
};
void meterBallisticsAdvance(MeterTrace& trace, double incoming, double decay, double updates);

// What a paint leaves on the bar: the first lit row and the held-peak line's first row, both
// counted from the top of the lit area (litArea: none shown).
struct MeterRows {
  int litTop;
  int peakTop;
};
MeterRows meterRows(const MeterChannel& channel, int32_t minimum, int32_t maximum, int litArea,
                    bool ballistics);

// The rows [first, end) of the lit area that differ between two paints (the peak line's second
// row may lie one beyond it, on the frame); first == end when none.
struct MeterRowBand {
  int first;
  int end;
};
MeterRowBand meterChangedRows(MeterRows shown, MeterRows wanted, int litArea);
