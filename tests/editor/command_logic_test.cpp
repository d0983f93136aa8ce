// The editor's commands on a real effect object: what each does to the steps, the normalized
// values behind them, the undo state, the setups and the host's automation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/binding_logic.h"
#include "editor/command_logic.h"
#include "editor/editor_ids.h"
#include "editor/help_logic.h"
#include "tests/common/edit_calls.h"
#include "tests/common/effect_fixture.h"

using namespace editor_ids;
using namespace params;

namespace {

// Stands in for the editor window: it keeps the ids passed to refreshControls in call order, so a
// test can check the last refresh or the exact list.
struct RecordingView : BindingView {
  std::vector<int> refreshes;
  void refreshControls(int controlId) override { refreshes.push_back(controlId); }
  uint32_t readUnsignedNumber(int) override { return 0; }
};

// Puts a real ControlBinding and EditorCommands on the fixture's effect, both sharing one
// recording view.
class Commands : public EffectFixture {
protected:
  void SetUp() override {
    EffectFixture::SetUp();
    // The binding comes first because EditorCommands keeps working through it.
    binding = new ControlBinding(delay, &view);
    commands = new EditorCommands(delay, binding, &view);
    // From here the link references, the undo snapshot and the other setup all start from the same
    // initial steps. The automation list is cleared last, so a test counts just the events it
    // causes itself.
    binding->captureLinkRefs();
    binding->takeUndoSnapshot();
    commands->copyToOtherSetup();
    hostState().automation.clear();
  }
  void TearDown() override {
    // Reverse order of creation: the commands were given the binding, and both were given the base
    // fixture's delay.
    delete commands;
    delete binding;
    EffectFixture::TearDown();
  }
  // The host's view of a parameter must follow its step after every whole-array change.
  void expectValuesFollowSteps() {
    for (int32_t i = 0; i < kNumParams; ++i) {
      // Two checks per parameter: its normalized value must map back to its step, and program 0
      // must store that same value.
      EXPECT_EQ(valueToStep(i, delay->getParameter(i)), step(i)) << i;
      EXPECT_FLOAT_EQ(delay->programs[0].values[i], delay->getParameter(i)) << i;
    }
  }

  RecordingView view;
  ControlBinding* binding = nullptr;
  EditorCommands* commands = nullptr;
};

}  // namespace

TEST_F(Commands, UndoIsOneLevelAndItsOwnRedo) {
  // A run of slider moves on one control is one undo step.
  for (int32_t v = 41; v <= 70; ++v) binding->sliderMoved(kFeedbkSliderL, v);
  // The snapshot taken before the first move holds 40. Undo exchanges it with the current 70, so
  // the next undo finds 70 in the snapshot and brings it back.
  commands->undo();
  EXPECT_EQ(step(kFeedbkL), 40);
  // Id 0 is reported when a command changes the whole array or a linked pair, in place of one
  // control's id.
  EXPECT_EQ(view.refreshes.back(), 0);
  expectValuesFollowSteps();
  commands->undo();
  EXPECT_EQ(step(kFeedbkL), 70);
  expectValuesFollowSteps();
  // The loop makes 70 - 41 + 1 = 30 moves. This is a lower bound, so extra events, such as those
  // of a linked partner, do not matter.
  EXPECT_TRUE(hostState().automation.size() >= 30u);
  const size_t automated = hostState().automation.size();
  commands->undo();
  EXPECT_EQ(hostState().automation.size(), automated);  // Undo does not notify the host
}

