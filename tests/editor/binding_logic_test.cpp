#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/binding_logic.h"
#include "editor/editor_ids.h"
#include "tests/common/edit_calls.h"
#include "tests/common/effect_fixture.h"

using namespace editor_ids;
using namespace params;

namespace {

struct RecordingView : BindingView {
  std::vector<int> refreshes;
  uint32_t number = 0;
  void refreshControls(int controlId) override { refreshes.push_back(controlId); }
  uint32_t readUnsignedNumber(int) override { return number; }
};

class Binding : public EffectFixture {
protected:
  void SetUp() override {
    EffectFixture::SetUp();
    binding = new ControlBinding(delay, &view);
    binding->captureLinkRefs();
    hostState().automation.clear();
  }
  void TearDown() override {
    delete binding;
    EffectFixture::TearDown();
  }
  // The host's begin, automate and end calls since the last call.
  std::vector<std::string> editCalls() {
    const std::vector<std::string> lines = editCallLines(hostState().editCalls);
    hostState().editCalls.clear();
    return lines;
  }
  std::vector<int32_t> automatedIndices() {
    std::vector<int32_t> indices;
    for (const AutomationEvent& e : hostState().automation) indices.push_back(e.index);
    return indices;
  }

  RecordingView view;
  ControlBinding* binding = nullptr;
};

}  // namespace

TEST(BindingText, BoxTexts) {
  struct Case {
    int box;
    int32_t step;
    const char* text;
  } cases[] = {
      {kDelayBoxL, 5000, "500.0"}, {kDelayBoxR, 1235, "123.5"}, {kDelayBoxL, 1, "0.1"},
      {kTempoBox, 1200, "120.0"},  {kFactorBoxL, 12, "1"},      {kFactorBoxR, 11, "3/4"},
      {kFactorBoxL, 0, "1/32"},    {kFeedbkBoxL, 40, "40"},     {kDiffTimeBox, 100, "100"},
      {kLowFreqBox, 0, "OFF"},     {kLowFreqBox, 1, "20"},      {kLowFreqBox, 171, "1002"},
      {kLowFreqBox, 301, "20000"}, {kHighFreqBox, 301, "OFF"},  {kHighFreqBox, 300, "20000"},
      {kHighFreqBox, 170, "1002"}, {kLowQBox, 105, "1.05"},     {kHighQBox, 30, "0.30"},
      {kOutputBox, -361, "-Inf."}, {kOutputBox, -72, "-7.2"},
  };
  for (const Case& c : cases) {
    char text[32];
    ASSERT_TRUE(formatBoxText(c.box, c.step, text, sizeof text)) << c.box;
    EXPECT_STREQ(text, c.text) << c.box << " " << c.step;
  }
  char text[32];
  EXPECT_FALSE(formatBoxText(kDelaySliderL, 1, text, sizeof text));
  EXPECT_STREQ(tempoModeCaption(0), "Off");
  EXPECT_STREQ(tempoModeCaption(1), "Man");
  EXPECT_STREQ(tempoModeCaption(2), "Host");
}

TEST_F(Binding, ClampedSetterNotifiesTheHost) {
  binding->setControlValue(kFeedbkSliderL, 250);
  EXPECT_EQ(step(kFeedbkL), 100);
  binding->setControlValue(kOutputBox, -5000);
  EXPECT_EQ(step(kOutput), -361);
  binding->setControlValue(kFactorArrowL, 3);  // no parameter: nothing
  ASSERT_EQ(automatedIndices(), (std::vector<int32_t>{kFeedbkL, kOutput}));
  EXPECT_EQ(hostState().automation[0].value, 1.0f);
  EXPECT_EQ(binding->getControlValue(kFactorArrowL), 0);
  EXPECT_EQ(binding->getControlValue(kHighFreqSlider), 301);
}

TEST_F(Binding, LinkedDelaysKeepTheRatioOfTheirReferences) {
  set(kLink, 1);
  binding->setReference(kDelayL, 1000);
  binding->setReference(kDelayR, 2000);
  binding->sliderMoved(kDelaySliderL, 1500);
  EXPECT_EQ(step(kDelayL), 1500);
  EXPECT_EQ(step(kDelayR), 3000);
  binding->sliderMoved(kDelaySliderL, 3000);
  EXPECT_EQ(step(kDelayR), 6000);
  EXPECT_EQ(binding->reference(kDelayL), 1000);
  EXPECT_EQ(binding->reference(kDelayR), 2000);
  EXPECT_EQ(view.refreshes,
            (std::vector<int>{kDelaySliderL, kDelayBoxR, kDelaySliderL, kDelayBoxR}));
  // The partner is clamped, and so is the mirror side.
  binding->sliderMoved(kDelaySliderL, 30000);
  EXPECT_EQ(step(kDelayR), 40000);
  binding->sliderMoved(kDelaySliderR, 500);
  EXPECT_EQ(step(kDelayR), 500);
  EXPECT_EQ(step(kDelayL), 250);
}

