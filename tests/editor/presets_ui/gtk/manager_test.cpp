// The Preset Manager on Linux: the real program's GTK dialog over a real store file, driven by
// keys and clicks through XTest, read back through the program's query and the file.
#include <cstdio>

#include "presets/preset_store.h"
#include "program_fixture.h"
#include "tests/presets/preset_test_platform.h"

using presets::DialogKind;

namespace {

const std::string kA = dataLineWithDelay(1000);
const std::string kB = dataLineWithDelay(2000);
const std::string kC = dataLineWithDelay(3000);
const std::string kD = dataLineWithDelay(4000);

// Banks in bank order (two that differ in letter case share the first one's entry), then the
// presets outside any bank.
const std::string kSections = presetSection(1, "Slap", "Short", kA) +
                              presetSection(2, "Tape", "dub", kB) +
                              presetSection(3, "Dub Siren", "Dub", kC) +
                              presetSection(4, "Loose", "", kD);

class PresetManager : public PresetsProgram {
protected:
  void SetUp() override {
    PresetsProgram::SetUp();
    writeStore(kSections);
  }
  void openManager() { openAndWait(*editor, DialogKind::PresetManager, kManagerTitle); }
  std::string selected() { return editor->query()["tree.selected"]; }
  // Moves the tree's selection with the arrow keys to the row "depth|text".
  bool select(const std::string& row) {
    editor->key("Home");
    editor->key("KP_Multiply");  // every bank open, as the Windows tree's key opens them
    for (int step = 0; step < 12; ++step) {
      if (selected() == row) return true;
      editor->key("Down");
    }
    return false;
  }
  // Answers the message box in front (waiting for it) with a key; its text comes back.
  std::string answer(const char* key, const char* modifier = nullptr) {
    const std::string text = editor->waitForMessage();
    EXPECT_FALSE(text.empty()) << "no message box";
    EXPECT_TRUE(editor->pointAt(kCaption));
    editor->key(key, modifier);
    return text;
  }
  // Waits for the Manager to be in front again (the box over it has its title too).
  void backToManager() {
    for (int i = 0; i < 200 && editor->query().count("tree.rows") == 0; ++i) editor->idleFor(30);
    ASSERT_TRUE(editor->waitForTitle(kManagerTitle));
    ASSERT_TRUE(editor->pointAt(kManagerTitle));
  }
};

}  // namespace

TEST_F(PresetManager, OpensOverTheEditorWithTheTreeTheCurrentPresetAndTheWindowsEnablingRules) {
  editor->current = presets::PresetKey{true, "Dub Siren", "Dub", kC};
  openManager();
  auto shown = editor->query();
  EXPECT_EQ(
      shown["tree.rows"],
      "0|Available qz:Delay presets|open\n1|Dub|open\n2|Dub Siren\n2|Tape\n1|Short\n2|Slap\n1|Loose\n");
  EXPECT_EQ(shown["tree.selected"], "2|Dub Siren");
  EXPECT_EQ(shown["focus"], "tree");
  const Window manager = editor->findWindow(kManagerTitle);
  EXPECT_EQ(editor->transientFor(manager), editor->topLevel);
  screenshot(*editor, "preset-manager");

  struct Rule {
    std::string row;
    const char* update;
    const char* rename;
  };
  const Rule rules[] = {{"0|Available qz:Delay presets", "0", "0"},
                        {"1|Dub", "0", "1"},
                        {"2|Tape", "1", "1"}};
  for (const Rule& rule : rules) {
    ASSERT_TRUE(select(rule.row));
    shown = editor->query();
    EXPECT_EQ(shown["update.sensitive"], rule.update) << rule.row;
    EXPECT_EQ(shown["rename.sensitive"], rule.rename) << rule.row;
    EXPECT_EQ(shown["delete.sensitive"], "1");
    EXPECT_EQ(shown["export.sensitive"], "1");
  }
  editor->key("Escape");  // nothing changed: no question
  ASSERT_TRUE(editor->waitClosed());
  EXPECT_EQ(store(), storeFile(kSections));
}

// The tree stands as the Windows tree does (its sorted insert compares as lstrcmp): within a
// bank lower case before upper case, a hyphen weighing only where the letters are equal, an equal
// name right after the first of its name (the list's own order, letters folded, would put the
// bank's presets otherwise); the presets outside any bank keep the list's order, there as here.
TEST_F(PresetManager, TheTreeHasTheOrderOfTheWindowsTree) {
  writeStore(presetSection(1, "Kick", "Drums", kA) + presetSection(2, "co-op", "Drums", kB) +
             presetSection(3, "Coop", "Drums", kC) + presetSection(4, "kick", "Drums", kD) +
             presetSection(5, "coop", "Drums", kA) + presetSection(6, "Kick", "Drums", kB) +
             presetSection(7, "B-side", "", kC) + presetSection(8, "Bside", "", kD));
  openManager();
  EXPECT_EQ(editor->query()["tree.rows"],
            "0|Available qz:Delay presets|open\n1|Drums\n2|coop\n2|co-op\n2|Coop\n2|kick\n2|Kick\n"
            "2|Kick\n1|B-side\n1|Bside\n");
  editor->key("Escape");
  ASSERT_TRUE(editor->waitClosed());
}

