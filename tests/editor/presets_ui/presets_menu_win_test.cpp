// The editor's Presets menu and the add-preset dialog on a real store file, with the menu
// tracked and the dialogs and message boxes answered through their own windows.
#include "tests/editor/presets_ui/presets_ui_fixture.h"

#include <atomic>

#include "presets/data_line.h"
#include "resources/resource_ids.h"

namespace {

using Texts = std::vector<std::string>;

// With no presets, buildPresetsMenu adds nothing to the two fixed entries, not even a separator.
TEST_F(PresetsUi, EmptyListMenuHoldsOnlyTheFixedEntries) {
  loadStore();
  HMENU menu = makeEditorMenu(*store);
  EXPECT_EQ(menuTexts(menu), (Texts{"Add Preset...", "Preset Manager..."}));
  // The step is queued before trackMenu because tracking blocks until the menu closes; a step
  // queued afterwards would come too late to choose anything.
  driver->onMenu([](HWND window) { chooseMenuPath(window, {"Preset Manager..."}); });
  EXPECT_EQ(trackMenu(menu, owner), ID_PRESET_MANAGER);
  DestroyMenu(menu);
}

TEST_F(PresetsUi, CurrentPresetGetsTheUpdateEntryAndTheRadioCheck) {
  writeStore({{"Lead", ""}, {"Pad", "Synth"}, {"Bass", "synth"}, {"Arp", "Synth"}});
  loadStore();
  // Set before the menu is built, since the update entry and the check mark are put in at that
  // moment from the current id.
  store->setCurrentId(idOf("Pad"));
  HMENU menu = makeEditorMenu(*store);
  // Sorted Arp, Bass, Pad: banks differing only in case make two submenus, in the order met;
  // presets outside any bank come last.
  EXPECT_EQ(menuTexts(menu), (Texts{"Add Preset...", "Update Preset: Pad...", "Preset Manager...",
                                    "-", "Synth >", "synth >", "Lead"}));
  // Submenus are fetched by position: 0 Add, 1 Update, 2 Manager, 3 the separator, 4 Synth, 5
  // synth, 6 Lead. Pad carries the star as the current preset.
  EXPECT_EQ(menuTexts(GetSubMenu(menu, 4)), (Texts{"Arp", "*Pad"}));
  EXPECT_EQ(menuTexts(GetSubMenu(menu, 5)), (Texts{"Bass"}));
  MENUITEMINFOA info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE;
  // TRUE makes the 1 a position, not a command id, so this asks about Pad, the second entry of
  // Synth.
  GetMenuItemInfoA(GetSubMenu(menu, 4), 1, TRUE, &info);
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  // The number is written out rather than taken from the resource header, so renumbering the
  // update command fails here.
  EXPECT_EQ(GetMenuItemID(menu, 1), 1503u);

  driver->onMenu([](HWND window) { chooseMenuPath(window, {"Synth", "Arp"}); });
  int command = trackMenu(menu, owner);
  DestroyMenu(menu);
  EXPECT_EQ(command, idOf("Arp"));
  std::string data;
  // The command is the id of the chosen preset. Choosing it returns true, hands over its data line
  // and moves the current id from Pad to Arp.
  EXPECT_TRUE(presets::choosePreset(*store, command, data));
  EXPECT_EQ(data, kDefaultLine);
  EXPECT_EQ(store->currentId(), idOf("Arp"));
}

TEST_F(PresetsUi, GoneCurrentPresetOffersNoUpdateAndUnknownCommandsDoNothing) {
  writeStore({{"Lead", ""}});
  loadStore();
  // No loaded preset has this id, so there is a current id but nothing to update.
  store->setCurrentId(3999);
  HMENU menu = makeEditorMenu(*store);
  EXPECT_EQ(menuTexts(menu), (Texts{"Add Preset...", "Preset Manager...", "-", "Lead"}));
  DestroyMenu(menu);
  std::string data = "untouched";
  // 0 is what tracking returns when the menu is dismissed. ID_PRESET_BASE is itself no preset, as
  // preset ids lie above it, and 3999 is refused although it is the current id. The update command
  // must not even ask, hence no box shown.
  for (int command : {0, IDC_PM_UPDATE, ID_PRESET_MANAGER, ID_ADD_PRESET, 3999, ID_PRESET_BASE}) {
    EXPECT_FALSE(presets::choosePreset(*store, command, data)) << command;
  }
  EXPECT_EQ(data, "untouched");
  EXPECT_EQ(store->currentId(), 3999);
  EXPECT_TRUE(platform.shown.empty());
}

// The first of the 21 values is 50000 in the file and must come out of choosePreset as 40000, with
// the count still 21.
TEST_F(PresetsUi, ChosenOutOfRangeDataIsClampedWhenApplied) {
  writeStore(
      {{"Far", "", "50000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0"}});
  loadStore();
  HMENU menu = makeEditorMenu(*store);
  driver->onMenu([](HWND window) { chooseMenuPath(window, {"Far"}); });
  int command = trackMenu(menu, owner);
  DestroyMenu(menu);
  std::string data;
  ASSERT_TRUE(presets::choosePreset(*store, command, data));
  int32_t steps[21] = {};
  EXPECT_EQ(presets::readDataLine(data.c_str(), steps), 21);
  EXPECT_EQ(steps[0], 40000);
}

TEST_F(PresetsUi, UpdateAsksAndWritesVersionThreeAndTheCurrentSettings) {
  // Pad starts with version 1 and the default line, so both the new version and the new data can
  // be told from the old ones. The new data is what the owner window answers.
  writeStore({{"Pad", "Synth", kDefaultLine, 1}, {"Lead", ""}});
  loadStore();
  store->setCurrentId(idOf("Pad"));
  const std::string question =
      "Would you like to update the stored parameters for\nthe \"Pad\" preset with the current settings?";
  std::string before = readFile(storePath());

  HMENU menu = makeEditorMenu(*store);
  driver->onMenu([](HWND window) { chooseMenuPath(window, {"Update Preset: Pad..."}); });
  int command = trackMenu(menu, owner);
  DestroyMenu(menu);
  EXPECT_EQ(command, IDC_PM_UPDATE);
  std::string data;
  answerBox(question, IDNO);
  // Data comes back with true when a preset is chosen; an update returns false for Yes as well as
  // No, because it changes the store and gives the editor nothing to apply.
  EXPECT_FALSE(presets::choosePreset(*store, command, data));
  EXPECT_EQ(readFile(storePath()), before);  // No changes nothing

  answerBox(question, IDYES);
  EXPECT_FALSE(presets::choosePreset(*store, command, data));
  // One box for the No and one for the Yes, so index 1 is the second question.
  ASSERT_EQ(platform.shown.size(), 2u);
  EXPECT_EQ(platform.shown[1].title, kCaption);
  EXPECT_EQ(platform.shown[1].kind, presets::MessageKind::YesNo);
  EXPECT_EQ(platform.shown[1].owner, owner);
  EXPECT_EQ(storeKey("Preset1", "Name"), "Pad");
  EXPECT_EQ(storeKey("Preset1", "Version"), "3");
  EXPECT_EQ(storeKey("Preset1", "Data"), kCurrentLine);
  // Lead, the free preset, is saved as Preset2 and keeps its version 1: an update raises the
  // version of the updated preset alone.
  EXPECT_EQ(storeKey("Preset2", "Version"), "1");
}

TEST_F(PresetsUi, AddDialogAddsWithAndWithoutABankAndSaves) {
  writeStore({{"b1", "Drum"}, {"b2", "drums"}, {"b3", "Drums"}, {"b4", "Zap"}});
  loadStore();
  struct Case {
    std::string name, bank;
  } cases[] = {{"Free", ""}, {"Fresh", "NewBank"}, {"Joined", "Zap"}};
  // The rounds share one store, so each adds to what the earlier ones left. The bank list is
  // checked in the first round, before NewBank joins it.
  for (const Case& c : cases) {
    driver->onDialog("Add qz:Delay preset", [&](HWND dialog) {
      HWND box = GetDlgItem(dialog, IDC_BANK_NAME);
      Texts banks;
      char text[256];
      for (int i = 0; i < SendMessageA(box, CB_GETCOUNT, 0, 0); ++i) {
        SendMessageA(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        banks.push_back(text);
      }
      // "drums" starts with "Drum" but not the other way round; "Drums" repeats "drums".
      if (c.bank.empty()) {
        EXPECT_EQ(banks, (Texts{"Drum", "drums", "Zap"}));
      }
      EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
      setText(dialog, IDC_PRESET_NAME, c.name);
      setText(dialog, IDC_BANK_NAME, c.bank);
      clickButton(dialog, IDOK);
    });
    presets::addPresetFromEditor(*store);
    // Checked in every round so that a failed or unused step is reported before the next round
    // queues its own.
    expectNoFailures();
    int32_t id = idOf(c.name);
    // idOf gives -1 for a missing name, so this stops the test before findById's result is
    // dereferenced.
    ASSERT_GT(id, ID_PRESET_BASE) << c.name;
    EXPECT_EQ(store->currentId(), id);
    const presets::Preset* added = store->findById(id);
    EXPECT_EQ(added->bank, c.bank);
    EXPECT_EQ(added->version, 3);
    EXPECT_EQ(added->data, kCurrentLine);
  }
  // Saved, sorted: banks in order, the free preset last.
  Texts names;
  // Four presets written plus three added make seven sections.
  for (int n = 1; n <= 7; ++n) names.push_back(storeKey("Preset" + std::to_string(n), "Name"));
  EXPECT_EQ(names, (Texts{"b1", "b2", "b3", "Fresh", "b4", "Joined", "Free"}));
  EXPECT_EQ(storeKey("Preset4", "Bank"), "NewBank");
  // storeKey returns KEY_NOT_FOUND for a missing key, so an empty text shows that the Bank key is
  // written even for a preset without a bank.
  EXPECT_EQ(storeKey("Preset7", "Bank"), "");
  EXPECT_EQ(storeKey("Preset7", "Version"), "3");
}

// A cancelled dialog saves too, but a save that changes nothing leaves the file alone.
TEST_F(PresetsUi, AddDialogWithoutNameComplainsAndCancelLeavesTheFileAlone) {
  writeStore({{"Lead", ""}});
  loadStore();
  // Saving once puts the file into the form the store itself writes. Without this the save on
  // cancel could have differences to write, and the comparisons below would fail.
  ASSERT_TRUE(store->save());
  const std::string before = readFile(storePath());
  // The stamp shows a rewrite with identical bytes, which comparing the contents would miss.
  const presets::FileStamp stamp = platform.stampOf(storePath());
  // Kept from the first step so that the next one can check that the error box belongs to the
  // dialog and not to the editor window.
  HWND addDialog = nullptr;
  driver->onDialog("Add qz:Delay preset", [&](HWND dialog) {
    addDialog = dialog;
    clickButton(dialog, IDOK);
  });
  driver->onDialog(kCaption, [&](HWND box) {
    EXPECT_EQ(GetWindow(box, GW_OWNER), addDialog);
    EXPECT_EQ(messageBoxText(box), "Unable to add preset because no name was specified.");
    clickButton(box, IDOK);
  });
  // The third step expects the dialog to be there again after the error, so a missing name does
  // not end the add.
  driver->onDialog("Add qz:Delay preset", [](HWND dialog) { clickButton(dialog, IDCANCEL); });
  presets::addPresetFromEditor(*store);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].kind, presets::MessageKind::Error);
  EXPECT_EQ(listed(), (Texts{"/Lead"}));
  EXPECT_EQ(readFile(storePath()), before);
  EXPECT_TRUE(platform.stampOf(storePath()) == stamp) << "the file was written again";
}

