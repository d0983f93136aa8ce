/*
 * Checks the effect from two sides at once: through the AEffect interface a host sees, and through
 * the delay object behind it, whose integer steps, program record and dirty flag the tests read
 * directly. A typical test sets a normalized value on one side and expects the matching step, text
 * or record on the other. What the effect reports back is read from the shared hostState(). The
 * fixture supplies effect and delay, and tests that need another host call pluginEntry themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/common/effect_fixture.h"

namespace {

// Gives 0 as its version, which the entry must take as no usable host.
intptr_t VSTCALL silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

class EffectTest : public EffectFixture {
protected:
  std::string text(int32_t opcode, int32_t index) {
    char buffer[64];
    // Zeroed so that a call which writes nothing yields an empty string instead of stale bytes.
    std::memset(buffer, 0, sizeof buffer);
    dispatch(effect, opcode, index, 0, buffer);
    return buffer;
  }
};

}  // namespace

TEST_F(EffectTest, DescriptorAfterConstruction) {
  EXPECT_EQ(effect->magic, fourCharCode('V', 's', 't', 'P'));
  EXPECT_EQ(effect->numPrograms, 1);
  EXPECT_EQ(effect->numParams, 21);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->uniqueID, fourCharCode('J', 'x', '5', 'p'));
  EXPECT_EQ(effect->version, 1);
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  // The editor flag depends on the build, so the expected set is put together here and then
  // compared as a whole.
  int32_t expectedFlags = effFlagsCanMono | effFlagsCanReplacing;
#if defined(_WIN32) || defined(QZ_LINUX_EDITOR)
  expectedFlags |= effFlagsHasEditor;  // the Windows editor, or the one on X11
#endif
  EXPECT_EQ(effect->flags, expectedFlags);
  EXPECT_EQ(effect->processDoubleReplacing, nullptr);
  EXPECT_EQ(text(effGetProgramName, 0), "[1] Full Reset");
  // Exact float equality is meant: a new effect must hold the table's defaults unrounded.
  for (int32_t i = 0; i < params::kNumParams; ++i)
    EXPECT_EQ(effect->getParameter(effect, i), params::defaultValue(i)) << i;
}

TEST_F(EffectTest, NoHostMeansNoEffect) {
  EXPECT_EQ(pluginEntry(silentHost), nullptr);
  // A null callback must be refused without being called.
  EXPECT_EQ(pluginEntry(nullptr), nullptr);
}

TEST_F(EffectTest, DispatcherDefaults) {
  char identity[64] = {};
  EXPECT_EQ(dispatch(effect, effGetEffectName, 0, 0, identity), 1);
  EXPECT_STREQ(identity, "qz:Delay");
  EXPECT_EQ(dispatch(effect, effGetVendorString, 0, 0, identity), 1);
  EXPECT_STREQ(identity, "Orvane");
  EXPECT_GE(dispatch(effect, effGetVendorVersion), 1100);
  EXPECT_EQ(dispatch(effect, effIdentify), fourCharCode('N', 'v', 'E', 'f'));
  EXPECT_EQ(dispatch(effect, effCanBeAutomated, 0), 1);
  EXPECT_EQ(dispatch(effect, effCanBeAutomated, 20), 1);
  EXPECT_EQ(dispatch(effect, effGetVstVersion), 2);
  EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategUnknown);
  EXPECT_EQ(dispatch(effect, effGetNumProgramCategories), 1);
  EXPECT_EQ(dispatch(effect, effGetProgram), 0);
  // Handed to effGetChunk and checked at the end, to show that the refused call left the memory
  // alone.
  char name[64] = "untouched";
  EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, const_cast<char*>("receiveVstEvents")), 0);
  EXPECT_EQ(dispatch(effect, effGetChunk, 0, 0, name), 0);
  EXPECT_EQ(dispatch(effect, effEditKeyDown, 0, 'a'), 0);
  EXPECT_EQ(dispatch(effect, effGetTailSize), 0);
  // An opcode the dispatcher does not know must be answered with 0.
  EXPECT_EQ(dispatch(effect, 9999), 0);
  EXPECT_STREQ(name, "untouched");
}

TEST_F(EffectTest, ParameterTextsThroughTheDispatcher) {
  EXPECT_EQ(text(effGetParamName, 0), "DelayL");
  EXPECT_EQ(text(effGetParamDisplay, 0), "500.0");
  EXPECT_EQ(text(effGetParamLabel, 0), "ms");
  effect->setParameter(effect, 0, 0.0f);
  // Steps of parameter 0 are tenths of a millisecond from 1 to 40000, so the lowest value shows
  // 0.1 and not 0.
  EXPECT_EQ(delay->getParameterStep(0), 1);
  EXPECT_EQ(text(effGetParamDisplay, 0), "0.1");
  effect->setParameter(effect, 0, 1.0f);
  EXPECT_EQ(delay->getParameterStep(0), 40000);
  EXPECT_EQ(text(effGetParamDisplay, 0), "4000.0");
  effect->setParameter(effect, 16, 0.0f);
  // Steps may be negative: parameter 16 runs from -361 to 60, shown in tenths as -36.1 to 6.0.
  EXPECT_EQ(delay->getParameterStep(16), -361);
  EXPECT_EQ(text(effGetParamDisplay, 16), "-36.1");
  effect->setParameter(effect, 16, 1.0f);
  EXPECT_EQ(text(effGetParamDisplay, 16), "6.0");
  EXPECT_EQ(text(effGetParamLabel, 18), "bpm");
}

TEST_F(EffectTest, IndexOutsideTheTable) {
  // 21 is the first index past the table, -1 the nearest below it.
  for (int32_t index : {21, -1, 1000}) {
    char buffer[16];
    std::strcpy(buffer, "keep");
    for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
      dispatch(effect, opcode, index, 0, buffer);
      EXPECT_STREQ(buffer, "keep") << opcode << " " << index;
    }
    EXPECT_EQ(effect->getParameter(effect, index), 0.0f);
    EXPECT_EQ(delay->getParameterStep(index), 0);
    // Cleared on each round, so that the flag seen afterwards comes from this very call.
    delay->gainsDirty = false;
    effect->setParameter(effect, index, 0.5f);
    EXPECT_TRUE(delay->gainsDirty) << "an out-of-range index still raises the flag";
  }
  // The defaults still being in place shows that no stray index landed on a real parameter.
  for (int32_t i = 0; i < params::kNumParams; ++i)
    EXPECT_EQ(effect->getParameter(effect, i), params::defaultValue(i));
}

TEST_F(EffectTest, HostValuesOutsideZeroToOneAreHeld) {
  effect->setParameter(effect, 0, 2.0f);
  EXPECT_EQ(delay->getParameterStep(0), 40000);
  EXPECT_EQ(effect->getParameter(effect, 0), 1.0f);
  effect->setParameter(effect, 16, -3.0f);
  EXPECT_EQ(delay->getParameterStep(16), -361);
  // NaN fails every ordered comparison, so a plain range check can let it through; it has to end
  // as step 0, the lowest.
  effect->setParameter(effect, 1, NAN);
  EXPECT_EQ(delay->getParameterStep(1), 0);
  EXPECT_EQ(effect->getParameter(effect, 1), 0.0f);
  EXPECT_EQ(text(effGetParamDisplay, 1), "1/32");
}

TEST_F(EffectTest, StepAutomationTellsTheHost) {
  delay->setParameterStepAutomated(0, 5000);
  ASSERT_EQ(hostState().automation.size(), 1u);
  EXPECT_EQ(hostState().automation[0].index, 0);
  // Step 5000 in a range of 1 to 40000 is (5000 - 1) / (40000 - 1), the normalized value a host
  // expects instead of the step.
  EXPECT_EQ(hostState().automation[0].value, 0.12497812509536743f);
  delay->setParameterStepAutomated(16, 60);
  ASSERT_EQ(hostState().automation.size(), 2u);
  // 60 is the top step of parameter 16: (60 + 361) / 421 = 1.
  EXPECT_EQ(hostState().automation[1].value, 1.0f);
  EXPECT_EQ(effect->getParameter(effect, 16), 1.0f);
}

TEST_F(EffectTest, ProgramRecordFollowsEveryChange) {
  effect->setParameter(effect, 2, 0.75f);
  delay->setParameterStep(7, 90);
  // Selecting the program again loads its record back into the parameters. A change that had
  // missed the record would be undone here, whether it came as a value or as a step.
  dispatch(effect, effSetProgram, 0, 0);
  EXPECT_EQ(delay->getParameterStep(2), 75);
  EXPECT_EQ(delay->getParameterStep(7), 90);
  // The record keeps normalized values, not steps.
  EXPECT_EQ(delay->programs[0].values[7], params::stepToValue(7, 90));
  // With one program, 1 and -1 are both out of range: the selection and the parameters must stay
  // as they are.
  dispatch(effect, effSetProgram, 0, 1);
  dispatch(effect, effSetProgram, 0, -1);
  EXPECT_EQ(dispatch(effect, effGetProgram), 0);
  EXPECT_EQ(delay->getParameterStep(2), 75);
}

TEST_F(EffectTest, ProgramNames) {
  char name[kVstMaxProgNameLen];
  // The empty name, a short one, and one of 23 characters, which with its terminator fills 24
  // bytes exactly.
  const char* names[] = {"", "x", "Twenty-three characters"};
  for (const char* n : names) {
    dispatch(effect, effSetProgramName, 0, 0, const_cast<char*>(n));
    // Filled with a letter so that a missing terminator makes the comparison fail.
    std::memset(name, 'z', sizeof name);
    dispatch(effect, effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, n);
  }
  char longName[] = "A program name far longer than twenty-four bytes";
  dispatch(effect, effSetProgramName, 0, 0, longName);
  char big[64];
  std::memset(big, 'z', sizeof big);
  dispatch(effect, effGetProgramName, 0, 0, big);
  // A longer name is cut to 23 characters, leaving the last byte for the terminator.
  EXPECT_EQ(std::string(big), std::string(longName, 23));
}