TEST_F(Binding, LinkedDelayArithmeticNeitherOverflowsNorDividesByZero) {
  set(kLink, 1);
  binding->setReference(kDelayL, 2);
  binding->setReference(kDelayR, 40000);
  // 2147483647 * 40000 leaves 32 bits; the result is clamped.
  binding->textTyped(kDelayBoxL, "999999999999.9");
  EXPECT_EQ(step(kDelayL), 40000);
  EXPECT_EQ(step(kDelayR), 40000);
  // A reference of 0 or less is never a divisor: the partner keeps its value.
  set(kDelayR, 1234);
  binding->setReference(kDelayL, 0);
  binding->sliderMoved(kDelaySliderL, 700);
  EXPECT_EQ(step(kDelayL), 700);
  EXPECT_EQ(step(kDelayR), 1234);
  binding->setReference(kDelayR, -5);
  binding->sliderMoved(kDelaySliderR, 900);
  EXPECT_EQ(step(kDelayR), 900);
  EXPECT_EQ(step(kDelayL), 700);
}

TEST_F(Binding, WithoutLinkAChangeSetsItsReference) {
  set(kLink, 0);
  binding->textTyped(kDelayBoxL, "250.0");
  EXPECT_EQ(step(kDelayL), 2500);
  EXPECT_EQ(binding->reference(kDelayL), 2500);
  EXPECT_EQ(automatedIndices(), (std::vector<int32_t>{kDelayL}));
  // The reference takes the value as requested, before the clamp.
  binding->sliderMoved(kFeedbkSliderL, 130);
  EXPECT_EQ(step(kFeedbkL), 100);
  EXPECT_EQ(binding->reference(kFeedbkL), 130);
  EXPECT_EQ(step(kFeedbkR), 40);
}

TEST_F(Binding, LinkedPercentagesKeepTheDifference) {
  struct Pair {
    int slider, partnerBox;
    int32_t own, partner;
  } pairs[] = {
      {kFeedbkSliderL, kFeedbkBoxR, kFeedbkL, kFeedbkR},
      {kFeedbkSliderR, kFeedbkBoxL, kFeedbkR, kFeedbkL},
      {kXfeedSliderL, kXfeedBoxR, kXfeedL, kXfeedR},
      {kXfeedSliderR, kXfeedBoxL, kXfeedR, kXfeedL},
      {kMixSliderL, kMixBoxR, kMixL, kMixR},
      {kMixSliderR, kMixBoxL, kMixR, kMixL},
  };
  set(kLink, 1);
  for (const Pair& p : pairs) {
    binding->setReference(p.own, 40);
    binding->setReference(p.partner, 50);
    binding->sliderMoved(p.slider, 70);
    EXPECT_EQ(step(p.own), 70) << p.slider;
    EXPECT_EQ(step(p.partner), 80) << p.slider;
    binding->sliderMoved(p.slider, 100);
    EXPECT_EQ(step(p.partner), 100) << p.slider;  // 110, clamped
    binding->sliderMoved(p.slider, 0);
    EXPECT_EQ(step(p.partner), 10) << p.slider;
    EXPECT_EQ(view.refreshes.back(), p.partnerBox);
  }
}

TEST_F(Binding, LowCutNeverRisesAboveHighCut) {
  set(kHighFreq, 200);
  binding->sliderMoved(kLowFreqSlider, 250);
  EXPECT_EQ(step(kLowFreq), 201);
  binding->sliderMoved(kHighFreqSlider, 10);
  EXPECT_EQ(step(kHighFreq), 200);
  binding->valueBoxStepped(kLowFreqBox, 5);
  EXPECT_EQ(step(kLowFreq), 201);
  binding->valueBoxStepped(kHighFreqBox, -5);
  EXPECT_EQ(step(kHighFreq), 200);
  binding->valueBoxStepped(kHighFreqBox, 50);
  EXPECT_EQ(step(kHighFreq), 250);
}

