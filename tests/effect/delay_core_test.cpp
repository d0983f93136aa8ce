// The effect every format wraps: its saved state restores everything it holds into another
// instance, and the tail it reports covers the echoes an impulse really leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/delay_core.h"

using namespace params;

namespace {

// Makes the core usable without a host. The constructor gives each parameter its table default, so
// a test's settings need name only what differs from the defaults, and an automated change is
// stored like a plain one.
struct TestCore : DelayCore {
  TestCore() {
    for (int i = 0; i < kNumParams; ++i) writeStep(i, kTable[i].defaultStep);
  }
  void setParameterStepAutomated(int32_t index, int32_t step) override {
    setParameterStep(index, step);
  }
};

struct Setting {
  int32_t index;
  int32_t step;
};

// The last frame of an impulse's response louder than -100 dB, rendered for at most `seconds`;
// -1 when the response is still that loud at the end.
int64_t lastAudibleFrame(TestCore& core, float rate, double seconds) {
  // The loop renders whole blocks, so the render may run past `frames` by up to 4095 frames.
  const int32_t block = 4096;
  std::vector<float> inL(block), inR(block), outL(block), outR(block);
  int64_t last = 0;
  const int64_t frames = static_cast<int64_t>(seconds * rate);
  for (int64_t done = 0; done < frames; done += block) {
    // Both inputs are cleared for each block, so the impulse put into frame 0 of the first one is
    // not played again.
    inL.assign(block, 0.0f);
    inR.assign(block, 0.0f);
    if (done == 0) inL[0] = inR[0] = 1.0f;
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    core.processBlock(in, out, block, rate, OutputMode::Replace);
    for (int32_t i = 0; i < block; ++i)
      if (std::fabs(outL[i]) > 1.0e-5f || std::fabs(outR[i]) > 1.0e-5f) last = done + i;
  }
  // Sound reaching into about the last block counts as not having died away. For 2 seconds at 48
  // kHz, `frames` is 96000 and a last loud frame of 91903 or later gives -1. A response that is
  // silent throughout gives 0, the same as one heard at frame 0 alone.
  return last + 1 >= frames - block ? -1 : last;
}

}  // namespace

TEST(DelayCore, AStateRestoresEverythingItHoldsIntoAnotherInstance) {
  TestCore one;
  const std::vector<Setting> settings = {{kDelayL, 1234}, {kFactorR, 3},  {kLowFreq, 77},
                                         {kOutput, -361}, {kUseTempo, 0}, {kMuteInpt, 1}};
  for (const Setting& s : settings) one.setParameterStep(s.index, s.step);
  one.setBypassed(1);
  one.editorState.activeSetup = 1;
  one.editorState.setupsTaken = true;
  for (int i = 0; i < kNumParams; ++i) {
    // One array takes the lowest steps and the other the highest, so a restore that exchanged the
    // two would show.
    one.editorState.otherSetupSteps[i] = kTable[i].minStep;
    one.editorState.undoSteps[i] = kTable[i].maxStep;
  }
  one.editorState.undoControlId = 10001;
  one.editorState.currentPresetKey = {true, "Slap", "Slapback", "1,2"};

  TestCore two;
  // The state travels as bytes and not as a struct, so a field lost in writing or reading fails
  // here too.
  const std::vector<uint8_t> bytes = encodeState(one.saveState());
  EffectState read;
  ASSERT_EQ(decodeState(bytes.data(), bytes.size(), read), StateRead::Read);
  // Cleared first, so that the flag found set below can come only from the restore. Gains derived
  // from the old steps would otherwise stay in use.
  two.gainsDirty = false;
  two.restoreState(read);
  EXPECT_TRUE(two.gainsDirty);
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(two.getParameterStep(i), one.getParameterStep(i)) << kTable[i].key;
    // A parameter has a step and a value; the restored value must be the one its restored step
    // converts to.
    EXPECT_EQ(two.value(i), stepToValue(i, one.getParameterStep(i))) << kTable[i].key;
    EXPECT_EQ(two.editorState.otherSetupSteps[i], kTable[i].minStep);
    EXPECT_EQ(two.editorState.undoSteps[i], kTable[i].maxStep);
  }
  EXPECT_TRUE(two.bypassed());
  EXPECT_EQ(two.editorState.activeSetup, 1);
  EXPECT_TRUE(two.editorState.setupsTaken);
  EXPECT_EQ(two.editorState.undoControlId, 10001);
  EXPECT_EQ(two.editorState.currentPresetKey.bank, "Slapback");
}

