// The plug-in's presets as a user meets them through the real DLL: instances with their editors
// open in real windows, the Presets menu, the add dialog and the Preset Manager answered through
// their own windows, over a real store file that the registry points the plug-in at. The
// file's presets are read before and after with the system's profile services.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_ids.h"
#include "resources/resource_ids.h"
#include "tests/common/machine_key_override.h"
#include "tests/common/plugin_dll.h"
#include "tests/editor/presets_ui/ui_driver.h"
#include "tests/presets/test_files.h"
#include "tools/host/editor_host.h"

namespace {

using Texts = std::vector<std::string>;

constexpr char kCaption[] = "qz:Delay Preset Manager";
constexpr char kAddTitle[] = "Add qz:Delay preset";
constexpr char kRoot[] = "Available qz:Delay presets";
constexpr char kIdentifier[] = "SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}";
// The data line of the effect's default settings, which the editor gives a new preset.
constexpr char kDefaultLine[] =
    "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
constexpr char kStoredLine[] =
    "1234,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
constexpr int kFileNameCombo = 0x47c;  // cmb13 of the common file dialogs
constexpr int kFileNameEdit = 0x480;   // edt1
constexpr int kFileTypeCombo = 0x470;  // cmb1

struct StoredPreset {
  std::string name;
  std::string bank;
  std::string data = kStoredLine;
};

std::string storeText(const std::vector<StoredPreset>& presets) {
  std::string text = "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=" + std::string(kIdentifier) +
                     "\r\nDefaultPreset=1\r\n";
  int number = 1;
  for (const StoredPreset& preset : presets) {
    text += "[Preset" + std::to_string(number++) + "]\r\nVersion=3\r\nName=" + preset.name +
            "\r\nBank=" + preset.bank + "\r\nData=" + preset.data + "\r\n";
  }
  return text;
}

std::string profileValue(const std::string& file, const std::string& section, const char* key) {
  char value[4096] = "";
  GetPrivateProfileStringA(section.c_str(), key, "KEY_NOT_FOUND", value, sizeof value,
                           file.c_str());
  return value;
}

// Every preset section of the file, whatever its number, as "name|bank|data" in file order.
Texts presetsIn(const std::string& file) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // nothing cached
  std::vector<char> names(1 << 20, '\0');
  GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), file.c_str());
  Texts found;
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1) {
    if (_strnicmp(name, "Preset", 6) != 0) continue;
    found.push_back(profileValue(file, name, "Name") + "|" + profileValue(file, name, "Bank") +
                    "|" + profileValue(file, name, "Data"));
  }
  return found;
}

// Another path of the same file, of different text: its short (8.3) form, in capitals.
std::string otherPathOf(const std::string& path) {
  char shortPath[MAX_PATH] = "";
  DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  std::string other = length > 0 && length < MAX_PATH ? shortPath : path;
  CharUpperA(&other[0]);
  return other;
}

struct Instance {
  AEffect* effect = nullptr;
  EditorSession session;
  bool open = false;
};

class PresetsDll : public ::testing::Test {
protected:
  void SetUp() override {
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    ASSERT_NE(pluginModule(), nullptr) << QZ_DLL_PATH;
    ASSERT_TRUE(registry.overridden);
    ASSERT_TRUE(registry.set("", "PluginPath", folder.folder() + "\\"));
    hostState() = HostState();
    driver = std::make_unique<UiDriver>();
  }
  void TearDown() override {
    for (Instance& instance : instances) {
      if (instance.open) closeEditorSession(instance.session);
      if (instance.effect)
        instance.effect->dispatcher(instance.effect, effClose, 0, 0, nullptr, 0.0f);
    }
    expectNoFailures();
  }

  std::string storePath() const { return folder.file("qzDelayVST.ini"); }
  void writeStore(const std::vector<StoredPreset>& presets) {
    writeFile(storePath(), storeText(presets));
  }

