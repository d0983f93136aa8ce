#include "refresh_logic.h"

ShownState wantedState(const LayoutRow& row, const int32_t steps[params::kNumParams]) {
  ShownState s;
  s.given = true;
  if (row.redraw != Redraw::None && params::isValidIndex(row.parameter))
    s.step = steps[row.parameter];
  const bool tempo = steps[params::kUseTempo] != params::stepOf(params::TempoMode::Off);
  const bool link = steps[params::kLink] != 0;
  switch (row.enabling) {
    case Enabling::Always: break;
    case Enabling::TempoOn: s.enabled = tempo; break;
    case Enabling::TempoOff: s.enabled = !tempo; break;
    case Enabling::TempoOrLink: s.enabled = tempo || link; break;
  }
  return s;
}

bool needsGiving(const LayoutRow& row, const ShownState& shown, const ShownState& wanted,
                 Refresh what) {
  if (!shown.given) return true;
  if (what == Refresh::Asked) return false;
  if (what == Refresh::Everything && row.redraw != Redraw::None && shown.step != wanted.step)
    return true;
  return row.enabling != Enabling::Always && shown.enabled != wanted.enabled;
}

RowSlice changedRows(const ShownState shown[kLayoutRows], const ShownState wanted[kLayoutRows],
                     int first, int budget, Refresh what) {
  RowSlice slice;
  slice.next = first;
  for (int n = 0; n < kLayoutRows; ++n) {
    const int i = (first + n) % kLayoutRows;
    if (!needsGiving(kLayout[i], shown[i], wanted[i], what)) continue;
    if (slice.count == budget) {
      slice.next = i;
      slice.left = true;
      return slice;
    }
    slice.rows[slice.count++] = i;
    slice.next = (i + 1) % kLayoutRows;
  }
  return slice;
}

int RefreshAllowance::available(uint32_t nowMs) {
  if (started) {
    const int64_t cap = int64_t(kReserveRows) * 1000;
    milliRows += int64_t(nowMs - lastMs) * kRowsPerSecond;  // the clock may wrap
    if (milliRows > cap) milliRows = cap;
  }
  started = true;
  lastMs = nowMs;
  return milliRows > 0 ? int(milliRows / 1000) : 0;
}
