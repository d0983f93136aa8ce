#include "controls/meter_math.h"

#include <cmath>

int meterLitRows(int32_t level, int32_t minimum, int32_t maximum, int litArea) {
  // The product wraps in 32 bits as the meter has always computed it; the quotient is clamped
  // only so that converting it back to an integer stays defined.
  const int32_t span = int32_t(uint32_t(maximum) - uint32_t(minimum));
  if (span == 0) return 0;
  const int32_t product = int32_t((uint32_t(level) - uint32_t(minimum)) * uint32_t(litArea));
  const double rows = std::floor(double(product) / double(span) + 0.5);
  if (rows > INT32_MAX) return INT32_MAX;
  if (rows < -INT32_MAX) return -INT32_MAX;
  return int(rows);
}

int meterLitTop(int32_t level, int32_t minimum, int32_t maximum, int litArea) {
  const int64_t top = int64_t(litArea) - meterLitRows(level, minimum, maximum, litArea);
  if (top < 0) return 0;
  return top > litArea ? litArea : int(top);
}

namespace {
// A level fallen by `fall`, stopping at the floor (or where it already was below it) and, for a
// negative fall, at the largest level an update can carry.
double fallen(double value, double fall) {
  const double result = value - fall;
  if (result < kMeterFloor) return value < kMeterFloor ? value : kMeterFloor;
  return result > INT32_MAX ? INT32_MAX : result;
}
}  // namespace

void meterBallisticsAdvance(MeterTrace& trace, double incoming, double decay, double updates) {
  trace.level = fallen(trace.level, decay * updates);
  // The held peak waits out what is left of its time, then falls for the rest of the stretch.
  const double waited = trace.holdLeft < updates ? trace.holdLeft : updates;
  trace.holdLeft -= waited;
  if (waited < updates) trace.hold = fallen(trace.hold, kMeterHoldFall * (updates - waited));
  if (incoming > trace.level) trace.level = incoming;
  if (incoming > trace.maximum) trace.maximum = incoming;
  if (trace.level > trace.hold) {
    trace.hold = trace.level;
    trace.holdLeft = kMeterHoldUpdates;
  }
}

// Levels and counts are whole numbers far inside a double's exact range, so one update of the
// trace computes exactly what integer arithmetic would.
void meterBallisticsStep(MeterChannel& channel, int32_t incoming, int32_t decay) {
  MeterTrace trace = {double(channel.level), double(channel.hold), double(channel.holdCount),
                      double(channel.maximum)};
  meterBallisticsAdvance(trace, incoming, decay, 1.0);
  channel = {int32_t(trace.level), int32_t(trace.hold), int32_t(trace.holdLeft),
             int32_t(trace.maximum)};
}

MeterRows meterRows(const MeterChannel& channel, int32_t minimum, int32_t maximum, int litArea,
                    bool ballistics) {
  MeterRows rows = {meterLitTop(channel.level, minimum, maximum, litArea), litArea};
  if (ballistics) rows.peakTop = meterLitTop(channel.hold, minimum, maximum, litArea);
  return rows;
}

namespace {
// Rows [first, end) that the peak line covers: two rows, none when it is below the bar.
MeterRowBand peakLine(int peakTop, int litArea) {
  if (peakTop >= litArea) return {litArea, litArea};
  return {peakTop, peakTop + 2};
}

void widen(MeterRowBand& band, MeterRowBand more) {
  if (more.first >= more.end) return;
  if (band.first >= band.end) {
    band = more;
    return;
  }
  if (more.first < band.first) band.first = more.first;
  if (more.end > band.end) band.end = more.end;
}
}  // namespace

MeterRowBand meterChangedRows(MeterRows shown, MeterRows wanted, int litArea) {
  MeterRowBand band = {0, 0};
  if (shown.litTop != wanted.litTop) {
    const bool up = wanted.litTop < shown.litTop;
    widen(band, {up ? wanted.litTop : shown.litTop, up ? shown.litTop : wanted.litTop});
  }
  if (shown.peakTop != wanted.peakTop) {
    widen(band, peakLine(shown.peakTop, litArea));
    widen(band, peakLine(wanted.peakTop, litArea));
  }
  return band;
}
