// The editor's state as the text an LV2 plug-in keeps for its next UI and its host's project:
// what is written reads back whole, a later version's text still reads, and text that is not
// ours or not whole leaves the state as it was.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_state_text.h"

namespace {

void fill(EditorState& s) {
  for (int i = 0; i < params::kNumParams; ++i) {
    s.otherSetupSteps[i] = params::kTable[i].minStep + i % 2;
    s.undoSteps[i] = params::kTable[i].maxStep - i % 2;
  }
  s.undoControlId = 10005;
  s.activeSetup = 1;
  s.currentPresetId = 3512;
  s.currentPresetKey = {true, "Tape & Dub [2]", "",
                        "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0"};
}

void expectSame(const EditorState& a, const EditorState& b) {
  for (int i = 0; i < params::kNumParams; ++i) {
    EXPECT_EQ(a.otherSetupSteps[i], b.otherSetupSteps[i]) << i;
    EXPECT_EQ(a.undoSteps[i], b.undoSteps[i]) << i;
  }
  EXPECT_EQ(a.undoControlId, b.undoControlId);
  EXPECT_EQ(a.activeSetup, b.activeSetup);
  EXPECT_EQ(a.currentPresetId, b.currentPresetId);
  EXPECT_EQ(a.currentPresetKey.valid, b.currentPresetKey.valid);
  EXPECT_EQ(a.currentPresetKey.name, b.currentPresetKey.name);
  EXPECT_EQ(a.currentPresetKey.bank, b.currentPresetKey.bank);
  EXPECT_EQ(a.currentPresetKey.data, b.currentPresetKey.data);
}

TEST(EditorStateText, WrittenStateReadsBackWhole) {
  EditorState written;
  fill(written);
  EditorState read;
  ASSERT_TRUE(readEditorStateText(editorStateText(written).c_str(), read));
  expectSame(written, read);
  // Without a current preset no key is written, and none is read.
  written.currentPresetId = -1;
  written.currentPresetKey = {};
  EditorState again;
  fill(again);
  ASSERT_TRUE(readEditorStateText(editorStateText(written).c_str(), again));
  expectSame(written, again);
}

TEST(EditorStateText, ALaterVersionWithMoreFieldsStillReads) {
  EditorState written;
  fill(written);
  std::string text = editorStateText(written);
  text.replace(text.find(" 1\n"), 3, " 7\n");
  text += "someLaterField 1 2 3\nnoValueHere\n";
  EditorState read;
  ASSERT_TRUE(readEditorStateText(text.c_str(), read));
  expectSame(written, read);
}

TEST(EditorStateText, ForeignOrBrokenTextKeepsTheState) {
  EditorState before;
  fill(before);
  const char* foreign[] = {"", "qzDelay editor state", "qzDelay editor state x\n",
                           "qzDelay editor state 0\n", "other plug-in 1\nactiveSetup 0\n"};
  for (const char* text : foreign) {
    EditorState s;
    fill(s);
    EXPECT_FALSE(readEditorStateText(text, s)) << text;
    expectSame(before, s);
  }
  // Ours, but with fields that do not read: each keeps its value; steps are held to their ranges.
  EditorState s;
  fill(s);
  ASSERT_TRUE(readEditorStateText(
      "qzDelay editor state 1\nactiveSetup 5\nundoControl 12x\n"
      "otherSetup 1,2,3\nundoSteps 99999,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,"
      "301,100,0, 2,1200,1,-4\n",
      s));
  EXPECT_EQ(s.activeSetup, 0) << "a setup other than B is A";
  EXPECT_EQ(s.undoControlId, 10005);
  EXPECT_EQ(s.otherSetupSteps[0], before.otherSetupSteps[0]) << "a short line sets nothing";
  EXPECT_EQ(s.undoSteps[params::kDelayL], 40000);
  EXPECT_EQ(s.undoSteps[params::kMuteInpt], 0);
}

}  // namespace