TEST_F(PresetManager, DeletedPresetsComeBackWithNoAndGoWithSave) {
  editor->current = presets::PresetKey{true, "Slap", "Short", kA};
  openManager();
  ASSERT_TRUE(select("2|Slap"));
  editor->key("Delete");
  answer("Return");  // Yes
  EXPECT_EQ(editor->query()["tree.rows"].find("Slap"), std::string::npos);
  backToManager();
  editor->key("Escape");
  ASSERT_EQ(editor->waitForMessage(), "Save changes before exiting the Preset Manager?");
  screenshot(*editor, "preset-manager-save-question");
  answer("n", "Alt_L");  // No: the list as it was
  ASSERT_TRUE(editor->waitClosed());
  EXPECT_EQ(store(), storeFile(kSections));
  EXPECT_EQ(editor->current.name, "Slap");

  openManager();
  ASSERT_TRUE(select("1|Short"));
  editor->key("Delete");
  EXPECT_EQ(answer("Return"),
            "Do you want to delete the qz:Delay preset bank \"Short\"?\nAll presets contained in "
            "this bank will be lost.");
  backToManager();
  editor->key("s", "Alt_L");  // Save
  ASSERT_TRUE(editor->waitClosed());
  EXPECT_EQ(store(),
            storeFile(presetSection(1, "Dub Siren", "Dub", kC) +
                      presetSection(2, "Tape", "dub", kB) + presetSection(3, "Loose", "", kD)));
  EXPECT_FALSE(editor->current.valid);  // the current preset was deleted
}

TEST_F(PresetManager, RenameAndMoveByTheContextMenuThenSave) {
  openManager();
  ASSERT_TRUE(select("1|Short"));
  editor->key("r", "Alt_L");
  ASSERT_TRUE(editor->waitForTitle("Rename qz:Delay bank"));
  EXPECT_EQ(editor->query()["name.text"], "Short");
  ASSERT_TRUE(editor->pointAt("Rename qz:Delay bank"));
  editor->key("a", "Control_L");
  editor->type("Echoes");
  editor->key("Return");
  backToManager();
  EXPECT_EQ(
      editor->query()["tree.rows"],
      "0|Available qz:Delay presets|open\n1|Dub\n2|Dub Siren\n2|Tape\n1|Echoes\n2|Slap\n1|Loose\n");

  // Right-click the loose preset; the menu's Move Preset, then "to New Bank...".
  ASSERT_TRUE(select("1|Loose"));
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(editor->query()["tree.selected.at"].c_str(), "%d,%d", &x, &y), 2);
  editor->click(x, y, 3);
  editor->idleFor(300);
  screenshot(*editor, "preset-manager-context-menu");
  // Add, Update, Rename, Delete, Move Preset: the last; its first entry is "to New Bank..."
  // (the preset is in no bank, so there is no "to Root").
  editor->key("Up");
  editor->key("Right");
  editor->idleFor(200);
  screenshot(*editor, "preset-manager-move-menu");
  editor->key("Return");
  ASSERT_TRUE(editor->waitForTitle("Move preset \"Loose\" to new bank"));
  ASSERT_TRUE(editor->pointAt("Move preset \"Loose\" to new bank"));
  editor->key("Return");  // no name: refused
  EXPECT_EQ(answer("Return"),
            "Unable to move preset to new bank because no bank name was specified.");
  ASSERT_TRUE(editor->waitForTitle("Move preset \"Loose\" to new bank"));
  ASSERT_TRUE(editor->pointAt("Move preset \"Loose\" to new bank"));
  editor->type("Alpha");
  editor->key("Return");
  backToManager();
  auto shown = editor->query();
  EXPECT_EQ(shown["tree.selected"], "2|Loose");
  EXPECT_EQ(
      shown["tree.rows"],
      "0|Available qz:Delay presets|open\n1|Alpha|open\n2|Loose\n1|Dub\n2|Dub Siren\n2|Tape\n1|Echoes\n2|Slap\n");
  editor->key("Return");  // the default button: Save
  ASSERT_TRUE(editor->waitClosed());
  EXPECT_EQ(store(), storeFile(presetSection(1, "Loose", "Alpha", kD) +
                               presetSection(2, "Dub Siren", "Dub", kC) +
                               presetSection(3, "Tape", "dub", kB) +
                               presetSection(4, "Slap", "Echoes", kA)));
}

TEST_F(PresetManager, ADoubleClickedPresetIsAppliedAndBecomesCurrent) {
  openManager();
  ASSERT_TRUE(select("2|Tape"));
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(editor->query()["tree.selected.at"].c_str(), "%d,%d", &x, &y), 2);
  editor->click(x, y, 1, 2);
  ASSERT_TRUE(editor->waitClosed());
  ASSERT_EQ(editor->applied.size(), 1u);
  EXPECT_EQ(editor->applied[0], kB);
  EXPECT_EQ(editor->current.name, "Tape");
  EXPECT_EQ(store(), storeFile(kSections));
}