  Instance& newInstance() {
    instances.emplace_back();
    instances.back().effect = newEffect();
    EXPECT_NE(instances.back().effect, nullptr);
    return instances.back();
  }
  void openEditor(Instance& instance) {
    std::string error;
    ASSERT_TRUE(openEditorSession(instance.session, instance.effect, EditorHostOptions(), error))
        << error;
    instance.open = true;
    pumpMessages(50);
  }
  void closeEditor(Instance& instance) {
    closeEditorSession(instance.session);
    instance.open = false;
  }
  // Presses the Presets button: the menu and whatever it opens run until all is answered.
  void pressPresets(Instance& instance) {
    HWND button = editorControl(instance.session, editor_ids::kPresetsButton);
    ASSERT_TRUE(button);
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    pumpMessages(30);
    expectNoFailures();
  }
  // The menu's entries as the next press shows them, then the choice.
  void onMenu(Texts* seen, const Texts& choice) {
    driver->onMenu([seen, choice](HWND window) {
      if (seen) *seen = menuTexts(menuOf(window));
      if (choice.empty())
        cancelMenu(window);
      else
        chooseMenuPath(window, choice);
    });
  }
  void onAddDialog(const std::string& name, const std::string& bank = "") {
    driver->onDialog(kAddTitle, [name, bank](HWND dialog) {
      setText(dialog, IDC_PRESET_NAME, name);
      setText(dialog, IDC_BANK_NAME, bank);
      clickButton(dialog, IDOK);
    });
  }
  void addThroughMenu(Instance& instance, const std::string& name, const std::string& bank = "") {
    onMenu(nullptr, {"Add Preset..."});
    onAddDialog(name, bank);
    pressPresets(instance);
  }
  void onManager(UiDriver::Action action) {
    driver->onDialog(kCaption, std::move(action), IDC_PM_TREE);
  }
  // Answers the next message box of the presets; its text goes into shown when given.
  void answerBox(const std::string& text, int button, std::string* shown = nullptr) {
    driver->onDialog(
        kCaption,
        [text, button, shown](HWND box) {
          if (shown)
            *shown = messageBoxText(box);
          else
            EXPECT_EQ(messageBoxText(box), text);
          clickButton(box, button);
        },
        0, IDC_PM_TREE);
  }
  static void selectInTree(HWND manager, const Texts& path) {
    HWND tree = GetDlgItem(manager, IDC_PM_TREE);
    HTREEITEM item = treeItem(tree, path);
    EXPECT_TRUE(item) << path.back();
    TreeView_SelectItem(tree, item);
  }
  static int fileNameField(HWND fileDialog) {
    return GetDlgItem(fileDialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
  }
  void expectNoFailures() {
    for (const std::string& failure : driver->failures) ADD_FAILURE() << failure;
    driver->failures.clear();
    EXPECT_TRUE(driver->finished()) << "steps left over";
  }
  static std::string line(const std::string& name, const std::string& bank,
                          const std::string& data) {
    return name + "|" + bank + "|" + data;
  }

  MachineKeyOverride registry;
  TempFolder folder;
  std::deque<Instance> instances;
  std::unique_ptr<UiDriver> driver;
};

// Two instances in one project, one store file: what one adds or updates is never lost by
// the other's saves, and each menu shows the file's presets as they are.
TEST_F(PresetsDll, TwoEditorsOnOneFileLoseNothingOfEachOther) {
  writeStore({{"base", ""}});
  Instance& a = newInstance();
  Instance& b = newInstance();
  openEditor(a);
  openEditor(b);

  addThroughMenu(b, "fromB");
  EXPECT_EQ(presetsIn(storePath()),
            (Texts{line("base", "", kStoredLine), line("fromB", "", kDefaultLine)}));

  // A's menu shows B's preset, and a cancelled add dialog in A writes nothing over it.
  Texts seen;
  onMenu(&seen, {"Add Preset..."});
  driver->onDialog(kAddTitle, [](HWND dialog) { clickButton(dialog, IDCANCEL); });
  pressPresets(a);
  EXPECT_EQ(seen, (Texts{"Add Preset...", "Preset Manager...", "-", "base", "fromB"}));
  EXPECT_EQ(presetsIn(storePath()),
            (Texts{line("base", "", kStoredLine), line("fromB", "", kDefaultLine)}));

  addThroughMenu(a, "fromA");
  // B updates its current preset (the one it added) into the file as A left it.
  onMenu(&seen, {"Update Preset: fromB..."});
  answerBox(
      "Would you like to update the stored parameters for\nthe \"fromB\" preset with the current settings?",
      IDYES);
  pressPresets(b);
  EXPECT_EQ(seen, (Texts{"Add Preset...", "Update Preset: fromB...", "Preset Manager...", "-",
                         "base", "fromA", "*fromB"}));
  EXPECT_EQ(presetsIn(storePath()),
            (Texts{line("base", "", kStoredLine), line("fromA", "", kDefaultLine),
                   line("fromB", "", kDefaultLine)}));
}

// Leaving the Preset Manager with Save after another instance saved the file: the Manager's
// edits go into the file as it is now, keeping what the other instance added; only an edit that
// meets the other's change of the same preset asks, naming it.
TEST_F(PresetsDll, SavingTheManagerKeepsAnotherInstancesChanges) {
  writeStore({{"a", ""}, {"b", ""}});
  Instance& a = newInstance();
  Instance& b = newInstance();
  openEditor(a);
  openEditor(b);
  onMenu(nullptr, {"b"});
  pressPresets(b);  // b is B's current preset
  HWND buttonB = editorControl(b.session, editor_ids::kPresetsButton);
  auto pressB = [buttonB] {
    PostMessageA(buttonB, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageA(buttonB, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  };

  // A deletes "a" while B adds "c".
  onMenu(nullptr, {"Preset Manager..."});
  onManager([](HWND manager) {
    selectInTree(manager, {kRoot, "a"});
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Do you want to delete the qz:Delay preset \"a\"?", IDYES);
  onManager([&](HWND) { pressB(); });
  onMenu(nullptr, {"Add Preset..."});
  onAddDialog("c");
  onManager([](HWND manager) { clickButton(manager, IDOK); });
  pressPresets(a);
  // B's settings are those of "b", which it loaded.
  EXPECT_EQ(presetsIn(storePath()),
            (Texts{line("b", "", kStoredLine), line("c", "", kStoredLine)}));

  // A deletes "c" (B's current preset, which it added) while B updates it with other
  // settings: asked, and No keeps B's update; A's delete of "b" goes through.
  b.effect->setParameter(b.effect, 0, 0.5f);
  onMenu(nullptr, {"Preset Manager..."});
  onManager([](HWND manager) {
    selectInTree(manager, {kRoot, "c"});
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Do you want to delete the qz:Delay preset \"c\"?", IDYES);
  onManager([&](HWND) { pressB(); });
  onMenu(nullptr, {"Update Preset: c..."});
  answerBox(
      "Would you like to update the stored parameters for\nthe \"c\" preset with the current settings?",
      IDYES);
  onManager([](HWND manager) {
    selectInTree(manager, {kRoot, "b"});
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Do you want to delete the qz:Delay preset \"b\"?", IDYES);
  onManager([](HWND manager) { clickButton(manager, IDOK); });
  answerBox(
      "The preset \"c\", which you deleted, was changed by another instance of qz:Delay since the Preset "
      "Manager opened. Delete it all the same?",
      IDNO);
  pressPresets(a);
  const Texts left = presetsIn(storePath());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("c||", 0), 0u) << left[0];
  EXPECT_NE(left[0], line("c", "", kStoredLine)) << "B's update stands";
  Texts seen;
  onMenu(&seen, {});
  pressPresets(a);
  EXPECT_EQ(seen, (Texts{"Add Preset...", "Preset Manager...", "-", "c"}))
      << "the menu lists the file's presets";
}

// Sections after a damaged one or a gap are not read. The first save keeps the whole old file
// beside the store, says so, and writes the presets that were read with the new one; the
// warning at loading comes once for a state of the file.
TEST_F(PresetsDll, ADamagedFileLosesNoSection) {
  const std::string before = storeText({{"a", ""}}) +
                             "[Preset2]\r\nVersion=3\r\nBank=\r\nData=1\r\n" +
                             "[Preset3]\r\nVersion=3\r\nName=c\r\nBank=\r\nData=3\r\n" +
                             "[Preset5]\r\nVersion=3\r\nName=e\r\nBank=X\r\nData=5\r\n";
  writeFile(storePath(), before);
  const Texts oldPresets = presetsIn(storePath());
  ASSERT_EQ(oldPresets.size(), 4u);
  Instance& instance = newInstance();
  std::string loadWarning;
  answerBox("", IDOK, &loadWarning);
  openEditor(instance);
  expectNoFailures();
  EXPECT_NE(loadWarning.find("3 preset sections of the preset file"), std::string::npos)
      << loadWarning;
  EXPECT_NE(loadWarning.find(storePath()), std::string::npos) << loadWarning;

  closeEditor(instance);
  openEditor(instance);  // no second warning: the driver would report an unanswered box
  pumpMessages(200);
  expectNoFailures();

  std::string saveNotice;
  onMenu(nullptr, {"Add Preset..."});
  onAddDialog("new");
  answerBox("", IDOK, &saveNotice);
  pressPresets(instance);
  const std::string backup = storePath() + ".bak";
  EXPECT_NE(saveNotice.find(storePath()), std::string::npos) << saveNotice;
  EXPECT_NE(saveNotice.find(backup), std::string::npos) << saveNotice;
  EXPECT_EQ(readFile(backup), before);
  EXPECT_EQ(presetsIn(backup), oldPresets);
  EXPECT_EQ(presetsIn(storePath()),
            (Texts{line("a", "", kStoredLine), line("new", "", kDefaultLine)}));

  // Later saves find a whole file: nothing more is kept or said.
  addThroughMenu(instance, "more");
  EXPECT_FALSE(fileExists(backup + "2"));
  EXPECT_EQ(presetsIn(storePath()).size(), 3u);
}

// The export dialog opens in the plug-in folder and offers the store file; exporting into it,
// by whatever path, is refused and the store stays as it was.
TEST_F(PresetsDll, AnExportOverTheStoreFileIsRefused) {
  writeStore({{"kick", "Drums"}, {"pad", ""}});
  const std::string before = readFile(storePath());
  const std::string target = otherPathOf(storePath());
  ASSERT_NE(target, storePath());
  Instance& instance = newInstance();
  openEditor(instance);
  onMenu(nullptr, {"Preset Manager..."});
  onManager([](HWND manager) {
    selectInTree(manager, {kRoot, "Drums"});
    clickButton(manager, IDC_PM_EXPORT);
  });
  driver->onDialog(
      "Export preset bank",
      [&](HWND files) {
        setText(files, fileNameField(files), target);
        clickButton(files, IDOK);
      },
      0, IDYES);
  // The dialog's own question whether to replace the file.
  driver->onDialog(
      "", [](HWND prompt) { clickButton(prompt, IDYES); }, IDYES);
  answerBox("The presets cannot be exported into the preset file of qz:Delay itself:\n\"" + target +
                "\"\nPlease choose another file.",
            IDOK);
  onManager([](HWND manager) { clickButton(manager, IDOK); });
  pressPresets(instance);
  EXPECT_EQ(readFile(storePath()), before);
}

// Menus show names as they are: "&" is no underline, long names end in an ellipsis.
TEST_F(PresetsDll, MenusShowNamesAsTheyAre) {
  const std::string longName = "Long " + std::string(100, 'x');
  writeStore({{"AT&T", "Rock & Roll"}, {longName, ""}});
  Instance& instance = newInstance();
  openEditor(instance);
  onMenu(nullptr, {"Rock && Roll", "AT&&T"});
  pressPresets(instance);
  Texts seen;
  driver->onMenu([&](HWND window) {
    seen = menuTexts(menuOf(window));
    Texts bank = menuTexts(GetSubMenu(menuOf(window), 4));
    EXPECT_EQ(bank, (Texts{"*AT&&T"}));
    cancelMenu(window);
  });
  pressPresets(instance);
  EXPECT_EQ(seen, (Texts{"Add Preset...", "Update Preset: AT&&T...", "Preset Manager...", "-",
                         "Rock && Roll >", longName.substr(0, 61) + "..."}));
}

// Deleting every preset and importing others renumbers the list: the preset that was current
// is gone, and nothing else is offered for update or checked in its place.
TEST_F(PresetsDll, TheCurrentPresetIsForgottenWhenDeleted) {
  writeStore({{"a", ""}, {"b", ""}});
  TempFolder elsewhere;
  const std::string source = elsewhere.file("import.ini");
  writeFile(source, storeText({{"x", ""}, {"y", ""}, {"z", ""}}));
  Instance& instance = newInstance();
  openEditor(instance);
  onMenu(nullptr, {"b"});
  pressPresets(instance);

  onMenu(nullptr, {"Preset Manager..."});
  onManager([](HWND manager) {
    selectInTree(manager, {kRoot});  // the Manager opens on the current preset
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Are you sure you want to delete ALL the qz:Delay banks and presets?", IDYES);
  onManager([](HWND manager) { clickButton(manager, IDC_PM_IMPORT); });
  driver->onDialog("Import Preset(s)", [&](HWND files) {
    setText(files, fileNameField(files), source);
    clickButton(files, IDOK);
  });
  onManager([](HWND manager) { clickButton(manager, IDOK); });
  pressPresets(instance);

  Texts seen;
  onMenu(&seen, {});
  pressPresets(instance);
  EXPECT_EQ(seen, (Texts{"Add Preset...", "Preset Manager...", "-", "x", "y", "z"}));
}

// The current preset outlives the editor's window by what it is, not by its number: after
// another instance renumbered the file, the reopened editor still offers the same preset.
TEST_F(PresetsDll, TheCurrentPresetSurvivesARenumberingWhileTheEditorIsClosed) {
  writeStore({{"a", ""}, {"b", ""}, {"c", ""}});
  Instance& a = newInstance();
  Instance& b = newInstance();
  openEditor(a);
  onMenu(nullptr, {"b"});
  pressPresets(a);
  closeEditor(a);

  openEditor(b);
  onMenu(nullptr, {"Preset Manager..."});
  onManager([](HWND manager) {
    selectInTree(manager, {kRoot, "a"});
    clickButton(manager, IDC_PM_DELETE);
  });
  answerBox("Do you want to delete the qz:Delay preset \"a\"?", IDYES);
  onManager([](HWND manager) { clickButton(manager, IDOK); });
  pressPresets(b);

  openEditor(a);
  Texts seen;
  onMenu(&seen, {});
  pressPresets(a);
  EXPECT_EQ(seen,
            (Texts{"Add Preset...", "Update Preset: b...", "Preset Manager...", "-", "*b", "c"}));
}

// What is typed is what comes back from the file: quotes kept, blanks around trimmed; a name
// the file could not give back is refused with a message and the dialog stays.
TEST_F(PresetsDll, TypedNamesComeBackFromTheFileAsTyped) {
  writeStore({});
  Instance& instance = newInstance();
  openEditor(instance);
  onMenu(nullptr, {"Add Preset..."});
  driver->onDialog(kAddTitle, [](HWND dialog) {
    setText(dialog, IDC_PRESET_NAME, std::string(128, 'n'));
    clickButton(dialog, IDOK);
  });
  answerBox("Unable to add preset because the name is too long (127 characters at most).", IDOK);
  onAddDialog("  \"Quoted\" ", " 'Q' ");
  pressPresets(instance);
  EXPECT_EQ(profileValue(storePath(), "Preset1", "Name"), "\"Quoted\"");
  EXPECT_EQ(profileValue(storePath(), "Preset1", "Bank"), "'Q'");

  closeEditor(instance);
  openEditor(instance);
  Texts seen;
  driver->onMenu([&](HWND window) {
    seen = menuTexts(menuOf(window));
    seen.push_back(menuTexts(GetSubMenu(menuOf(window), 4)).at(0));
    cancelMenu(window);
  });
  pressPresets(instance);
  EXPECT_EQ(seen, (Texts{"Add Preset...", "Update Preset: \"Quoted\"...", "Preset Manager...", "-",
                         "'Q' >", "*\"Quoted\""}));
}

TEST_F(PresetsDll, ImportSaysWhatItCouldNotRead) {
  writeStore({{"a", ""}});
  TempFolder elsewhere;
  const std::string missing = elsewhere.file("missing.ini");
  const std::string damaged = elsewhere.file("damaged.ini");
  writeFile(damaged, storeText({{"x", ""}}) + "[Preset2]\r\nVersion=3\r\nName=y\r\nData=1\r\n" +
                         "[Preset4]\r\nVersion=3\r\nName=z\r\nBank=\r\nData=1\r\n");
  const std::string messages[] = {
      "The file you selected was not found:\n\"" + missing + "\"",
      "1 preset section of the file\n\"" + damaged +
          "\"\ncould not be read and was not imported. The first: [Preset2] lacks its \"Bank\" entry."};
  Instance& instance = newInstance();
  openEditor(instance);
  onMenu(nullptr, {"Preset Manager..."});
  int number = 0;
  for (const std::string& file : {missing, damaged}) {
    onManager([](HWND manager) { clickButton(manager, IDC_PM_IMPORT); });
    driver->onDialog("Import Preset(s)", [file](HWND files) {
      setText(files, fileNameField(files), file);
      clickButton(files, IDOK);
    });
    answerBox(messages[number++], IDOK);
  }
  onManager([](HWND manager) {
    EXPECT_EQ(treeOutline(GetDlgItem(manager, IDC_PM_TREE)),
              std::string(kRoot) + "\n  a\n  x\n  z\n");
    clickButton(manager, IDOK);
  });
  pressPresets(instance);
  EXPECT_EQ(presetsIn(storePath()),
            (Texts{line("a", "", kStoredLine), line("x", "", kStoredLine), line("z", "", "1")}));
}

// A store whose second section lacks its "Bank": the first save keeps the whole file as the
// backup, and the Preset Manager's Import, which offers the backups, brings back every preset
// after the damaged section.
TEST_F(PresetsDll, TheBackupOfADamagedStoreImportsBack) {
  const std::string later = "\r\nVersion=3\r\nName=c\r\nBank=\r\nData=" + std::string(kStoredLine) +
                            "\r\n[Preset4]\r\nVersion=3\r\nName=d\r\nBank=X\r\nData=" +
                            kStoredLine + "\r\n";
  writeFile(storePath(), storeText({{"a", ""}}) +
                             "[Preset2]\r\nVersion=3\r\nName=lost\r\nData=1\r\n" + "[Preset3]" +
                             later);
  const std::string backup = storePath() + ".bak";
  Instance& instance = newInstance();
  std::string warning, notice;
  answerBox("", IDOK, &warning);  // the loading's
  openEditor(instance);
  onMenu(nullptr, {"Add Preset..."});
  onAddDialog("new");
  answerBox("", IDOK, &notice);
  pressPresets(instance);
  ASSERT_TRUE(fileExists(backup)) << notice;

  Texts filters;
  onMenu(nullptr, {"Preset Manager..."});
  onManager([](HWND manager) { clickButton(manager, IDC_PM_IMPORT); });
  driver->onDialog("Import Preset(s)", [&](HWND files) {
    HWND types = GetDlgItem(files, kFileTypeCombo);
    for (int i = 0; i < SendMessageA(types, CB_GETCOUNT, 0, 0); ++i) {
      char text[256] = "";
      SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      filters.push_back(text);
    }
    setText(files, fileNameField(files), backup);
    clickButton(files, IDOK);
  });
  answerBox(
      "The preset \"a\" you are importing already exists in the qz:Delay preset list.\n"
      "Do you want to add it anyway?",
      IDNO);
  answerBox(
      "1 preset section of the file\n\"" + backup +
          "\"\ncould not be read and was not imported. The first: [Preset2] lacks its \"Bank\" entry.",
      IDOK);
  onManager([](HWND manager) { clickButton(manager, IDOK); });
  pressPresets(instance);
  EXPECT_EQ(filters,
            (Texts{"Preset Files (*.ini)", "Preset Backups (*.ini.bak, *.ini.bak2 ... *.ini.bak99)",
                   "All Files (*.*)"}));
  EXPECT_EQ(presetsIn(storePath()),
            (Texts{line("d", "X", kStoredLine), line("a", "", kStoredLine),
                   line("c", "", kStoredLine), line("new", "", kDefaultLine)}));
}

}  // namespace
