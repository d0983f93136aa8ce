// Which controls a refresh gives something new: what each control of the table shows is kept
// in the table's terms (the step of its parameter, its enabling) and compared with what the
// steps say it should show; only the controls that differ are given their new state and
// repainted, the host's changes within an allowance of repaints per second. Plain numbers, so it
// can be checked without windows.
#pragma once

#include <cstdint>

#include "layout_logic.h"
#include "params/parameters.h"

struct ShownState {
  int32_t step = 0;  // the step the control shows; 0 for a control that shows none
  bool enabled = true;
  bool given = false;  // false until the control is first given a state
};

// What the steps (by parameter index) say a row should show.
ShownState wantedState(const LayoutRow& row, const int32_t steps[params::kNumParams]);

// What a refresh gives beyond the rows never given a state (or asked for again): every row
// whose step or enabling differs (the host's changes, a command's), only those whose enabling
// differs (a user's change of one parameter, after which Link or the tempo mode may enable
// others), or nothing more.
enum class Refresh { Asked, AskedAndEnabling, Everything };
bool needsGiving(const LayoutRow& row, const ShownState& shown, const ShownState& wanted,
                 Refresh what = Refresh::Everything);

// The changed rows from `first` on (wrapping round the table), at most `budget` of them, in
// table order; `next` is where the next slice starts (the first changed row left over) and
// `left` whether any are left over.
struct RowSlice {
  int rows[kLayoutRows];
  int count = 0;
  int next = 0;
  bool left = false;
};
RowSlice changedRows(const ShownState shown[kLayoutRows], const ShownState wanted[kLayoutRows],
                     int first, int budget, Refresh what = Refresh::Everything);

// How many controls the host's changes may repaint: at most kRowsPerSecond on average, with a
// reserve of kReserveRows for a burst. A single change, a preset or a few quick changes are
// shown whole at the next idle; a host that changes every parameter without pause finds each
// idle giving a slice of them, in turn, and its window thread stays free.
constexpr int kRowsPerSecond = 120;
constexpr int kReserveRows = 2 * kLayoutRows;

class RefreshAllowance {
public:
  // The rows an idle at nowMs (a millisecond clock) may give.
  int available(uint32_t nowMs);
  void spend(int rows) { milliRows -= int64_t(rows) * 1000; }

private:
  int64_t milliRows = int64_t(kReserveRows) * 1000;
  uint32_t lastMs = 0;
  bool started = false;
};
