// The presets' dialogs as the Linux editor's platform offers them: the editor's own store in this
// process, the program working on its file, and what the program did back in the store when the
// callback comes, which never comes while the dialog is open nor after the editor closed.
#include "editor/presets_ui/program_dialogs.h"
#include "program_fixture.h"
#include "tests/presets/preset_test_platform.h"

using presets::MessageKind;
using presets::Reply;

namespace {

class EditorDialogs : public PresetsProgram {
protected:
  void SetUp() override {
    PresetsProgram::SetUp();
    writeStore(presetSection(1, "Slap", "Short", dataLineWithDelay(1200)) +
               presetSection(2, "Dub", "Long", dataLineWithDelay(3000)));
    platform.folder = folder.file("config/qzDelay");
    store = std::make_unique<presets::PresetStore>(nullptr, nullptr, presets::kPluginName,
                                                   platform);
    store->load(presets::kIdentifier, presets::kStoreFileName);
    dialogs = std::make_unique<presets::ProgramDialogs>([this] { return settings; },
                                                        editor->editorWindow,
                                                        DisplayString(editor->display),
                                                        QZ_PRESETS_PROGRAM);
    editor->driven = &dialogs->dialogClient();
  }
  void TearDown() override {
    dialogs.reset();
    PresetsProgram::TearDown();
  }

  TestPlatform platform;
  std::unique_ptr<presets::PresetStore> store;
  std::unique_ptr<presets::ProgramDialogs> dialogs;
  std::string settings = dataLineWithDelay(555);
};

}  // namespace

TEST_F(EditorDialogs, AnAddedPresetIsInTheEditorsStoreAndCurrentWhenTheCallbackComes) {
  ASSERT_TRUE(dialogs->available());
  int done = 0;
  dialogs->runAddPreset(*store, [&] { ++done; });
  ASSERT_TRUE(editor->waitForTitle(kAddTitle));
  ASSERT_TRUE(editor->pointAt(kAddTitle));
  // A message asked for meanwhile waits for the dialog.
  Reply answer = Reply::Cancel;
  dialogs->ask("Behind the dialog.", kCaption, MessageKind::Error,
               [&](Reply reply) { answer = reply; });
  EXPECT_EQ(editor->query()["title"], kAddTitle);
  editor->type("Added");
  editor->key("Return");
  editor->idleFor(5000, [&] { return done > 0; });
  ASSERT_EQ(done, 1);
  const presets::Preset* current = store->findById(store->currentId());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->name, "Added");
  EXPECT_EQ(current->data, dataLineWithDelay(555));

  ASSERT_EQ(editor->waitForMessage(), "Behind the dialog.");
  ASSERT_TRUE(editor->pointAt(kCaption));
  editor->key("Return");
  editor->idleFor(5000, [&] { return answer == Reply::Ok; });
  EXPECT_EQ(answer, Reply::Ok);
}

TEST_F(EditorDialogs, TheManagersChosenPresetComesBackAsItsIdInTheEditorsStore) {
  int32_t chosen = -1;
  dialogs->runPresetManager(*store, [&](int32_t id) { chosen = id; });
  ASSERT_TRUE(editor->waitForTitle(kManagerTitle));
  ASSERT_TRUE(editor->pointAt(kManagerTitle));
  // A second request brings the open one to the front and is over at once.
  int added = 0;
  dialogs->runAddPreset(*store, [&] { ++added; });
  EXPECT_EQ(added, 1);
  EXPECT_EQ(editor->query()["title"], kManagerTitle);
  editor->key("Home");
  editor->key("KP_Multiply");
  for (int i = 0; i < 5 && editor->query()["tree.selected"] != "2|Slap"; ++i) editor->key("Down");
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(editor->query()["tree.selected.at"].c_str(), "%d,%d", &x, &y), 2);
  editor->click(x, y, 1, 2);
  editor->idleFor(5000, [&] { return chosen != -1; });
  const presets::Preset* preset = store->findById(chosen);
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->name, "Slap");
  EXPECT_EQ(store->currentId(), chosen);
}

TEST_F(EditorDialogs, NoCallbackComesAfterTheEditorClosed) {
  int done = 0;
  dialogs->runPresetManager(*store, [&](int32_t) { ++done; });
  ASSERT_TRUE(editor->waitForTitle(kManagerTitle));
  dialogs->close();
  editor->idleFor(300);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(programsOn(storePath), 0);
}