TEST_F(Binding, TypedValues) {
  set(kLink, 0);
  binding->textTyped(kFactorBoxL, "3/4");
  EXPECT_EQ(step(kFactorL), 11);
  for (const char* text : {"0.75", " 3/4", "3/4 ", "", "1/7"}) {
    binding->textTyped(kFactorBoxL, text);
    EXPECT_EQ(step(kFactorL), 11) << text;
  }
  binding->textTyped(kFactorBoxR, "8");
  EXPECT_EQ(step(kFactorR), 19);

  binding->textTyped(kOutputBox, "-7.25");
  EXPECT_EQ(step(kOutput), -72);
  binding->textTyped(kOutputBox, "-40");
  EXPECT_EQ(step(kOutput), -361);

  binding->textTyped(kLowQBox, "1.234");
  EXPECT_EQ(step(kLowQ), 123);
  binding->textTyped(kHighQBox, "0.2");
  EXPECT_EQ(step(kHighQ), 30);
  binding->textTyped(kHighQBox, "0.29");
  EXPECT_EQ(step(kHighQ), 30);
  binding->textTyped(kLowQBox, "1e30");
  EXPECT_EQ(step(kLowQ), 130);

  binding->textTyped(kLowFreqBox, "1000");
  EXPECT_EQ(step(kLowFreq), 171);
  binding->textTyped(kHighFreqBox, "1000");
  EXPECT_EQ(step(kHighFreq), 170);          // the low cut at 171 is allowed: 171 <= 170 + 1
  binding->textTyped(kHighFreqBox, "abc");  // reads as 20 Hz, held at the low cut
  EXPECT_EQ(step(kHighFreq), 170);
  binding->textTyped(kLowFreqBox, "20");
  EXPECT_EQ(step(kLowFreq), 1);
  binding->textTyped(kLowFreqBox, "-3");
  EXPECT_EQ(step(kLowFreq), 1);

  view.number = 55;
  binding->textTyped(kXfeedBoxR, "55");
  EXPECT_EQ(step(kXfeedR), 55);
  view.number = 4000000000u;
  binding->textTyped(kDiffTimeBox, "4000000000");
  EXPECT_EQ(step(kDiffTime), 100);

  binding->textTyped(kTempoBox, "90");
  EXPECT_EQ(step(kTempo), 900);
  EXPECT_FALSE(binding->textTyped(kDelaySliderL, "5"));
}

TEST_F(Binding, QWithoutANumberChangesNothing) {
  set(kLowQ, 77);
  binding->noteControlChange(kFeedbkSliderL);
  for (const char* text : {"", "abc", "-", ".", "nan"}) {
    binding->textTyped(kLowQBox, text);
    EXPECT_EQ(step(kLowQ), 77) << text;
    EXPECT_EQ(delay->editorState.undoControlId, kFeedbkSliderL) << text;
  }
  EXPECT_TRUE(hostState().automation.empty());
}

TEST_F(Binding, TempoDerivesTheDelays) {
  set(kUseTempo, 1);
  set(kTempo, 1200);
  set(kFactorL, 10);
  binding->valueBoxStepped(kFactorBoxL, -1);  // to row 9, 1/2
  EXPECT_EQ(step(kFactorL), 9);
  EXPECT_EQ(step(kDelayL), 2500);
  EXPECT_EQ(step(kDelayR), 5000);  // 1/1
  EXPECT_EQ(binding->reference(kDelayL), 2500);
  EXPECT_EQ(binding->reference(kDelayR), 5000);
  set(kFactorR, 7);  // 1/4
  binding->applyTempoToDelays();
  EXPECT_EQ(step(kDelayR), 1250);
  // The slowest tempo and the longest factor ask for more than 4 s: clamped, the reference not.
  set(kFactorR, 19);
  binding->textTyped(kTempoBox, "5.0");
  EXPECT_EQ(step(kDelayR), 40000);
  EXPECT_EQ(binding->reference(kDelayR), 960000);
  EXPECT_EQ(view.refreshes.back(), kTempoBox);
  // Without a tempo nothing is derived.
  set(kUseTempo, 0);
  set(kDelayL, 777);
  binding->applyTempoToDelays();
  EXPECT_EQ(step(kDelayL), 777);
}