TEST_F(Commands, BypassAndTheSetupButtonTakeNoSnapshot) {
  set(kLink, 0);
  // Starts from a fresh snapshot, so the MixL move below cannot join an earlier run.
  binding->takeUndoSnapshot();
  binding->sliderMoved(kMixSliderL, 80);  // the last edit: MixL 30 -> 80
  commands->copyToOtherSetup();           // B = A with MixL 80
  binding->sliderMoved(kMixSliderR, 10);
  // Both toggleBypass and switchSetups return the new state, not the previous one.
  EXPECT_EQ(commands->toggleBypass(), 1);
  EXPECT_EQ(delay->editorState.bypassed.load(), 1);
  EXPECT_EQ(commands->switchSetups(), 1);
  EXPECT_EQ(step(kMixR), 30);  // Setup B as copied
  // Undo exchanges with the snapshot of the last run (MixR's, taken before it moved), not with
  // the other setup.
  commands->undo();
  EXPECT_EQ(step(kMixL), 80);
  // MixR tells the cases apart: a snapshot taken by Bypass or by the setup switch would have held
  // 10, and so would the other setup.
  EXPECT_EQ(step(kMixR), 30);
  EXPECT_EQ(commands->toggleBypass(), 0);
  EXPECT_EQ(commands->switchSetups(), 0);
}

TEST_F(Commands, SetupsCopyAndSelect) {
  set(kMixL, 77);
  commands->copyToOtherSetup();
  EXPECT_EQ(delay->editorState.otherSetupSteps[kMixL], 77);
  EXPECT_EQ(step(kMixL), 77);  // no visible change
  set(kMixL, 11);
  // The snapshot is taken before the exchange: MixL 11 goes to undoSteps and also stays behind as
  // setup A's value, while 77 comes in from B.
  commands->selectSetup(1);
  EXPECT_EQ(delay->editorState.activeSetup, 1);
  EXPECT_EQ(step(kMixL), 77);
  EXPECT_EQ(delay->editorState.undoSteps[kMixL], 11);  // the menu's choice is undoable
  expectValuesFollowSteps();
  // Choosing the active setup again changes nothing but still takes a snapshot.
  set(kMixL, 12);
  commands->selectSetup(1);
  // A second exchange would have brought back A's 11 here.
  EXPECT_EQ(step(kMixL), 12);
  EXPECT_EQ(delay->editorState.undoSteps[kMixL], 12);
  commands->copyFromOtherSetup();  // A held MixL 11
  EXPECT_EQ(step(kMixL), 11);
  EXPECT_EQ(delay->editorState.undoSteps[kMixL], 12);
  expectValuesFollowSteps();
}

// Link, tempo mode, XfeedR and Output are moved off their defaults first, so a parameter that
// reset skipped would show.
TEST_F(Commands, ResetKeepsTempoAndNotifiesTheHost) {
  set(kTempo, 1350);
  set(kUseTempo, 0);
  set(kLink, 0);
  set(kXfeedR, 99);
  set(kOutput, -200);
  commands->reset();
  EXPECT_EQ(step(kTempo), 1350);
  EXPECT_EQ(step(kUseTempo), 2);
  EXPECT_EQ(step(kLink), 1);
  EXPECT_EQ(step(kXfeedR), 10);
  EXPECT_EQ(step(kOutput), 0);
  EXPECT_EQ(delay->editorState.undoSteps[kXfeedR], 99);
  std::vector<int32_t> indices;
  for (const AutomationEvent& e : hostState().automation) indices.push_back(e.index);
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < kNumParams; ++i)
    if (i != kTempo) expected.push_back(i);
  // The host gets one event per parameter in index order, including those whose step did not
  // change; Tempo alone is left out.
  EXPECT_EQ(indices, expected);
}

TEST_F(Commands, TempoModeCyclesAndDerivesTheDelays) {
  set(kUseTempo, 0);
  set(kTempo, 1200);
  set(kFactorL, 9);  // 1/2
  set(kDelayL, 777);
  commands->nextTempoMode();
  EXPECT_EQ(step(kUseTempo), 1);
  // Tempo steps are tenths of a BPM and delay steps tenths of a millisecond: 1200 is 120 BPM, a
  // factor of 1 gives 500 ms, and 1/2 gives 250 ms, or 2500. The 777 is overwritten.
  EXPECT_EQ(step(kDelayL), 2500);
  commands->nextTempoMode();
  EXPECT_EQ(step(kUseTempo), 2);
  // Cleared so that the exact comparison below covers the last mode change only.
  view.refreshes.clear();
  commands->nextTempoMode();
  EXPECT_EQ(step(kUseTempo), 0);
  EXPECT_EQ(view.refreshes, std::vector<int>{kTempoModeButton});
  EXPECT_EQ(delay->editorState.undoSteps[kUseTempo], 2);
}

