// Add Preset, Update Preset and the message boxes on Linux: the real program's GTK dialogs under
// a private Xvfb, driven with real keys, over a real store file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "presets/preset_store.h"
#include "program_fixture.h"
#include "tests/presets/preset_test_platform.h"

using presets::DialogKind;
using presets::MessageKind;
using presets::Reply;

namespace {

// The delay is the first field of the line, so kDub begins "3000,12" and kSlap "1200,12". The
// tests tell by that number whose settings ended up in a section.
const std::string kDub = dataLineWithDelay(3000);
const std::string kSlap = dataLineWithDelay(1200);

}  // namespace

TEST_F(PresetsProgram, AddPutsTheTypedPresetInTheStoreWithTheSettingsOfTheMomentAndMakesItCurrent) {
  // Slap's bank and Echo's bank differ only in case, and "long delays" begins with "Long". These
  // are the two situations the bank list below has to settle: of the first pair one is offered, of
  // the second both.
  writeStore(presetSection(1, "Slap", "Short", kSlap) + presetSection(2, "Dub", "Long", kDub) +
             presetSection(3, "Wash", "long delays", kDub) +
             presetSection(4, "Echo", "SHORT", kSlap));
  openAndWait(*editor, DialogKind::AddPreset, kAddTitle);
  auto shown = editor->query();
  EXPECT_EQ(shown["focus"], "name");
  // Each bank once: one that an entry already offered begins with (ignoring case) is left out,
  // as the Windows box's search leaves it out.
  EXPECT_EQ(shown["bank.items"], "Long\nlong delays\nSHORT\n");

  // The dialog belongs to the host's top-level window and is centred over it.
  const Window dialog = editor->findWindow(kAddTitle);
  EXPECT_EQ(editor->transientFor(dialog), editor->topLevel);
  int x, y, width, height;
  ASSERT_TRUE(editor->geometry(dialog, x, y, width, height));
  // The top-level window is 600 by 450 with its corner at (200, 150), so the centre has to be near
  // (500, 375). The two pixels of tolerance take up the halving of odd sizes.
  EXPECT_NEAR(x + width / 2, 200 + 600 / 2, 2);
  EXPECT_NEAR(y + height / 2, 150 + 450 / 2, 2);
  screenshot(*editor, "add-preset");

  // The settings change while the dialog is open: the preset takes those of the moment it is
  // added, as the Windows dialog asks the editor then.
  editor->settings = dataLineWithDelay(777);
  // The outer spaces are typed on purpose: the store and the current preset are expected to hold
  // "Tape & Dust", trimmed at both ends but with its inner spaces kept.
  editor->type("  Tape & Dust ");
  editor->key("Tab");
  editor->type("Lo-Fi");
  editor->key("Return");
  ASSERT_TRUE(editor->waitClosed());
  // One request for the settings is the whole exchange. A count of 0 would mean that the settings
  // sent at opening were used, which are not the 777 set above.
  EXPECT_EQ(editor->dataRequests, 1);

  // The new preset takes section 1, and Slap, which was there, moves to the end as section 5. The
  // three between them keep their numbers, so the order is part of what is checked.
  EXPECT_EQ(store(), storeFile(presetSection(1, "Tape & Dust", "Lo-Fi", dataLineWithDelay(777)) +
                               presetSection(2, "Dub", "Long", kDub) +
                               presetSection(3, "Wash", "long delays", kDub) +
                               presetSection(4, "Echo", "SHORT", kSlap) +
                               presetSection(5, "Slap", "Short", kSlap)));
  EXPECT_TRUE(editor->current.valid);
  EXPECT_EQ(editor->current.name, "Tape & Dust");
  EXPECT_EQ(editor->current.bank, "Lo-Fi");
  EXPECT_EQ(editor->current.data, dataLineWithDelay(777));
  EXPECT_EQ(programsOn(storePath), 0);
}