// A host window that another thread keeps asking to be painted, as a host's meters do.
std::atomic<int> paints{0};
// Must be true before the thread starts, or its loop ends at once, and false before the thread is
// waited for, or the wait never ends.
std::atomic<bool> invalidating{false};
LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  ++paints;
  PAINTSTRUCT paint;
  // BeginPaint clears the window's update region. Without it Windows would keep sending WM_PAINT,
  // and the count would rise without any new request from the thread.
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  return 0;
}

// The paint messages go to the thread that created the window, so the count rises only while that
// thread handles messages. At one request per 5 ms, a wait of 300 ms allows about 60 paints, well
// above the 20 the test asks for.
DWORD WINAPI keepInvalidating(void* window) {
  while (invalidating) {
    InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
    Sleep(5);
  }
  return 0;
}

// The add waits for another program's lock on the store while the windows of its thread are
// painted, then gives up, saying so, and writes nothing.
TEST_F(PresetsUi, AnAddWaitingForAnotherProgramsLockKeepsTheWindowsPaintedAndSaysSo) {
  writeStore({{"Lead", ""}});
  loadStore();
  const std::string before = readFile(storePath());
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = countingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "qzPresetsTestHostWindow";
  RegisterClassA(&windowClass);
  HWND host = CreateWindowA(windowClass.lpszClassName, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                            0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_TRUE(host);
  std::unique_ptr<presets::FileLock> other;
  // Taken with no waiting and held by this pointer until the test ends, so the add cannot get the
  // lock at any point.
  ASSERT_EQ(platform.lockFile(storePath() + ".lock", 0, other), presets::LockOutcome::Held);
  store->lockWaitMs = 300;
  invalidating = true;
  // Until this thread has been waited for, use EXPECT and not ASSERT: an early return would leave
  // it running.
  HANDLE thread = CreateThread(nullptr, 0, keepInvalidating, host, 0, nullptr);
  int paintsBefore = 0, paintsAfter = 0;
  driver->onDialog("Add qz:Delay preset", [&](HWND dialog) {
    setText(dialog, IDC_PRESET_NAME, "Pad");
    clickButton(dialog, IDOK);
    // Read with the click and again when the message box appears, so that the difference covers
    // the wait for the lock.
    paintsBefore = paints;
  });
  driver->onDialog(kCaption, [&](HWND box) {
    paintsAfter = paints;
    EXPECT_EQ(messageBoxText(box),
              "The presets could not be saved because another program holds the preset "
              "file\n\"" +
                  storePath() + "\"\nNothing was written. Please try again in a moment.");
    // Unlike the missing-name error, this box belongs to the editor window.
    EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
    clickButton(box, IDOK);
  });
  presets::addPresetFromEditor(*store);
  // The thread is stopped before the host window is destroyed, so it does not use a dead handle,
  // and the class can be unregistered only once its window is gone.
  invalidating = false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_GT(paintsAfter - paintsBefore, 20) << "paints while the add waited 300 ms for the lock";
  EXPECT_EQ(readFile(storePath()), before);
  // The new preset is gone from the list as well, so memory and file still agree after the failed
  // save.
  EXPECT_EQ(listed(), (Texts{"/Lead"}));
  DestroyWindow(host);
  UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