TEST_F(Commands, LinkTakesNewReferencesAndMuteToggles) {
  set(kLink, 0);
  set(kFeedbkL, 20);
  set(kFeedbkR, 50);
  commands->toggleLink();
  EXPECT_EQ(step(kLink), 1);
  // The references are taken when Link goes on, replacing those captured in SetUp. Their
  // difference of 30 is then kept: FeedbkL at 30 puts FeedbkR at 60.
  EXPECT_EQ(binding->reference(kFeedbkL), 20);
  EXPECT_EQ(binding->reference(kFeedbkR), 50);
  binding->sliderMoved(kFeedbkSliderL, 30);
  EXPECT_EQ(step(kFeedbkR), 60);
  commands->toggleMute();
  EXPECT_EQ(step(kMuteInpt), 1);
  EXPECT_EQ(view.refreshes.back(), kMuteButton);
  commands->toggleMute();
  EXPECT_EQ(step(kMuteInpt), 0);
}

TEST_F(Commands, SliderDefaults) {
  set(kUseTempo, 0);
  // partner is a parameter that must follow when linked and must keep its step otherwise. The
  // linked row expects refresh 0 because two sliders change.
  struct Case {
    int slider;
    int32_t link;
    int32_t index, expected;
    int32_t partner, partnerExpected;
    int lastRefresh;
  } cases[] = {
      {kXfeedSliderL, 1, kXfeedL, 40, kXfeedR, 40, 0},
      {kXfeedSliderL, 0, kXfeedL, 40, kXfeedR, 10, kXfeedSliderL},
      {kMixSliderR, 0, kMixR, 30, kMixL, 55, kMixSliderR},
      {kLowFreqSlider, 0, kLowFreq, 0, kHighFreq, 200, kLowFreqSlider},
      {kHighFreqSlider, 0, kHighFreq, 301, kLowFreq, 50, kHighFreqSlider},
  };
  for (const Case& c : cases) {
    set(kLink, c.link);
    set(kXfeedL, 90);
    set(kXfeedR, 10);
    set(kMixL, 55);
    set(kMixR, 90);
    set(kLowFreq, 50);
    set(kHighFreq, 200);
    // Captured from the steps, the Xfeed references would be 90 and 10, and that difference of -80
    // would ask for XfeedR -40. The equal references set next make the expected partner value 40.
    binding->captureLinkRefs();
    binding->setReference(kXfeedL, 40);  // linked: XfeedR follows by the reference difference
    binding->setReference(kXfeedR, 40);
    commands->sliderDefault(c.slider);
    EXPECT_EQ(step(c.index), c.expected) << c.slider;
    EXPECT_EQ(step(c.partner), c.partnerExpected) << c.slider;
    EXPECT_EQ(view.refreshes.back(), c.lastRefresh) << c.slider;
  }
}

TEST_F(Commands, DelaySliderDefaultFollowsTheFactors) {
  set(kUseTempo, 0);
  set(kLink, 1);
  set(kFactorL, 12);  // 1/1
  set(kFactorR, 9);   // 1/2
  set(kDelayL, 1234);
  commands->sliderDefault(kDelaySliderL);
  // The default is 5000 for the slider that was double-clicked; its linked partner is scaled by
  // the ratio of the factors, here 1/2 to 1/1.
  EXPECT_EQ(step(kDelayL), 5000);
  EXPECT_EQ(step(kDelayR), 2500);
  // The references move along with the steps, so later linked moves start from the new pair.
  EXPECT_EQ(binding->reference(kDelayL), 5000);
  EXPECT_EQ(binding->reference(kDelayR), 2500);
  EXPECT_EQ(delay->editorState.undoSteps[kDelayL], 1234);
  commands->sliderDefault(kDelaySliderR);
  // The same rule from the other side: R takes 5000, and L, with twice the factor, becomes 10000.
  EXPECT_EQ(step(kDelayR), 5000);
  EXPECT_EQ(step(kDelayL), 10000);
}

