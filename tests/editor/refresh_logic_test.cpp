#include <gtest/gtest.h>

#include <vector>

#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "editor/refresh_logic.h"
#include "params/parameters.h"

using namespace editor_ids;

namespace {

struct Steps {
  int32_t s[params::kNumParams];
  Steps() {
    for (int i = 0; i < params::kNumParams; ++i) s[i] = params::kTable[i].defaultStep;
  }
};

void shownFrom(const Steps& steps, ShownState out[kLayoutRows]) {
  for (int i = 0; i < kLayoutRows; ++i) out[i] = wantedState(kLayout[i], steps.s);
}

// The ids of the rows that a refresh after the change gives a new state, in table order.
std::vector<int> rowsToGive(const Steps& before, const Steps& after) {
  ShownState shown[kLayoutRows], wanted[kLayoutRows];
  shownFrom(before, shown);
  shownFrom(after, wanted);
  std::vector<int> ids;
  for (int i = 0; i < kLayoutRows; ++i)
    if (needsGiving(kLayout[i], shown[i], wanted[i])) ids.push_back(kLayout[i].id);
  return ids;
}

}  // namespace

// One parameter's change gives a new state to its own controls and to those whose enabling the
// tempo mode or Link decide, nothing else.
TEST(Refresh, AChangeGivesItsOwnControlsAndTheOnesItEnables) {
  using namespace params;
  struct Case {
    const char* what;
    int32_t index, step;
    std::vector<int> ids;
  };
  // From the defaults: tempo mode Host, Link on.
  const Case cases[] = {
      {"FeedbkL", kFeedbkL, 70, {kFeedbkBoxL, kFeedbkSliderL}},
      {"LowQ", kLowQ, 120, {kLowQBox}},
      {"HighFreq", kHighFreq, 50, {kHighFreqBox, kHighFreqSlider}},
      {"Output", kOutput, -60, {kOutputBox}},
      {"Mute", kMuteInpt, 1, {kMuteButton}},
      {"Link off, tempo on: the factors stay enabled", kLink, 0, {kLinkButton}},
      {"tempo manual", kUseTempo, stepOf(TempoMode::Manual), {kTempoModeButton}},
      {"tempo off: the delays on, the factors (Link on) stay, the tempo box off",
       kUseTempo,
       stepOf(TempoMode::Off),
       {kDelayBoxL, kDelaySliderL, kDelayBoxR, kDelaySliderR, kTempoModeButton, kTempoBox}},
  };
  for (const Case& c : cases) {
    Steps before, after;
    after.s[c.index] = c.step;
    EXPECT_EQ(rowsToGive(before, after), c.ids) << c.what;
  }
  // With tempo off, Link decides the factors.
  Steps before, after;
  before.s[kUseTempo] = after.s[kUseTempo] = stepOf(TempoMode::Off);
  after.s[kLink] = 0;
  EXPECT_EQ(rowsToGive(before, after), (std::vector<int>{kFactorBoxL, kFactorArrowL, kFactorBoxR,
                                                         kFactorArrowR, kLinkButton}));
  EXPECT_EQ(rowsToGive(before, before), std::vector<int>());
}

// A row never given a state is given one, whatever it is compared with.
TEST(Refresh, EveryRowIsGivenItsFirstState) {
  Steps steps;
  ShownState shown[kLayoutRows], wanted[kLayoutRows];
  shownFrom(steps, wanted);
  const RowSlice all = changedRows(shown, wanted, 0, kLayoutRows);
  EXPECT_EQ(all.count, kLayoutRows);
  EXPECT_FALSE(all.left);
}