TEST(DelayCore, AStateWithoutSetupsLeavesTheEditorsOwn) {
  TestCore early;  // saved before any editor opened
  TestCore open;
  // These marks stand for an open editor's own setups. `early` never had its setups taken, so its
  // state brings none, and restoring it must not overwrite them.
  open.editorState.setupsTaken = true;
  open.editorState.otherSetupSteps[kFeedbkL] = 77;
  open.editorState.undoControlId = 10005;
  open.restoreState(early.saveState());
  EXPECT_TRUE(open.editorState.setupsTaken);
  EXPECT_EQ(open.editorState.otherSetupSteps[kFeedbkL], 77);
  EXPECT_EQ(open.editorState.undoControlId, 10005);
}

// clang-format off
// The reported tail is never shorter than what an impulse leaves above -100 dB, nor more than
// three times as long (the loop is taken to repeat at its longer delay); a loop that does not decay reports an endless tail, and a dry mix none.
TEST(DelayCore, TheTailCoversTheEchoes) {
  struct Case {
    const char* what;
    std::vector<Setting> settings;
    bool endless;
  } cases[] = {
      {"the defaults", {{kUseTempo, 0}}, false},
      {"long feedback", {{kUseTempo, 0}, {kDelayL, 1000}, {kDelayR, 700}, {kFeedbkL, 90}, {kFeedbkR, 20}}, false},
      {"feedback and cross-feed", {{kUseTempo, 0}, {kDelayL, 800}, {kFeedbkL, 60}, {kFeedbkR, 60}, {kXfeedL, 30}, {kXfeedR, 30}}, false},
      {"diffusion alone", {{kUseTempo, 0}, {kDelayL, 100}, {kDelayR, 100}, {kFeedbkL, 0}, {kFeedbkR, 0}, {kXfeedL, 0},
                           {kXfeedR, 0}, {kDiffAmnt, 100}, {kDiffTime, 100}}, false},
      {"filters and diffusion", {{kUseTempo, 0}, {kLowFreq, 150}, {kHighFreq, 200}, {kHighQ, 130}, {kDiffAmnt, 60}}, false},
      {"100 % feedback", {{kUseTempo, 0}, {kDelayL, 500}, {kFeedbkL, 100}}, true},
      {"feedback and cross-feed over 100 %", {{kUseTempo, 0}, {kDelayL, 1000}, {kFeedbkL, 60}, {kFeedbkR, 60},
                                              {kXfeedL, 50}, {kXfeedR, 50}}, true},
  };
  const float rate = 44100.0f;
  for (const Case& c : cases) {
    TestCore core;
    for (const Setting& s : c.settings) core.setParameterStep(s.index, s.step);
    // The lines must exist before the render below, and both calls are given the same rate, as the
    // tail is counted in frames.
    ASSERT_TRUE(core.prepareAudio(rate));
    const int64_t tail = core.tailFrames(rate);
    if (c.endless) {
      EXPECT_EQ(tail, DelayCore::kInfiniteTail) << c.what;
      // An endless tail has no end to render up to, so the comparison with the heard length is
      // left out.
      continue;
    }
    // A reported tail of 44100 frames at 44.1 kHz is rendered for 4 seconds. The extra second
    // leaves room for the final block that `lastAudibleFrame` treats as undecayed, even when the
    // tail is very short.
    const int64_t heard = lastAudibleFrame(core, rate, 3.0 * tail / rate + 1.0);
    ASSERT_GE(heard, 0) << c.what << ": still audible at three times the tail, " << tail;
    EXPECT_GE(tail, heard) << c.what;
    // The added 50 ms, 2205 frames here, keeps the factor of three from being too strict on very
    // short responses.
    EXPECT_LE(tail, 3 * heard + static_cast<int64_t>(rate * 0.05)) << c.what << ": heard until " << heard;
  }
}
// clang-format on

TEST(DelayCore, NoTailWhenNothingDelayedIsHeard) {
  // Two ways to hear no echo: both mixes fully dry, even while the left line repeats at 100 %
  // feedback, and an output at its silent step.
  for (const std::vector<Setting>& settings :
       {std::vector<Setting>{{kMixL, 0}, {kMixR, 0}, {kFeedbkL, 100}},
        std::vector<Setting>{{kOutput, kOutputSilentStep}}}) {
    TestCore core;
    core.setParameterStep(kUseTempo, 0);
    for (const Setting& s : settings) core.setParameterStep(s.index, s.step);
    ASSERT_TRUE(core.prepareAudio(48000.0f));
    EXPECT_EQ(core.tailFrames(48000.0f), 0);
    // With the dry mix the impulse sounds at frame 0; with the silent output nothing sounds, and
    // the helper returns 0 for that as well.
    EXPECT_EQ(lastAudibleFrame(core, 48000.0f, 2.0), 0) << "only the dry impulse itself";
  }
}