TEST_F(PresetsProgram, AddRefusesNoNameAndTooLongANameAndCancelLeavesTheStoreAsItWas) {
  writeStore(presetSection(1, "Slap", "Short", kSlap));
  const std::string before = store();
  openAndWait(*editor, DialogKind::AddPreset, kAddTitle);

  struct Refusal {
    std::string typed;
    const char* message;
  };
  // Three blanks count as no name at all. The second name has 128 characters, one more than the
  // 127 allowed, so it tests the limit at its edge.
  const Refusal refusals[] = {
      {"   ", "Unable to add preset because no name was specified."},
      {std::string(128, 'n'),
       "Unable to add preset because the name is too long (127 characters at most)."},
  };
  for (const Refusal& refusal : refusals) {
    // Control+A selects what the previous round left in the field, so the typed text replaces it.
    // Without it the long name would be appended to the three blanks.
    editor->key("a", "Control_L");
    editor->type(refusal.typed);
    editor->key("Return");
    ASSERT_TRUE(editor->waitForTitle(kCaption));
    auto shown = editor->query();
    EXPECT_EQ(shown["text.text"], refusal.message);
    // The refusal is a second window above the Add dialog, which stays open under it.
    EXPECT_EQ(shown["windows"], "2");
    if (refusal.typed.size() > 100) screenshot(*editor, "add-preset-name-too-long");
    ASSERT_TRUE(editor->pointAt(kCaption));
    editor->key("Return");  // OK
    ASSERT_TRUE(editor->waitForTitle(kAddTitle));
    // No window manager hands the keyboard back once the box is gone, so the Add dialog is given
    // it here. The next round's keys and the final Escape depend on that.
    ASSERT_TRUE(editor->pointAt(kAddTitle));
  }
  editor->key("Escape");
  ASSERT_TRUE(editor->waitClosed());
  EXPECT_EQ(store(), before);
  EXPECT_FALSE(editor->current.valid);
  EXPECT_EQ(editor->currentChanges, 0);
  // A refused name must be stopped before the editor is asked for its settings, so neither the
  // refusals nor the cancel leave a request behind.
  EXPECT_EQ(editor->dataRequests, 0);
}

TEST_F(PresetsProgram, UpdateAsksAboutTheCurrentPresetAndYesWritesVersionThreeAndTheSettings) {
  // The section is stored as version 2. That makes the rewrite visible in the version as well as
  // in the data, and shows that answering No does not convert the section on the way.
  const std::string original = presetSection(1, "Slap", "Short", kSlap, "2");
  struct Case {
    const char* keys[2];
    bool updated;
  };
  const Case cases[] = {
      {{"Return", nullptr}, true},  // Yes is the default button
      {{"n", "Alt_L"}, false},      // No
  };
  for (const Case& test : cases) {
    // Each round starts from the same file and the same current preset, because the Yes round
    // changes both.
    writeStore(original);
    editor->current = presets::PresetKey{true, "Slap", "Short", kSlap};
    // 4321 differs from the stored 1200, so an update that wrote the old data back would fail the
    // comparison below.
    editor->settings = dataLineWithDelay(4321);
    openAndWait(*editor, DialogKind::UpdatePreset, kCaption);
    auto shown = editor->query();
    EXPECT_EQ(shown["text.text"],
              "Would you like to update the stored parameters for\nthe \"Slap\" preset with the "
              "current settings?");
    if (test.updated) screenshot(*editor, "update-preset");
    editor->key(test.keys[0], test.keys[1]);
    ASSERT_TRUE(editor->waitClosed());
    if (test.updated) {
      EXPECT_EQ(store(), storeFile(presetSection(1, "Slap", "Short", dataLineWithDelay(4321))));
      EXPECT_EQ(editor->current.data, dataLineWithDelay(4321));
    } else {
      EXPECT_EQ(store(), storeFile(original));
      EXPECT_EQ(editor->current.data, kSlap);
    }
  }
}

// Each case opens a box, answers it by keyboard alone and compares the reply the editor receives.
// Escape means something different for each kind: OK on an error, nothing on Yes/No, and Cancel
// where there is a Cancel button.
TEST_F(PresetsProgram, MessageBoxesHaveTheWindowsButtonsAndKeys) {
  struct Case {
    MessageKind kind;
    const char* keys[2];
    Reply reply;
  };
  const Case cases[] = {
      {MessageKind::Error, {"Return", nullptr}, Reply::Ok},
      {MessageKind::Error, {"Escape", nullptr}, Reply::Ok},
      {MessageKind::YesNo, {"Return", nullptr}, Reply::Yes},
      {MessageKind::YesNo, {"Right", nullptr}, Reply::No},  // then Return below
      {MessageKind::YesNoCancel, {"Escape", nullptr}, Reply::Cancel},
      {MessageKind::YesNoCancel, {"n", "Alt_L"}, Reply::No},
  };
  for (const Case& test : cases) {
    ASSERT_TRUE(editor->message(test.kind, "A message\nof two lines."));
    ASSERT_TRUE(editor->waitForTitle(kCaption));
    ASSERT_TRUE(editor->pointAt(kCaption));
    if (test.kind == MessageKind::YesNo) {
      editor->key("Escape");  // a Yes/No question must be answered
      // If Escape had closed the box, the query would return no fields and the title would be
      // empty, so this line also proves that the box is still open.
      EXPECT_EQ(editor->query()["title"], kCaption);
    }
    editor->key(test.keys[0], test.keys[1]);
    // Right only moves the focus from Yes to No, so Return has to press it. The condition leaves
    // out the YesNoCancel case, where Alt+N has already answered and a further Return would have
    // no box to go to.
    if (test.reply == Reply::No && test.kind == MessageKind::YesNo) editor->key("Return");
    ASSERT_TRUE(editor->waitClosed());
    EXPECT_EQ(editor->closedWith, test.reply)
        << presets::messageKindName(test.kind) << " " << test.keys[0];
  }
}