TEST_F(Commands, FactorChoice) {
  set(kUseTempo, 1);
  set(kTempo, 1200);
  commands->chooseFactor(kFactorBoxL, 9);
  EXPECT_EQ(step(kFactorL), 9);
  // Choosing a row in a tempo mode derives the delay at once: half of 500 ms at 120 BPM.
  EXPECT_EQ(step(kDelayL), 2500);
  EXPECT_EQ(delay->editorState.undoSteps[kFactorL], 12);
}

TEST_F(Commands, DataLineAppliesClampedAsOneUndoableChange) {
  set(kLink, 0);
  set(kTempo, 1000);
  // The fields follow parameter order, so DelayL is first, Tempo 19th and MuteInpt last. The rows
  // run on one effect and build on each other: Tempo 50, clamped from -5 in the second row, is
  // still expected in the last two.
  struct Case {
    const char* line;
    int read;
    int32_t delayL, tempo, mute;
  } cases[] = {
      {"50000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,1", 21, 40000, 1200, 1},
      {"2500,12,40,10,30,5000,12,40,10,30,40,0,0,100,301,100,0,0,-5,0,0", 21, 2500, 50, 0},
      {"1234,3", 2, 1234, 50, 0},  // the rest keep their steps
      {"junk", 0, 1234, 50, 0},
  };
  for (const Case& c : cases) {
    // Read again for each row, since even a line with no readable number must take a snapshot of
    // the steps before it.
    const int32_t before = step(kDelayL);
    EXPECT_EQ(commands->applyDataLine(c.line), c.read) << c.line;
    EXPECT_EQ(step(kDelayL), c.delayL) << c.line;
    EXPECT_EQ(step(kTempo), c.tempo) << c.line;
    EXPECT_EQ(step(kMuteInpt), c.mute) << c.line;
    EXPECT_EQ(delay->editorState.undoSteps[kDelayL], before) << c.line;
    // -2 in place of a control id marks a forced snapshot, one that belongs to no slider's run.
    EXPECT_EQ(delay->editorState.undoControlId, -2);
    EXPECT_EQ(view.refreshes.back(), 0);
  }
}