// Slices take the changed rows in turn from where the last one stopped, wrapping round the
// table, so that under a steady stream of changes none waits for ever.
TEST(Refresh, SlicesTakeTheChangedRowsInTurn) {
  Steps before, after;
  for (int32_t index : {params::kDelayL, params::kMixR, params::kHighQ}) after.s[index] += 1;
  ShownState shown[kLayoutRows], wanted[kLayoutRows];
  shownFrom(before, shown);
  shownFrom(after, wanted);
  auto idsOf = [](const RowSlice& slice) {
    std::vector<int> ids;
    for (int n = 0; n < slice.count; ++n) ids.push_back(kLayout[slice.rows[n]].id);
    return ids;
  };
  RowSlice first = changedRows(shown, wanted, 0, 2);
  EXPECT_EQ(idsOf(first), (std::vector<int>{kDelayBoxL, kDelaySliderL}));
  EXPECT_TRUE(first.left);
  RowSlice second = changedRows(shown, wanted, first.next, 2);
  EXPECT_EQ(idsOf(second), (std::vector<int>{kMixBoxR, kMixSliderR}));
  // From the last slice's end on, the table wraps round to the rows before it.
  for (int n = 0; n < second.count; ++n) shown[second.rows[n]] = wanted[second.rows[n]];
  RowSlice third = changedRows(shown, wanted, second.next, 2);
  EXPECT_EQ(idsOf(third), (std::vector<int>{kHighQBox, kDelayBoxL}));
  EXPECT_TRUE(third.left);
  EXPECT_EQ(changedRows(shown, wanted, 0, 0).count, 0);
  EXPECT_TRUE(changedRows(shown, wanted, 0, 0).left);
}

// The allowance: a reserve for bursts, then kRowsPerSecond on average; the clock may wrap.
TEST(Refresh, AllowanceKeepsAReserveAndRefillsAtItsRate) {
  RefreshAllowance a;
  EXPECT_EQ(a.available(1000), kReserveRows);
  a.spend(kReserveRows);
  EXPECT_EQ(a.available(1000), 0);
  EXPECT_EQ(a.available(1025), kRowsPerSecond * 25 / 1000);
  a.spend(kRowsPerSecond * 25 / 1000);
  EXPECT_EQ(a.available(1025 + 60000), kReserveRows);  // never above the reserve
  RefreshAllowance wrapping;
  wrapping.available(0xFFFFFFF0u);
  wrapping.spend(kReserveRows);
  EXPECT_EQ(wrapping.available(0x10u), kRowsPerSecond * 32 / 1000);
}

// A user's change shows in the rows it asks for and in those whose enabling it changed, not in
// rows the host changed meanwhile; a refresh of the asked rows alone gives nothing more.
TEST(Refresh, AUsersChangeLeavesTheHostsChangesToTheIdle) {
  Steps before, after;
  after.s[params::kUseTempo] = params::stepOf(params::TempoMode::Off);  // the user's change
  after.s[params::kMixL] = 3;                                           // the host's, meanwhile
  ShownState shown[kLayoutRows], wanted[kLayoutRows];
  shownFrom(before, shown);
  shownFrom(after, wanted);
  for (int i = 0; i < kLayoutRows; ++i)
    if (kLayout[i].id == kTempoModeButton) shown[i].given = false;  // asked for
  auto ids = [&](Refresh what) {
    const RowSlice slice = changedRows(shown, wanted, 0, kLayoutRows, what);
    std::vector<int> out;
    for (int n = 0; n < slice.count; ++n) out.push_back(kLayout[slice.rows[n]].id);
    return out;
  };
  EXPECT_EQ(ids(Refresh::AskedAndEnabling),
            (std::vector<int>{kDelayBoxL, kDelaySliderL, kDelayBoxR, kDelaySliderR,
                              kTempoModeButton, kTempoBox}));
  EXPECT_EQ(ids(Refresh::Asked), std::vector<int>{kTempoModeButton});
  EXPECT_EQ(ids(Refresh::Everything),
            (std::vector<int>{kDelayBoxL, kDelaySliderL, kDelayBoxR, kDelaySliderR, kMixBoxL,
                              kMixSliderL, kTempoModeButton, kTempoBox}));
}