TEST_F(PresetsProgram, ClosingTheEditorClosesItsDialogWritingNothingAndLeavesNoProcess) {
  writeStore(presetSection(1, "Slap", "Short", kSlap));
  const std::string before = store();
  openAndWait(*editor, DialogKind::AddPreset, kAddTitle);
  editor->type("Never confirmed");
  ASSERT_EQ(programsOn(storePath), 1);
  editor->client.close();
  // The count is taken straight after close() with no waiting, so close() may return only when the
  // program has ended.
  EXPECT_EQ(programsOn(storePath), 0);
  editor->idleFor(200);
  EXPECT_EQ(editor->findWindow(kAddTitle), 0u);
  EXPECT_EQ(store(), before);
}

// The host killed outright: the program ends with it.
TEST_F(PresetsProgram, AHostThatDiesTakesItsDialogWithIt) {
  writeStore(presetSection(1, "Slap", "Short", kSlap));
  const std::string before = store();
  // The child plays the host with its own FakeEditor, and so with its own X connection and
  // windows. It leaves through _exit, which keeps it from running the parent's test teardown.
  const pid_t host = fork();
  if (host == 0) {
    FakeEditor child(storePath, QZ_PRESETS_PROGRAM);
    child.open(DialogKind::AddPreset);
    child.idleFor(60000);
    _exit(0);
  }
  // Waits up to 10 seconds, 1000 steps of 10 ms, for the child's program to appear.
  for (int i = 0; i < 1000 && programsOn(storePath) == 0; ++i) usleep(10000);
  ASSERT_EQ(programsOn(storePath), 1);
  usleep(300000);
  // SIGKILL cannot be caught, so the child's FakeEditor is never destroyed and client.close() is
  // never called. The program has to notice by itself that its host is gone, and gets up to 3
  // seconds for it below.
  kill(host, SIGKILL);
  waitpid(host, nullptr, 0);
  for (int i = 0; i < 300 && programsOn(storePath) > 0; ++i) usleep(10000);
  EXPECT_EQ(programsOn(storePath), 0);
  EXPECT_EQ(store(), before);
}

// clang-format off
// Both dialogs confirmed, then both editors answer with their settings at the same moment: the
// two programs write the store at once.
TEST_F(PresetsProgram, TwoEditorsInTwoProcessesAddingAtOnceLoseNothing) {
  writeStore(presetSection(1, "Slap", "Short", kSlap));
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  auto tell = [](int fd) { char c = 'y'; return write(fd, &c, 1) == 1; };
  // The read blocks until the other process writes its byte, which is what keeps the steps in
  // order.
  auto hear = [](int fd) { char c = 0; return read(fd, &c, 1) == 1 && c == 'y'; };
  const pid_t other = fork();
  if (other == 0) {
    // At (620, 500) this editor has its centre near (920, 725), against (500, 375) for the first,
    // so the two dialogs come up in different places. Their titles are equal, but findWindow
    // accepts only windows owned by its own topLevel.
    FakeEditor second(storePath, QZ_PRESETS_PROGRAM, 620, 500);
    second.settings = dataLineWithDelay(222);
    const bool opened = second.open(DialogKind::AddPreset) && second.waitForTitle(kAddTitle);
    // The parent is told even when opening failed, because it is blocked in hear() and would
    // otherwise wait on. The failure then shows as exit code 3.
    if (!tell(toParent[1]) || !hear(toChild[0]) || !opened) _exit(3);
    second.pointAt(kAddTitle);
    second.type("Second");
    second.holdIdle = true;
    second.key("Return");
    if (!tell(toParent[1]) || !hear(toChild[0])) _exit(4);
    second.holdIdle = false;
    _exit(second.waitClosed() ? 0 : 1);
  }
  editor->settings = dataLineWithDelay(111);
  ASSERT_TRUE(editor->open(DialogKind::AddPreset));
  ASSERT_TRUE(editor->waitForTitle(kAddTitle));
  // Typing starts only when the second dialog is already up, so no new window appears in the
  // middle of it.
  ASSERT_TRUE(hear(toParent[0]));
  ASSERT_TRUE(editor->pointAt(kAddTitle));
  editor->type("First");
  editor->holdIdle = true;
  editor->key("Return");
  ASSERT_TRUE(tell(toChild[1]));
  ASSERT_TRUE(hear(toParent[0]));
  ASSERT_TRUE(tell(toChild[1]));
  editor->holdIdle = false;
  EXPECT_TRUE(editor->waitClosed());
  int status = -1;
  waitpid(other, &status, 0);
  // The raw status is 0 only for a normal exit with code 0, so a child that failed a step, did not
  // see its dialog close or was killed by a signal is caught here.
  EXPECT_EQ(status, 0);
  const std::string file = store();
  // Section numbers are left out of the comparison, as either program may write first. The bank is
  // empty because only the name was typed.
  EXPECT_NE(file.find("Name=First\r\nBank=\r\nData=" + dataLineWithDelay(111)), std::string::npos) << visible(file);
  EXPECT_NE(file.find("Name=Second\r\nBank=\r\nData=" + dataLineWithDelay(222)), std::string::npos) << visible(file);
  EXPECT_NE(file.find("Name=Slap"), std::string::npos);
}
// clang-format on