TEST(HelpPath, RegistryRulesAndFallback) {
  // The order tested is plug-in path, server path, fallback folder. An empty path counts as absent
  // even when its flag is set, a missing final backslash is added, and the server path loses its
  // file name. A server path without a folder comes back unchanged, and with no source at all the
  // result is empty.
  struct Case {
    bool hasPluginPath;
    const char* pluginPath;
    bool hasServerPath;
    const char* serverPath;
    const char* fallback;
    const char* expected;
  } cases[] = {
      {true, "C:\\Plugins\\", true, "D:\\x.dll", "E:\\", "C:\\Plugins\\OrvaneqzDelay.chm"},
      {true, "C:\\Plugins", false, "", "", "C:\\Plugins\\OrvaneqzDelay.chm"},
      {false, "", true, "C:\\Plugins\\Delay.dll", "E:\\", "C:\\Plugins\\OrvaneqzDelay.chm"},
      {true, "", true, "C:\\Plugins\\Delay.dll", "", "C:\\Plugins\\OrvaneqzDelay.chm"},
      {false, "", true, "Delay.dll", "E:\\", "Delay.dll"},
      {false, "", false, "", "C:\\VST\\", "C:\\VST\\OrvaneqzDelay.chm"},
      {false, "", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // A new location for each row, so no path carries over from the row before.
    presets::StoreLocation location;
    location.hasPluginPath = c.hasPluginPath;
    location.pluginPath = c.pluginPath;
    location.hasServerPath = c.hasServerPath;
    location.serverPath = c.serverPath;
    location.fallbackFolder = c.fallback;
    EXPECT_EQ(helpFilePath(location), c.expected) << c.pluginPath << "|" << c.serverPath;
  }
  // 259 characters and the terminating null just fill a MAX_PATH buffer of 260.
  EXPECT_TRUE(helpPathFits(std::string(259, 'a')));
  EXPECT_FALSE(helpPathFits(std::string(260, 'a')));
  EXPECT_EQ(helpErrorText("C:\\x.chm"), "Unable to open the Orvane:qz Delay help file:\nC:\\x.chm");
}

// The programs Wine's browser launcher tries, as its registry value reads, and the message
// that names them with the page when it finds none.
TEST(HelpPath, WineBrowserListAndTheNoBrowserMessage) {
  using Names = std::vector<std::string>;
  const Names defaults = {"xdg-open", "/usr/bin/open", "firefox", "konqueror",
                          "mozilla",  "opera",         "dillo"};
  struct ListCase {
    const char* registry;  // null: no value
    size_t size;
    Names programs;
  } lists[] = {
      {nullptr, 0, defaults},
      {"chromium,firefox --new-window", 29, {"chromium", "firefox"}},
      {"a,,b", 4, {"a"}},             // the list ends at an empty entry
      {"a, b,c", 6, {"a", "", "c"}},  // a blank first: no program
      {"a\0b\0\0", 5, {"a", "b"}},    // a multi-string
      {"", 0, {}},
  };
  for (const ListCase& c : lists) {
    const std::string value = c.registry ? std::string(c.registry, c.size) : "";
    EXPECT_EQ(wineBrowserPrograms(c.registry ? &value : nullptr), c.programs) << value;
  }
  EXPECT_EQ(helpNoBrowserText("/p/index.html", {"a", "", "/b/c"}),
            "No web browser was found to show the Orvane:qz Delay help: Wine's browser launcher "
            "found none of the programs it tries (a, /b/c). Open this page in your "
            "browser:\n/p/index.html");
  EXPECT_NE(helpNoBrowserText("/p", {}).find("(none listed)"), std::string::npos);
}

// The commands frame what they change in the host's gestures: those that write through the
// host's automation around their writes, Undo and the setups, which tell the host of no step,
// around the parameters the exchange changes, and nothing where nothing changes.
TEST_F(Commands, CommandsFrameWhatTheyChange) {
  using Lines = std::vector<std::string>;
  auto calls = [] {
    const Lines lines = editCallLines(hostState().editCalls);
    EXPECT_EQ(gestureBreach(hostState().editCalls), "");
    hostState().editCalls.clear();
    return lines;
  };
  hostState().editCalls.clear();
  binding->textTyped(kMixBoxL, "12");
  calls();
  commands->undo();
  EXPECT_EQ(calls(), (Lines{"begin 4", "begin 9", "end 4", "end 9"}));  // Link on: MixR followed
  commands->toggleMute();
  EXPECT_EQ(calls(), (Lines{"begin 20", "automate 20", "end 20"}));
  commands->copyToOtherSetup();
  commands->switchSetups();
  EXPECT_TRUE(calls().empty());  // both setups hold the same steps
  commands->toggleMute();
  calls();
  commands->selectSetup(0);
  EXPECT_EQ(calls(), (Lines{"begin 20", "end 20"}));
  commands->copyFromOtherSetup();
  EXPECT_EQ(calls(), (Lines{"begin 20", "end 20"}));
  commands->reset();
  const Lines reset = calls();
  EXPECT_EQ(reset.size(), 60u);  // the 20 parameters Reset writes, each begun, written, ended
  EXPECT_EQ(reset.front(), "begin 0");
  EXPECT_EQ(reset.back(), "end 20");
  commands->applyDataLine("50000,3,90,20,70, 2500,4,80,30,60, 99,50,20,120,250,80,-20, 0,1500,0,1");
  EXPECT_EQ(calls().size(), 63u);  // every parameter of the line
  commands->chooseFactor(kFactorBoxR, 9);
  EXPECT_EQ(calls(), (Lines{"begin 6", "automate 6", "end 6"}));  // no tempo, no Link
  commands->nextTempoMode();
  EXPECT_EQ(calls(), (Lines{"begin 17", "begin 0", "begin 5", "automate 17", "automate 0",
                            "automate 5", "end 17", "end 0", "end 5"}));
}