TEST_F(Binding, FactorLinkWithoutTempo) {
  set(kUseTempo, 0);
  set(kLink, 1);
  set(kFactorL, 12);
  set(kFactorR, 10);
  binding->setReference(kDelayL, 5000);
  binding->valueBoxStepped(kFactorBoxR, -1);
  EXPECT_EQ(step(kFactorR), 9);
  EXPECT_EQ(step(kDelayR), 2500);
  EXPECT_EQ(binding->reference(kDelayR), 2500);
  binding->textTyped(kFactorBoxL, "2");  // 2/1 against 1/2: four times the right delay
  EXPECT_EQ(step(kDelayL), 10000);
  // With Link off the factors leave the delays alone.
  set(kLink, 0);
  binding->textTyped(kFactorBoxL, "1/4");
  EXPECT_EQ(step(kDelayL), 10000);
  // A huge reference cannot overflow the result.
  set(kLink, 1);
  binding->setReference(kDelayR, std::numeric_limits<int32_t>::max());
  binding->textTyped(kFactorBoxL, "8");
  EXPECT_EQ(step(kDelayL), 40000);
  EXPECT_EQ(binding->reference(kDelayL), std::numeric_limits<int32_t>::max());
}

TEST_F(Binding, UndoRunsByControlAndForcedSnapshots) {
  set(kFeedbkL, 40);
  binding->takeUndoSnapshot();
  EXPECT_EQ(delay->editorState.undoControlId, -2);
  for (int32_t v = 41; v <= 70; ++v) binding->sliderMoved(kFeedbkSliderL, v);
  EXPECT_EQ(delay->editorState.undoControlId, kFeedbkSliderL);
  EXPECT_EQ(delay->editorState.undoSteps[kFeedbkL], 40);
  // A second drag of the same slider belongs to the same run.
  binding->sliderMoved(kFeedbkSliderL, 20);
  EXPECT_EQ(delay->editorState.undoSteps[kFeedbkL], 40);
  // Another control starts a new run from the current state.
  binding->valueBoxStepped(kMixBoxL, 3);
  EXPECT_EQ(delay->editorState.undoControlId, kMixBoxL);
  EXPECT_EQ(delay->editorState.undoSteps[kFeedbkL], 20);
  EXPECT_EQ(delay->editorState.undoSteps[kMixL], 30);
  // A step of 0 (focus loss, after typing) is no change and keeps the run.
  binding->valueBoxStepped(kFeedbkBoxL, 0);
  EXPECT_EQ(delay->editorState.undoControlId, kMixBoxL);
  // Typed text always takes a fresh snapshot, and the next run another.
  binding->textTyped(kMixBoxL, "9");
  EXPECT_EQ(delay->editorState.undoControlId, -2);
  EXPECT_EQ(delay->editorState.undoSteps[kMixL], 33);
  binding->valueBoxStepped(kMixBoxL, 1);
  EXPECT_EQ(delay->editorState.undoControlId, kMixBoxL);
  EXPECT_EQ(delay->editorState.undoSteps[kMixL], step(kMixL) - 1);
}

TEST_F(Binding, BoxStepsOfEveryKind) {
  struct Case {
    int box;
    int32_t index, start, stepCount, result;
  } cases[] = {
      {kDelayBoxL, kDelayL, 39990, 100, 40000}, {kFeedbkBoxR, kFeedbkR, 3, -9, 0},
      {kDiffTimeBox, kDiffTime, 50, -900, 1},   {kDiffAmntBox, kDiffAmnt, 5, 1, 6},
      {kLowQBox, kLowQ, 100, 5, 105},           {kHighQBox, kHighQ, 100, -5, 95},
      {kOutputBox, kOutput, 0, -32768, -361},   {kTempoBox, kTempo, 1200, 10, 1210},
      {kFactorBoxR, kFactorR, 19, 1, 19},
  };
  set(kLink, 0);
  set(kUseTempo, 0);
  for (const Case& c : cases) {
    set(c.index, c.start);
    binding->valueBoxStepped(c.box, c.stepCount);
    EXPECT_EQ(step(c.index), c.result) << c.box;
  }
  binding->valueBoxStepped(kFactorArrowL, 1);  // no box: nothing
}

