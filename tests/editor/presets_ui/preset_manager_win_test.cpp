// The Preset Manager and its name dialogs on a real store file: the tree, the buttons' enabling,
// deleting, updating, leaving with and without saving, import and export through the common
// file dialogs, the context menu's moves, double-click apply and renaming.
#include "tests/editor/presets_ui/presets_ui_fixture.h"

#include <algorithm>

#include "resources/resource_ids.h"

namespace {

using Texts = std::vector<std::string>;

// Every path handed to treeItem starts with this text, since the banks and the loose presets all
// hang below this one root entry.
constexpr char kRoot[] = "Available qz:Delay presets";
constexpr int kFileNameCombo = 0x47c;  // cmb13 of the common file dialogs
constexpr int kFileNameEdit = 0x480;   // edt1

// A test first queues its steps on the driver and then calls presetManager, which returns once the
// dialog has closed. Whatever needs the open dialog is therefore checked inside a step, and the
// return value, the file and the list as left behind after the call. Each queue has to end with a
// step that closes the Manager, or the call would not come back.
class PresetManager : public PresetsUi {
protected:
  // A step on the Preset Manager itself (the dialog with the tree).
  void onManager(UiDriver::Action action) {
    driver->onDialog(kCaption, std::move(action), IDC_PM_TREE);
  }
  static HWND tree(HWND manager) { return GetDlgItem(manager, IDC_PM_TREE); }
  // A missing entry is reported but does not stop the step: the null item then merely clears the
  // selection. The selection change is handled before the call returns, so the buttons' enabling
  // can be read right after it.
  static void select(HWND manager, const Texts& path) {
    HTREEITEM item = treeItem(tree(manager), path);
    EXPECT_TRUE(item) << path.back();
    TreeView_SelectItem(tree(manager), item);
  }
  static std::string selectedText(HWND manager) {
    return treeText(tree(manager), TreeView_GetSelection(tree(manager)));
  }
  // update, rename, delete, export: 1 enabled, 0 disabled.
  static std::string enabling(HWND manager) {
    std::string out;
    // The order of the ids fixes the order of the digits: "0111" is a selected bank, where only
    // update is disabled.
    for (int id : {IDC_PM_UPDATE, IDC_PM_RENAME, IDC_PM_DELETE, IDC_PM_EXPORT}) {
      out += IsWindowEnabled(GetDlgItem(manager, id)) ? '1' : '0';
    }
    return out;
  }
  static void rightClick(HWND manager, const Texts& path) {
    postTreeClick(tree(manager), treeItem(tree(manager), path), WM_RBUTTONDOWN, WM_RBUTTONUP,
                  false);
  }
  static void doubleClick(HWND manager, const Texts& path) {
    postTreeClick(tree(manager), treeItem(tree(manager), path), WM_LBUTTONDOWN, WM_LBUTTONUP, true);
  }
  static void pressKey(HWND window, UINT key) {
    // Posted rather than sent, so that the key passes through the dialog's message loop, which is
    // where Escape becomes a command; sent straight to the tree it would bypass that.
    PostMessageA(window, WM_KEYDOWN, key, 1);
    // The low word is a repeat count of 1; the two top bits say that the key was down before and
    // is now being released, as a real key-up does.
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
  }
  static int fileNameField(HWND fileDialog) {
    // The common dialog holds its file name in a combo box or in a plain edit field depending on
    // its style, so the control is looked for instead of assumed.
    return GetDlgItem(fileDialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
  }
  static std::string fileDialogFolder(HWND fileDialog) {
    char folder[MAX_PATH] = "";
    // If the dialog does not answer, the buffer keeps its empty string and the caller's comparison
    // with the store's folder fails visibly.
    SendMessageA(fileDialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    return folder;
  }
  // The ids come in list order, so comparing two of these results checks the order of the presets
  // as well as their identity.
  std::vector<int32_t> ids() {
    std::vector<int32_t> out;
    for (const auto& preset : store->presets) out.push_back(preset->id);
    return out;
  }
};

TEST_F(PresetManager, OpensWithTreeIconsCurrentSelectionAndEnablingRules) {
  // Written out of order on purpose: Kick has to move ahead of Snare within Drums, and Lead behind
  // the bank.
  writeStore({{"Snare", "Drums"}, {"Lead", ""}, {"Kick", "Drums"}});
  loadStore();
  // Set before the Manager opens, because the current preset decides which entry is selected at
  // the start.
  store->setCurrentId(idOf("Snare"));
  // Nothing in this step runs yet; it is carried out while the presetManager call at the end of
  // the test has the dialog open.
  onManager([&](HWND manager) {
    EXPECT_EQ(GetWindow(manager, GW_OWNER), owner);
    EXPECT_EQ(store->managerWindow, manager);
    EXPECT_EQ(store->treeWindow, tree(manager));
    EXPECT_EQ(presets::presetManager(*store), 0);  // a second one does not open
    EXPECT_TRUE(SendMessageA(manager, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(treeOutline(tree(manager)),
              std::string(kRoot) + "\n  Drums\n    Kick\n    Snare\n  Lead\n");
    HIMAGELIST images = TreeView_GetImageList(tree(manager), TVSIL_NORMAL);
    EXPECT_EQ(ImageList_GetImageCount(images), 4);
    struct Entry {
      Texts path;
      int image, selectedImage;
      // Presets carry their id as item value, while the root and the banks carry fixed markers
      // that tell them from presets. The value is compared as 32 bits, so the width of LPARAM and
      // its sign extension do not matter.
      uint32_t value;
    } entries[] = {{{kRoot}, 0, 0, 0xAABBCCDD},
                   {{kRoot, "Drums"}, 2, 3, 0xBAADBEEF},
                   {{kRoot, "Drums", "Kick"}, 1, 1, static_cast<uint32_t>(idOf("Kick"))},
                   {{kRoot, "Lead"}, 1, 1, static_cast<uint32_t>(idOf("Lead"))}};
    for (const Entry& e : entries) {
      TVITEMA item = {};
      item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
      item.hItem = treeItem(tree(manager), e.path);
      TreeView_GetItem(tree(manager), &item);
      EXPECT_EQ(item.iImage, e.image) << e.path.back();
      EXPECT_EQ(item.iSelectedImage, e.selectedImage) << e.path.back();
      EXPECT_EQ(static_cast<uint32_t>(item.lParam), e.value) << e.path.back();
    }
    EXPECT_EQ(selectedText(manager), "Snare");
    EXPECT_EQ(GetFocus(), tree(manager));
    EXPECT_EQ(enabling(manager), "1111");
    // The root can be neither updated nor renamed and a bank cannot be updated, whereas deleting
    // and exporting work on all three kinds of entry as long as there are presets.
    select(manager, {kRoot});
    EXPECT_EQ(enabling(manager), "0011");
    select(manager, {kRoot, "Drums"});
    EXPECT_EQ(enabling(manager), "0111");
    select(manager, {kRoot, "Lead"});
    EXPECT_EQ(enabling(manager), "1111");
    clickButton(manager, IDOK);
  });
  // The result is 0 because the dialog was left by a button; only a double-clicked preset gives
  // its id.
  EXPECT_EQ(presets::presetManager(*store), 0);
  // Both handles must be cleared on closing, since a Manager that still counts as open keeps the
  // next one from opening.
  EXPECT_FALSE(store->managerWindow);
  EXPECT_FALSE(store->treeWindow);
  EXPECT_EQ(storeKey("Plug-in", "DefaultPreset"), "1");  // saved
}

// Every entry of a tree with its item value, children indented.
void valuedOutline(HWND tree, HTREEITEM item, int depth, std::string& out) {
  // The loop walks the siblings and the recursion the children. An entry without children gives a
  // null item, which ends the recursion without output.
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    TVITEMA entry = {};
    entry.mask = TVIF_PARAM;
    entry.hItem = item;
    TreeView_GetItem(tree, &entry);
    // A preset of a bank is at depth 2, so with id 7 it reads "    Kick #7". The value is what
    // makes a swap of two equal names show up in a comparison.
    out += std::string(depth * 2, ' ') + treeText(tree, item) + " #" +
           std::to_string(entry.lParam) + "\n";
    valuedOutline(tree, TreeView_GetChild(tree, item), depth + 1, out);
  }
}

HTREEITEM insertItem(HWND tree, HTREEITEM parent, HTREEITEM after, const std::string& text,
                     LPARAM value) {
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  // The structure wants a non-const pointer, but an insert only reads the text and the tree keeps
  // its own copy, so the string need not outlive the call.
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.lParam = value;
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The tree as the Manager used to fill it, entry by entry: each bank looked for among the root's
// entries by its text, each preset of a bank inserted with the tree's own sorted insert.
std::string filledEntryByEntry(HWND parent, const presets::PresetList& list) {
  // The reference tree is never made visible; it only needs a parent window and the control's own
  // sorting.
  HWND tree = CreateWindowA(WC_TREEVIEWA, "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                            nullptr);
  HTREEITEM root = insertItem(tree, TVI_ROOT, TVI_FIRST, "Available qz:Delay presets", 0xAABBCCDD);
  for (const auto& preset : list) {
    // Loose presets are appended as they come and so keep the order of the list; only presets
    // inside a bank are sorted by the tree.
    if (preset->bank.empty()) {
      insertItem(tree, root, TVI_LAST, preset->name, preset->id);
      continue;
    }
    HTREEITEM bank = nullptr;
    for (HTREEITEM child = TreeView_GetChild(tree, root); child && !bank;
         child = TreeView_GetNextSibling(tree, child)) {
      TVITEMA entry = {};
      entry.mask = TVIF_PARAM;
      entry.hItem = child;
      TreeView_GetItem(tree, &entry);
      // The marker is tested before the text, because a loose preset may be called "Drums" too and
      // must not be taken for the bank.
      if (entry.lParam == static_cast<LPARAM>(0xBAADBEEF) &&
          presets::equalsIgnoringCase(treeText(tree, child), preset->bank))
        bank = child;
    }
    // The first preset of a bank gives the entry its spelling; later ones that differ only in
    // letter case join it.
    if (!bank) bank = insertItem(tree, root, TVI_LAST, preset->bank, 0xBAADBEEF);
    // The sorted insert puts an equal name right after the first of its kind: three equal names
    // inserted as 1, 2, 3 end up as 1, 3, 2. This is the order the Manager has to reproduce.
    insertItem(tree, bank, TVI_SORT, preset->name, preset->id);
  }
  std::string out;
  valuedOutline(tree, TreeView_GetRoot(tree), 0, out);
  DestroyWindow(tree);
  return out;
}

// The tree is filled in one pass; its order is exactly the one the entry-by-entry fill with the
// tree's sorted insert gave: letter case, equal names, punctuation the system's comparison
// weighs apart, loose presets and banks named like presets.
TEST_F(PresetManager, TheTreeKeepsTheOrderOfTheSortedInsert) {
  // A hex escape runs on over every hex digit that follows, so a name with a letter from a to f
  // directly after one would have to be split into two literals.
  const char* names[] = {"kick", "Kick",  "KICK",  "Pad", "pad",     "Pad",     "co-op",
                         "coop", "Co-Op", "it's",  "its", "10",      "9",       "1",
                         "a_b",  "a b",   "ab",    "A-B", "\xc9lan", "\xe9lan", "Elan",
                         "",     "~",     "Drums", "&Co", "zz",      "Z"};
  const char* banks[] = {"Drums", "drums", "",          "DRUMS", "Pad", "",
                         "Kick",  "kick",  "\xc9t\xe9", "",      "zz"};
  std::vector<PresetSpec> specs;
  int n = 0;
  for (int round = 0; round < 3; ++round) {
    for (const char* name : names) {
      specs.push_back(
          {name, banks[(n * 7 + round) % (sizeof banks / sizeof banks[0])], std::to_string(n)});
      ++n;
    }
  }
  // Equal names in one bank: each goes right after the first of them.
  for (const char* bank : {"Drums", "drums", "Drums", "DRUMS", "Drums"})
    specs.push_back({"Echo", bank, std::to_string(n++)});
  specs.push_back({"echo", "Drums", std::to_string(n++)});
  writeStore(specs);
  loadStore();
  onManager([&](HWND manager) {
    std::string shown;
    valuedOutline(tree(manager), TreeView_GetRoot(tree(manager)), 0, shown);
    // The reference is filled from the same loaded list that the Manager shows, so ids and input
    // order are equal and only the way of filling differs.
    EXPECT_EQ(shown, filledEntryByEntry(manager, store->presets));
    // Guards against two outlines that agree because both lack entries: 3 * 27 + 5 + 1 = 87
    // presets, one root and five banks (letter case folded) make 93 lines.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'),
              static_cast<long>(specs.size() + 1 + 5));
    clickButton(manager, IDC_PM_CANCEL);
  });
  EXPECT_EQ(presets::presetManager(*store), 0);
}

TEST_F(PresetManager, EmptyListDisablesAllButTheFixedButtonsAndEscapeLeavesQuietly) {
  // There is no store file at this point, and the end of the test checks that opening and leaving
  // the Manager did not create one.
  loadStore();
  onManager([&](HWND manager) {
    EXPECT_EQ(treeOutline(tree(manager)), std::string(kRoot) + "\n");
    EXPECT_EQ(selectedText(manager), kRoot);
    // With no presets even the root loses delete and export, which it has otherwise ("0011").
    EXPECT_EQ(enabling(manager), "0000");
    for (int id : {IDC_PM_ADD, IDC_PM_IMPORT, IDOK, IDC_PM_CANCEL}) {
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(manager, id))) << id;
    }
    pressKey(tree(manager), VK_ESCAPE);
  });
  EXPECT_EQ(presets::presetManager(*store), 0);
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_FALSE(fileExists(storePath()));
}

TEST_F(PresetManager, DeletingTheLastPresetOfABankAndCancelBringsThemBackWithTheirIds) {
  writeStore({{"Kick", "Drums"}, {"Pad", "Synth"}, {"Lead", ""}, {"Solo", ""}});
  loadStore();
  const Texts before = listed();
  const std::vector<int32_t> idsBefore = ids();
  const std::string fileBefore = readFile(storePath());
  onManager([&](HWND manager) {
    select(manager, {kRoot, "Drums", "Kick"});
    // A step ends where another window comes up: the click brings the question, the next step
    // answers it, and the one after that looks at the tree again.
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Do you want to delete the qz:Delay preset \"Kick\"?", IDYES);
  onManager([&](HWND manager) {
    // The bank entry went with its last preset.
    EXPECT_EQ(treeOutline(tree(manager)),
              std::string(kRoot) + "\n  Synth\n    Pad\n  Lead\n  Solo\n");
    EXPECT_EQ(store->modified, 1);
    select(manager, {kRoot, "Lead"});
    pressKey(tree(manager), VK_DELETE);  // the Delete key acts as the delete button
  });
  answerBox("Do you want to delete the qz:Delay preset \"Lead\"?", IDYES);
  onManager([&](HWND manager) {
    EXPECT_EQ(treeOutline(tree(manager)), std::string(kRoot) + "\n  Synth\n    Pad\n  Solo\n");
    EXPECT_EQ(listed(), (Texts{"Synth/Pad", "/Solo"}));
    // The list is modified here, yet the Cancel button drops the changes without asking; Escape in
    // the same state would ask first.
    clickButton(manager, IDC_PM_CANCEL);  // no question
  });
  EXPECT_EQ(presets::presetManager(*store), 0);
  // The two boxes are the questions about deleting; a third would mean that Cancel had asked
  // something.
  EXPECT_EQ(platform.shown.size(), 2u);
  EXPECT_EQ(listed(), before);
  // Names alone would not do: the current preset, the move menu and the Manager's result all refer
  // to presets by id, so the restored list must have the old ones.
  EXPECT_EQ(ids(), idsBefore);
  EXPECT_EQ(readFile(storePath()), fileBefore);
}

TEST_F(PresetManager, DeletingABankTakesEveryCaseOfItsNameAndTheRootTakesAll) {
  writeStore({{"Kick", "Drums"}, {"Snare", "drums"}, {"Pad", "Synth"}, {"Lead", ""}});
  loadStore();
  onManager([&](HWND manager) {
    EXPECT_EQ(treeOutline(tree(manager)),
              std::string(kRoot) + "\n  Drums\n    Kick\n    Snare\n  Synth\n    Pad\n  Lead\n");
    select(manager, {kRoot, "Drums"});
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox(
      "Do you want to delete the qz:Delay preset bank \"Drums\"?\nAll presets contained in "
      "this bank will be lost.",
      IDYES);
  onManager([&](HWND manager) {
    // Snare was stored under "drums" and goes with "Drums", because the tree shows both spellings
    // as one bank.
    EXPECT_EQ(listed(), (Texts{"Synth/Pad", "/Lead"}));
    // The selection falls back to the root, so the same button now asks about everything.
    EXPECT_EQ(selectedText(manager), kRoot);
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Are you sure you want to delete ALL the qz:Delay banks and presets?", IDNO);
  // After No the list is untouched and the root still selected, so the button can be pressed again
  // without selecting anything.
  onManager([&](HWND manager) {
    EXPECT_EQ(listed().size(), 2u);
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Are you sure you want to delete ALL the qz:Delay banks and presets?", IDYES);
  onManager([&](HWND manager) {
    EXPECT_EQ(treeOutline(tree(manager)), std::string(kRoot) + "\n");
    EXPECT_EQ(enabling(manager), "0000");
    clickButton(manager, IDOK);
  });
  EXPECT_EQ(presets::presetManager(*store), 0);
  // Saving an empty list also has to remove the old sections from the file, not just leave them
  // unwritten.
  EXPECT_EQ(storeKey("Preset1", "Version"), "KEY_NOT_FOUND");
}

TEST_F(PresetManager, EscapeAfterAnUpdateAsksToSaveAndKeepsTheVersion) {
  // The preset starts with the default data and version 1, so the end can tell that the update
  // replaced the data and left the version alone.
  writeStore({{"Lead", "", kDefaultLine, 1}});
  loadStore();
  onManager([&](HWND manager) {
    select(manager, {kRoot, "Lead"});
    clickButton(manager, IDC_PM_UPDATE);
  });
  answerBox(
      "Would you like to update the stored parameters for\nthe \"Lead\" preset with the "
      "current settings?",
      IDYES);
  onManager([&](HWND manager) { pressKey(tree(manager), VK_ESCAPE); });
  answerBox("Save changes before exiting the Preset Manager?", IDCANCEL);
  // Cancel in the save question leads back to the open Manager with the changes still pending, so
  // a second Escape asks once more.
  onManager([&](HWND manager) { pressKey(tree(manager), VK_ESCAPE); });
  answerBox("Save changes before exiting the Preset Manager?", IDYES);
  EXPECT_EQ(presets::presetManager(*store), 0);
  ASSERT_EQ(platform.shown.size(), 3u);
  // Index 0 is the question about the update; 1 and 2 are the two save questions.
  EXPECT_EQ(platform.shown[1].kind, presets::MessageKind::YesNoCancel);
  EXPECT_EQ(storeKey("Preset1", "Data"), kCurrentLine);
  EXPECT_EQ(storeKey("Preset1", "Version"), "1");
}

TEST_F(PresetManager, ExportOffersSafeNamesTitlesAndTheStoreFolderFirst) {
  writeStore({{"Kick", "Drums"}, {"A/B: x", ""}});
  loadStore();
  const std::string all = folder.file("all.ini");
  const std::string one = folder.file("one.ini");
  onManager([&](HWND manager) { clickButton(manager, IDC_PM_EXPORT); });  // root selected
  driver->onDialog("Export all presets", [&](HWND files) {
    EXPECT_EQ(dialogText(files, fileNameField(files)), "qz_Delay.ini");
    // Compared without letter case, because the dialog may spell the folder differently from the
    // test.
    EXPECT_EQ(lstrcmpiA(fileDialogFolder(files).c_str(), folder.folder().c_str()), 0)
        << fileDialogFolder(files);
    setText(files, fileNameField(files), all);
    clickButton(files, IDOK);
  });
  onManager([&](HWND manager) {
    select(manager, {kRoot, "A/B: x"});
    clickButton(manager, IDC_PM_EXPORT);
  });
  driver->onDialog("Export preset", [&](HWND files) {
    // Slash, colon and blank each become an underscore, which is why two stand together before the
    // x.
    EXPECT_EQ(dialogText(files, fileNameField(files)), "A_B__x.ini");
    setText(files, fileNameField(files), one);
    clickButton(files, IDOK);
  });
  onManager([&](HWND manager) {
    select(manager, {kRoot, "Drums"});
    clickButton(manager, IDC_PM_EXPORT);
  });
  driver->onDialog("Export preset bank", [&](HWND files) {
    EXPECT_EQ(dialogText(files, fileNameField(files)), "Drums.ini");
    clickButton(files, IDCANCEL);
  });
  onManager([&](HWND manager) { clickButton(manager, IDC_PM_CANCEL); });
  EXPECT_EQ(presets::presetManager(*store), 0);
  // Three dialogs were opened, but the cancelled one does not count.
  EXPECT_EQ(store->saveDialogCount, 2);
  EXPECT_TRUE(platform.shown.empty());  // a cancelled dialog says nothing
  auto key = [](const std::string& file, const char* section, const char* name) {
    char value[256] = "";
    // The file name must be a full path, since this function looks for a bare one in the Windows
    // folder. An absent key gives the default text, so it can be told from an empty value.
    GetPrivateProfileStringA(section, name, "KEY_NOT_FOUND", value, sizeof value, file.c_str());
    return std::string(value);
  };
  EXPECT_EQ(key(all, "Preset1", "Name"), "Kick");
  EXPECT_EQ(key(all, "Preset2", "Name"), "A/B: x");
  // An export of everything carries the plug-in's own settings as well; the export of a single
  // preset holds nothing but that preset.
  EXPECT_EQ(key(all, "Plug-in", "DefaultPreset"), "1");
  EXPECT_EQ(key(one, "Preset1", "Name"), "A/B: x");
  EXPECT_EQ(key(one, "Preset2", "Name"), "KEY_NOT_FOUND");
  EXPECT_EQ(key(one, "Plug-in", "DefaultPreset"), "KEY_NOT_FOUND");
}

TEST_F(PresetManager, ImportAsksAboutDuplicatesAndNoToSavingDropsIt) {
  writeStore({{"Lead", ""}});
  loadStore();
  // The source lies outside the store's folder, so the dialog's starting folder can only come from
  // the store and not from the file to be imported.
  TempFolder elsewhere;
  const std::string source = elsewhere.file("import.ini");
  writeFile(source, std::string("[Plug-in]\r\nCLSID=") + presets::kIdentifier +
                        "\r\n[Preset1]\r\nVersion=1\r\nName=Lead\r\nBank=\r\nData=" + kDefaultLine +
                        "\r\n[Preset2]\r\nVersion=2\r\nName=Echo\r\nBank=Far\r\nData=" +
                        kDefaultLine + "\r\n");
  onManager([&](HWND manager) { clickButton(manager, IDC_PM_IMPORT); });
  driver->onDialog("Import Preset(s)", [&](HWND files) {
    EXPECT_EQ(lstrcmpiA(fileDialogFolder(files).c_str(), folder.folder().c_str()), 0)
        << fileDialogFolder(files);
    setText(files, fileNameField(files), source);
    clickButton(files, IDOK);
  });
  answerBox(
      "The preset \"Lead\" you are importing already exists in the qz:Delay preset list.\n"
      "Do you want to add it anyway?",
      IDNO);
  // No skips just the duplicate: Echo is still imported, and its bank Far appears with it.
  onManager([&](HWND manager) {
    EXPECT_EQ(treeOutline(tree(manager)), std::string(kRoot) + "\n  Far\n    Echo\n  Lead\n");
    pressKey(tree(manager), VK_ESCAPE);
  });
  answerBox("Save changes before exiting the Preset Manager?", IDNO);
  EXPECT_EQ(presets::presetManager(*store), 0);
  EXPECT_EQ(store->openDialogCount, 1);
  // Declining to save takes back the whole import, including the preset that nobody asked about.
  EXPECT_EQ(listed(), (Texts{"/Lead"}));
  EXPECT_EQ(storeKey("Preset2", "Name"), "KEY_NOT_FOUND");
}

TEST_F(PresetManager, ContextMenuMovesToTheRootToANewBankAndToAnotherBank) {
  writeStore({{"Kick", "Drums"},
              {"Snare", "Drums"},
              {"Solo", "X"},
              {"Pad", "Synth"},
              {"pad2", "synth"},
              {"Lead", ""}});
  loadStore();
  onManager([&](HWND manager) { rightClick(manager, {kRoot}); });
  driver->onMenu([&](HWND menu) {
    // A tilde marks a disabled entry. The menu follows the buttons' rules for the root and has no
    // Move Preset there.
    EXPECT_EQ(menuTexts(menuOf(menu)),
              (Texts{"&Add Preset...", "~&Update Preset", "~&Rename...", "&Delete"}));
    cancelMenu(menu);
  });
  onManager([&](HWND manager) { rightClick(manager, {kRoot, "X", "Solo"}); });
  driver->onMenu([&](HWND menu) {
    HMENU popup = menuOf(menu);
    EXPECT_EQ(menuTexts(popup), (Texts{"&Add Preset...", "&Update Preset", "&Rename...", "&Delete",
                                       "-", "Move Preset >"}));
    // Its own bank is left out; each other bank once, by its first preset.
    EXPECT_EQ(menuTexts(GetSubMenu(popup, 5)),
              (Texts{"to Root", "to New Bank...", "-", "Drums", "Synth"}));
    // An entry for a bank has the id of that bank's first preset as its command, which is how the
    // chosen command leads back to a bank name.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(popup, 5), 4), static_cast<UINT>(idOf("Pad")));
    chooseMenuPath(menu, {"Move Preset", "to Root"});
  });
  onManager([&](HWND manager) {
    // Bank X is gone and Solo follows every bank.
    EXPECT_EQ(treeOutline(tree(manager)), std::string(kRoot) +
                                              "\n  Drums\n    Kick\n    Snare\n  Synth\n    Pad\n"
                                              "    pad2\n  Lead\n  Solo\n");
    EXPECT_EQ(selectedText(manager), "Solo");
    EXPECT_EQ(store->modified, 1);
    rightClick(manager, {kRoot, "Solo"});
  });
  driver->onMenu([&](HWND menu) {
    // Solo is outside any bank now, so "to Root" is gone and X, which lost its only preset, is no
    // longer offered.
    EXPECT_EQ(menuTexts(GetSubMenu(menuOf(menu), 5)),
              (Texts{"to New Bank...", "-", "Drums", "Synth"}));
    chooseMenuPath(menu, {"Move Preset", "to New Bank..."});
  });
  driver->onDialog("Move preset \"Solo\" to new bank",
                   [&](HWND dialog) { clickButton(dialog, IDOK); });
  answerBox("Unable to move preset to new bank because no bank name was specified.", IDOK);
  // The refusal brings the name dialog back instead of ending the move, hence a second step for
  // the same title.
  driver->onDialog("Move preset \"Solo\" to new bank", [&](HWND dialog) {
    setText(dialog, IDC_BANK_NAME, "Fresh");
    clickButton(dialog, IDOK);
  });
  onManager([&](HWND manager) {
    EXPECT_EQ(selectedText(manager), "Solo");
    EXPECT_EQ(GetFocus(), tree(manager));
    rightClick(manager, {kRoot, "Drums", "Kick"});
  });
  driver->onMenu([&](HWND menu) { chooseMenuPath(menu, {"Move Preset", "Synth"}); });
  onManager([&](HWND manager) {
    EXPECT_EQ(selectedText(manager), "Kick");
    clickButton(manager, IDOK);
  });
  EXPECT_EQ(presets::presetManager(*store), 0);
  // Kick takes over the spelling of the bank it was moved to, while pad2 keeps its own "synth";
  // moving a preset does not even out the case of the others.
  EXPECT_EQ(listed(),
            (Texts{"Drums/Snare", "Fresh/Solo", "Synth/Kick", "Synth/Pad", "synth/pad2", "/Lead"}));
}

TEST_F(PresetManager, DoubleClickOnAPresetReturnsItAndOnABankOnlyFolds) {
  writeStore({{"Kick", "Drums"}, {"Lead", ""}});
  loadStore();
  onManager([&](HWND manager) { doubleClick(manager, {kRoot, "Drums"}); });
  // That this step finds the Manager at all shows that a double click on a bank does not close it.
  onManager([&](HWND manager) {
    EXPECT_EQ(selectedText(manager), "Drums");
    doubleClick(manager, {kRoot, "Lead"});
  });
  EXPECT_EQ(presets::presetManager(*store), idOf("Lead"));
  EXPECT_TRUE(platform.shown.empty());

  // With changes: the save question first; No still returns the preset and drops the changes.
  onManager([&](HWND manager) {
    select(manager, {kRoot, "Drums", "Kick"});
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Do you want to delete the qz:Delay preset \"Kick\"?", IDYES);
  onManager([&](HWND manager) { doubleClick(manager, {kRoot, "Lead"}); });
  answerBox("Save changes before exiting the Preset Manager?", IDNO);
  // The answer No concerns the deletion only. Lead is still the result, and Kick is back in the
  // list afterwards.
  EXPECT_EQ(presets::presetManager(*store), idOf("Lead"));
  EXPECT_EQ(listed(), (Texts{"Drums/Kick", "/Lead"}));
}

TEST_F(PresetManager, AddFromTheManagerSelectsTheNewPreset) {
  writeStore({{"Kick", "Drums"}});
  loadStore();
  onManager([&](HWND manager) { clickButton(manager, IDC_PM_ADD); });
  driver->onDialog("Add qz:Delay preset", [&](HWND dialog) {
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), store->managerWindow);
    setText(dialog, IDC_PRESET_NAME, "Clap");
    setText(dialog, IDC_BANK_NAME, "Drums");
    clickButton(dialog, IDOK);
  });
  onManager([&](HWND manager) {
    EXPECT_EQ(selectedText(manager), "Clap");
    EXPECT_EQ(GetFocus(), tree(manager));
    EXPECT_EQ(store->currentId(), idOf("Clap"));
    clickButton(manager, IDOK);
  });
  EXPECT_EQ(presets::presetManager(*store), 0);
  // Clap sorts before Kick within Drums, so it is written as the first section although it was
  // added last.
  EXPECT_EQ(storeKey("Preset1", "Name"), "Clap");
  EXPECT_EQ(storeKey("Preset1", "Data"), kCurrentLine);
}

TEST_F(PresetManager, RenamingBanksMergesThemAndLongNamesAreRefused) {
  writeStore({{"Kick", "Drums"}, {"Loop1", "Loops"}, {"Lead", ""}});
  loadStore();
  onManager([&](HWND manager) {
    select(manager, {kRoot, "Drums"});
    clickButton(manager, IDC_PM_RENAME);
  });
  driver->onDialog("Rename qz:Delay bank", [&](HWND dialog) {
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), store->managerWindow);
    EXPECT_EQ(dialogText(dialog, IDC_PRESET_NAME), "Drums");
    // The new name belongs to another bank, so the two become one and their presets are sorted
    // together.
    setText(dialog, IDC_PRESET_NAME, "Loops");
    clickButton(dialog, IDOK);
  });
  onManager([&](HWND manager) {
    EXPECT_EQ(treeOutline(tree(manager)),
              std::string(kRoot) + "\n  Loops\n    Kick\n    Loop1\n  Lead\n");
    // The selection does not follow the renamed bank, so the next rename has to select it again.
    EXPECT_EQ(selectedText(manager), kRoot);
    select(manager, {kRoot, "Loops"});
    clickButton(manager, IDC_PM_RENAME);
  });
  driver->onDialog("Rename qz:Delay bank", [&](HWND dialog) {
    // A change of letter case alone still counts as a rename and rewrites the bank name of each
    // preset in it.
    setText(dialog, IDC_PRESET_NAME, "loops");
    clickButton(dialog, IDOK);
  });
  onManager([&](HWND manager) {
    EXPECT_EQ(listed(), (Texts{"loops/Kick", "loops/Loop1", "/Lead"}));
    select(manager, {kRoot, "Lead"});
    clickButton(manager, IDC_PM_RENAME);
  });
  driver->onDialog("Rename qz:Delay preset", [&](HWND dialog) {
    EXPECT_EQ(dialogText(dialog, IDC_PRESET_NAME), "Lead");
    setText(dialog, IDC_PRESET_NAME, "");
    clickButton(dialog, IDOK);
  });
  answerBox("Unable to rename preset because you did not specify any name.", IDOK);
  // A name the file could not give back is refused, not cut; blanks around it are trimmed.
  driver->onDialog("Rename qz:Delay preset", [&](HWND dialog) {
    setText(dialog, IDC_PRESET_NAME, std::string(128, 'n'));
    clickButton(dialog, IDOK);
  });
  answerBox("Unable to rename preset because the name is too long (127 characters at most).", IDOK);
  driver->onDialog("Rename qz:Delay preset", [&](HWND dialog) {
    // After a refusal the dialog shows what was typed, not the old name, so the user can shorten
    // it.
    EXPECT_EQ(dialogText(dialog, IDC_PRESET_NAME), std::string(128, 'n'));
    // 130 characters are typed, but 127 remain without the blanks. The name is accepted only
    // because it is trimmed before its length is checked.
    setText(dialog, IDC_PRESET_NAME, "  " + std::string(127, 'n') + " ");
    clickButton(dialog, IDOK);
  });
  onManager([&](HWND manager) {
    EXPECT_EQ(selectedText(manager), std::string(127, 'n'));
    clickButton(manager, IDC_PM_RENAME);
  });
  driver->onDialog("Rename qz:Delay preset", [&](HWND dialog) { clickButton(dialog, IDCANCEL); });
  onManager([&](HWND manager) { clickButton(manager, IDOK); });
  EXPECT_EQ(presets::presetManager(*store), 0);
  // Lead is third in the file because the two presets of the bank come before it.
  EXPECT_EQ(storeKey("Preset3", "Name"), std::string(127, 'n'));
  EXPECT_EQ(storeKey("Preset1", "Bank"), "loops");
}

}  // namespace

namespace {

void CALLBACK closeManager(HWND window, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed, so it is stopped before the click closes the window it
  // belongs to.
  KillTimer(window, id);
  clickButton(window, IDC_PM_CANCEL);
}

// Not a check: holds the Preset Manager open for three seconds so that a screenshot can be
// taken (run with --gtest_also_run_disabled_tests and capture the display meanwhile).
TEST_F(PresetManager, DISABLED_HoldsTheManagerOpenForAScreenshot) {
  writeStore({{"Kick", "Drums"}, {"Snare", "Drums"}, {"Pad", "Synth"}, {"Lead", ""}});
  loadStore();
  store->setCurrentId(idOf("Snare"));
  // The step only starts the timer and returns, so the dialog's message loop goes on painting the
  // window; waiting here would freeze it.
  onManager([&](HWND manager) { SetTimer(manager, 1, 3000, closeManager); });
  presets::presetManager(*store);
}

}  // namespace
