/*
 * Sets up each test with a visible window standing in for the editor, a driver that answers menus
 * and dialogs, and a store reading its file from a temporary folder. A test writes the file, loads
 * the store, queues driver steps and then makes the call that opens a menu or dialog, since that
 * call blocks until the steps have dealt with it. Results are read from the store's list or
 * straight from the file, and leftover steps or driver failures fail the test at teardown.
 */
#include "tests/editor/presets_ui/presets_ui_fixture.h"

#include "resources/resource_ids.h"

#include <cstring>

namespace {

const char kOwnerClass[] = "qzPresetsUiTestEditor";

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam is the address of the caller's char pointer, which receives the text; it must not be
  // freed here.
  if (message == presets::kEditorGetDataMessage) {
    // Like the editor: a new[] text that the store takes over.
    char* text = new char[1024];
    std::strcpy(text, kCurrentLine);
    *reinterpret_cast<char**>(wParam) = text;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeOwnerWindow() {
  // Each test makes a new window, but the class lives as long as the process, and registering its
  // name a second time would fail.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ownerProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kOwnerClass;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    registered = true;
  }
  HWND window = CreateWindowA(kOwnerClass, "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                              512, 410, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return window;
}

}  // namespace

void PresetsUi::SetUp() {
  // The menus are driven by keys; a pointer left over them by an earlier program on the same
  // display would select the entry under it instead.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  platform.folder = folder.folder() + "\\";
  owner = makeOwnerWindow();
  ASSERT_TRUE(owner);
  driver = std::make_unique<UiDriver>();
}

// Failures are collected while the driver still exists, and the store goes before the window whose
// handle it was given.
void PresetsUi::TearDown() {
  expectNoFailures();
  driver.reset();
  store.reset();
  DestroyWindow(owner);
}

// Sections are numbered from 1 in the order given, unsorted: a first spec of Pad in Synth becomes
// [Preset1] with Version=1, Name=Pad and Bank=Synth. Call it before loadStore, which reads the
// file.
void PresetsUi::writeStore(const std::vector<PresetSpec>& presets, const std::string& extra) {
  std::string text = "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=";
  text += presets::kIdentifier;
  text += "\r\n";
  int number = 1;
  for (const PresetSpec& preset : presets) {
    text += "[Preset" + std::to_string(number++) + "]\r\n";
    text += "Version=" + std::to_string(preset.version) + "\r\n";
    text += "Name=" + preset.name + "\r\nBank=" + preset.bank + "\r\nData=" + preset.data + "\r\n";
  }
  writeFile(storePath(), text + extra);
}

presets::PresetStore& PresetsUi::loadStore() {
  store = std::make_unique<presets::PresetStore>(GetModuleHandleA(nullptr), owner,
                                                 presets::kPluginName, platform);
  store->load(presets::kIdentifier, presets::kStoreFileName);
  return *store;
}

// Reads the file, not the loaded store. The fallback text tells a missing key from an empty one.
std::string PresetsUi::storeKey(const std::string& section, const std::string& key) const {
  char value[4096] = "";
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "KEY_NOT_FOUND", value, sizeof value,
                           storePath().c_str());
  return value;
}

// Compares names exactly, including case, and gives the first match, or -1 if there is none.
int32_t PresetsUi::idOf(const std::string& name) {
  for (const auto& preset : store->presets) {
    if (preset->name == name) return preset->id;
  }
  return -1;
}

std::vector<std::string> PresetsUi::listed() {
  std::vector<std::string> out;
  for (const auto& preset : store->presets) out.push_back(preset->bank + "/" + preset->name);
  return out;
}

void PresetsUi::answerBox(const std::string& text, int button) {
  driver->onDialog(
      kCaption,
      [text, button](HWND box) {
        EXPECT_EQ(messageBoxText(box), text);
        clickButton(box, button);
      },
      0, IDC_PM_TREE);
}

void PresetsUi::expectNoFailures() {
  for (const std::string& failure : driver->failures) ADD_FAILURE() << failure;
  // Cleared so that a call in the middle of a test and the one at teardown do not report the same
  // failure twice.
  driver->failures.clear();
  EXPECT_TRUE(driver->finished()) << "steps left over";
}

HMENU makeEditorMenu(presets::PresetStore& store) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, ID_ADD_PRESET, "Add Preset...");
  AppendMenuA(menu, MF_STRING, ID_PRESET_MANAGER, "Preset Manager...");
  // Must follow the fixed entries: the update entry goes in between them and the presets after
  // them. The caller destroys the menu.
  presets::buildPresetsMenu(store, menu);
  return menu;
}

int trackMenu(HMENU menu, HWND owner) {
  RECT rect;
  GetWindowRect(owner, &rect);
  SetForegroundWindow(owner);
  // TPM_RETURNCMD gives back the chosen id instead of sending the owner a command message, and 0
  // if nothing was chosen.
  return TrackPopupMenu(menu, TPM_RETURNCMD, rect.left + 1, rect.top + 40, 0, owner, nullptr);
}