// The store's own messages come from the program's dialogs, and nothing is lost: a damaged file
// (its unread sections kept in a backup), a store file not there yet (made), a file another
// instance changed while the dialog was open (both presets kept).
TEST_F(PresetsProgram, AddKeepsEveryPresetOfADamagedMissingOrMeanwhileChangedStore) {
  struct Case {
    const char* what;
    bool storeThere;
    std::string sections;
    std::string message;  // shown after the add, empty for none
  };
  // Section 2 has no Bank line. Section 3 is complete but comes after it and counts as unread too,
  // which makes the 2 sections of the expected message, while Slap before them is kept.
  const std::string damaged = presetSection(1, "Slap", "Short", kSlap) +
                              "[Preset2]\r\nVersion=3\r\nName=No bank\r\nData=" + kDub + "\r\n" +
                              presetSection(3, "Later", "", kDub);
  const Case cases[] = {
      {"damaged", true, damaged,
       "2 preset sections of the preset file\n\"" + storePath +
           "\"\ncould not be read and were left out of the saved presets. The whole file as it was "
           "is kept in\n\"" +
           storePath + ".bak\""},
      {"missing", false, "", ""},
      {"changed meanwhile", true, presetSection(1, "Slap", "Short", kSlap), ""},
  };
  for (const Case& test : cases) {
    // The store and the backup of the previous case are removed, so a .bak file found later can
    // only come from the case being run.
    std::remove(storePath.c_str());
    std::remove((storePath + ".bak").c_str());
    if (test.storeThere) writeStore(test.sections);
    const std::string before = store();
    openAndWait(*editor, DialogKind::AddPreset, kAddTitle);
    if (std::string(test.what) == "changed meanwhile") {
      // Another instance adds its preset while this dialog is open.
      TestPlatform other;
      presets::PresetStore elsewhere(nullptr, nullptr, presets::kPluginName, other);
      other.folder = folder.file("config/qzDelay");
      elsewhere.load(presets::kIdentifier, presets::kStoreFileName);
      presets::Preset theirs;
      theirs.name = "Theirs";
      theirs.data = kDub;
      // This add is saved after the dialog has opened and before it is confirmed. A program that
      // wrote back only what it had read at opening would lose "Theirs".
      elsewhere.addPreset(theirs);
      ASSERT_TRUE(elsewhere.save());
    }
    editor->type("Mine");
    editor->key("Return");
    if (!test.message.empty()) {
      EXPECT_EQ(editor->waitForMessage(), test.message) << test.what;
      screenshot(*editor, "add-preset-damaged-store");
      ASSERT_TRUE(editor->pointAt(kCaption));
      editor->key("Return");
    }
    ASSERT_TRUE(editor->waitClosed()) << test.what;
    const std::string file = store();
    EXPECT_NE(file.find("Name=Mine\r\n"), std::string::npos) << test.what;
    if (test.storeThere) {
      EXPECT_NE(file.find("Name=Slap\r\n"), std::string::npos) << test.what;
    }
    if (std::string(test.what) == "damaged") {
      // The backup has to equal the whole file as it was before the add, including the sections
      // that could not be read.
      EXPECT_EQ(readFile(storePath + ".bak"), before);
    }
    if (std::string(test.what) == "changed meanwhile") {
      EXPECT_NE(file.find("Name=Theirs\r\n"), std::string::npos) << visible(file);
    }
  }
}