// clang-format off
// A drag holds every parameter it may write from the press to the release: the moves between
// only automate, and the release ends them in the order they began.
TEST_F(Binding, DragHoldsWhatItMayChangeFromPressToRelease) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    int control;
    int32_t link;
    TempoMode tempo;
    Lines pressed;
    std::function<void(ControlBinding&)> move;
    Lines moved;
  } cases[] = {
      {"feedback slider, Link on", kFeedbkSliderL, 1, TempoMode::Off, {"begin 2", "begin 7"},
       [](ControlBinding& b) { b.sliderMoved(kFeedbkSliderL, 55); },
       {"automate 2", "automate 7"}},
      {"feedback slider, Link off", kFeedbkSliderL, 0, TempoMode::Off, {"begin 2"},
       [](ControlBinding& b) { b.sliderMoved(kFeedbkSliderL, 55); }, {"automate 2"}},
      {"right delay slider, Link on", kDelaySliderR, 1, TempoMode::Off, {"begin 5", "begin 0"},
       [](ControlBinding& b) { b.sliderMoved(kDelaySliderR, 2000); },
       {"automate 5", "automate 0"}},
      {"low cut slider", kLowFreqSlider, 1, TempoMode::Off, {"begin 12"},
       [](ControlBinding& b) { b.sliderMoved(kLowFreqSlider, 40); }, {"automate 12"}},
      {"left factor box, manual tempo", kFactorBoxL, 1, TempoMode::Manual,
       {"begin 1", "begin 0", "begin 5"},
       [](ControlBinding& b) { b.valueBoxStepped(kFactorBoxL, 1); },
       {"automate 1", "automate 0", "automate 5"}},
      {"right factor box, Link on, no tempo", kFactorBoxR, 1, TempoMode::Off,
       {"begin 6", "begin 5"}, [](ControlBinding& b) { b.valueBoxStepped(kFactorBoxR, -1); },
       {"automate 6", "automate 5"}},
      {"tempo box, host tempo", kTempoBox, 0, TempoMode::Host, {"begin 18", "begin 0", "begin 5"},
       [](ControlBinding& b) { b.valueBoxStepped(kTempoBox, 3); },
       {"automate 18", "automate 0", "automate 5"}},
      {"tempo box, no tempo", kTempoBox, 1, TempoMode::Off, {"begin 18"},
       [](ControlBinding& b) { b.valueBoxStepped(kTempoBox, 3); }, {"automate 18"}},
  };
  for (const Case& c : cases) {
    set(kLink, c.link);
    set(kUseTempo, stepOf(c.tempo));
    binding->captureLinkRefs();
    editCalls();
    binding->pressed(c.control);
    EXPECT_EQ(editCalls(), c.pressed) << c.what;
    c.move(*binding);
    c.move(*binding);
    Lines twice = c.moved;
    twice.insert(twice.end(), c.moved.begin(), c.moved.end());
    EXPECT_EQ(editCalls(), twice) << c.what;
    binding->released();
    Lines ended;
    for (const std::string& begun : c.pressed) ended.push_back("end" + begun.substr(5));
    EXPECT_EQ(editCalls(), ended) << c.what;
    binding->released();  // a second release has nothing left to end
    EXPECT_TRUE(editCalls().empty()) << c.what;
  }
}
// clang-format on

// Every other change frames its own writes, and a write a drag does not hold (Link switched on
// by the host mid-drag) is framed alone while the drag goes on.
TEST_F(Binding, OneShotChangesFrameTheirWrites) {
  using Lines = std::vector<std::string>;
  set(kLink, 1);
  binding->captureLinkRefs();
  editCalls();
  binding->textTyped(kXfeedBoxL, "30");
  EXPECT_EQ(editCalls(),
            (Lines{"begin 3", "begin 8", "automate 3", "automate 8", "end 3", "end 8"}));
  binding->valueBoxStepped(kMixBoxR, 1);
  EXPECT_EQ(editCalls(),
            (Lines{"begin 9", "begin 4", "automate 9", "automate 4", "end 9", "end 4"}));
  binding->sliderMoved(kFeedbkSliderL, 60);  // a key or wheel step: no press before it
  EXPECT_EQ(editCalls(),
            (Lines{"begin 2", "begin 7", "automate 2", "automate 7", "end 2", "end 7"}));

  set(kLink, 0);
  binding->pressed(kFeedbkSliderL);
  set(kLink, 1);
  binding->sliderMoved(kFeedbkSliderL, 61);
  binding->released();
  EXPECT_EQ(editCalls(),
            (Lines{"begin 2", "begin 7", "automate 2", "automate 7", "end 7", "end 2"}));

  // A press while a drag is held (its release never came) ends the first drag.
  binding->pressed(kLowFreqSlider);
  binding->pressed(kDiffTimeBox);
  binding->released();
  EXPECT_EQ(editCalls(), (Lines{"begin 12", "end 12", "begin 10", "end 10"}));
}