TEST_F(PresetManager, ImportAsksAboutDuplicatesAndExportOverTheStoreIsRefused) {
  const std::string importFile = folder.file("more.ini");
  writeFile(importFile,
            storeFile(presetSection(1, "Slap", "Short", kA) + presetSection(2, "New", "", kB)));
  openManager();
  editor->key("i", "Alt_L");
  ASSERT_TRUE(editor->waitForTitle("Import Preset(s)"));
  screenshot(*editor, "preset-manager-import");
  EXPECT_EQ(
      editor->query()["filters"],
      "Preset Files (*.ini)\nPreset Backups (*.ini.bak, *.ini.bak2 ... *.ini.bak99)\nAll Files (*.*)\n");
  ASSERT_TRUE(editor->pointAt("Import Preset(s)"));
  editor->key("l", "Control_L");
  editor->type(importFile);
  editor->key("Return");
  ASSERT_EQ(editor->waitForMessage(),
            "The preset \"Slap\" you are importing already exists in the qz:Delay preset list.\nDo "
            "you want to add it anyway?");
  screenshot(*editor, "preset-manager-import-duplicate");
  answer("n", "Alt_L");
  backToManager();
  auto shown = editor->query();
  EXPECT_NE(shown["tree.rows"].find("1|New\n"), std::string::npos) << shown["tree.rows"];

  // Export of everything, offered as qz_Delay.ini in the store's folder: typed over the store.
  ASSERT_TRUE(select("0|Available qz:Delay presets"));
  editor->key("e", "Alt_L");
  ASSERT_TRUE(editor->waitForTitle("Export all presets"));
  EXPECT_EQ(editor->query()["filters"], "Preset Files (*.ini)\nAll Files (*.*)\n");
  ASSERT_TRUE(editor->pointAt("Export all presets"));
  editor->key("a", "Control_L");
  editor->type(storePath);
  editor->key("Return");
  editor->idleFor(300);
  screenshot(*editor, "preset-manager-export-replace");
  editor->key("Return");  // GTK asks before it replaces a file
  EXPECT_EQ(answer("Return"),
            "The presets cannot be exported into the preset file of qz:Delay "
            "itself:\n\"" +
                storePath + "\"\nPlease choose another file.");
  backToManager();
  editor->key("s", "Alt_L");
  ASSERT_TRUE(editor->waitClosed());
  EXPECT_EQ(store(),
            storeFile(presetSection(1, "Dub Siren", "Dub", kC) +
                      presetSection(2, "Tape", "dub", kB) + presetSection(3, "Slap", "Short", kA) +
                      presetSection(4, "Loose", "", kD) + presetSection(5, "New", "", kB)));
}

TEST_F(PresetManager, ClosingTheEditorWithUnsavedEditsWritesNothing) {
  openManager();
  ASSERT_TRUE(select("2|Slap"));
  editor->key("Delete");
  answer("Return");
  backToManager();
  editor->client.close();
  EXPECT_EQ(programsOn(storePath), 0);
  EXPECT_EQ(store(), storeFile(kSections));
}

// Save makes the Manager's edits to the file as another instance left it: what that instance
// added stays without a question; where its change meets an edit of the same preset the user is
// asked, naming the preset (Cancel stays in the Manager and writes nothing).
TEST_F(PresetManager, SavingOverAFileAnotherInstanceChangedKeepsItsChangesAndAsksWhereTheyMeet) {
  openManager();
  for (const char* row : {"2|Slap", "2|Tape"}) {
    ASSERT_TRUE(select(row));
    editor->key("Delete");
    answer("Return");
    backToManager();
  }
  TestPlatform other;
  other.folder = folder.file("config/qzDelay");
  presets::PresetStore elsewhere(nullptr, nullptr, presets::kPluginName, other);
  elsewhere.load(presets::kIdentifier, presets::kStoreFileName);
  for (const auto& preset : elsewhere.presets) {
    if (preset->name == "Tape") preset->data = kD;
  }
  presets::Preset theirs;
  theirs.name = "Theirs";
  theirs.data = kA;
  theirs.version = 3;
  elsewhere.addPreset(theirs);
  elsewhere.sort();
  ASSERT_TRUE(elsewhere.save());
  const std::string changed = store();
  const char* question =
      "The preset \"Tape\" of the bank \"dub\", which you deleted, was changed by another instance "
      "of qz:Delay since the Preset Manager opened. Delete it all the same?";
  editor->key("s", "Alt_L");
  EXPECT_EQ(answer("Escape"), question);  // Cancel: the Manager stays open
  backToManager();
  EXPECT_EQ(store(), changed);
  editor->key("s", "Alt_L");
  EXPECT_EQ(answer("n", "Alt_L"), question);  // No: the other instance's change stands
  ASSERT_TRUE(editor->waitClosed());
  EXPECT_EQ(store(),
            storeFile(presetSection(1, "Dub Siren", "Dub", kC) +
                      presetSection(2, "Tape", "dub", kD) + presetSection(3, "Loose", "", kD) +
                      presetSection(4, "Theirs", "", kA)));
}
