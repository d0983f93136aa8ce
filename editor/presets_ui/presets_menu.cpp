// The editor's Presets menu: the update entry, the presets with banks as submenus, the update
// question, and the add-preset dialog (opened from the menu and from the Preset Manager).
#include <windows.h>

#include <cstring>
#include <vector>

#include "preset_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

const char kUpdateEntry[] = "Update Preset: %s...";
const char kAddTitle[] = "Add %s preset";
const char kAddWithoutName[] = "Unable to add preset because no name was specified.";
const char kAddNameTooLong[] = "Unable to add preset because the name is too long (127 characters at most).";
const char kAddBankTooLong[] =
    "Unable to add preset because the bank name is too long (127 characters at most).";

struct BankSubmenu {
  std::string bank;
  HMENU submenu;
};

// The submenu made for bank, compared exactly; null when none. The fixed commands and presets
// outside any bank have no submenu, so a bank named like one of them still gets its own.
HMENU findBankSubmenu(const std::vector<BankSubmenu>& made, const std::string& bank) {
  for (const BankSubmenu& entry : made) {
    if (entry.bank == bank) return entry.submenu;
  }
  return nullptr;
}

void checkLastEntry(HMENU menu) {
  UINT last = static_cast<UINT>(GetMenuItemCount(menu) - 1);
  CheckMenuRadioItem(menu, last, last, last, MF_BYPOSITION);
}

struct AddDialogState {
  PresetStore* store;
  Preset* added;
  bool confirmed;
};

void fillBankBox(HWND box, const PresetStore& store) {
  for (const auto& preset : store.presets) {
    if (preset->bank.empty()) continue;
    // CB_FINDSTRING finds an entry that begins with the text, ignoring case.
    if (SendMessageA(box, CB_FINDSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(preset->bank.c_str())) != CB_ERR) {
      continue;
    }
    SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(preset->bank.c_str()));
  }
}

void initAddDialog(HWND dialog, PresetStore& store) {
  SetWindowTextA(dialog, formatText(kAddTitle, store.pluginName.c_str()).c_str());
  centreOverOwner(dialog);
  fillBankBox(GetDlgItem(dialog, IDC_BANK_NAME), store);
}

// The add button: a new preset from the current settings, or a message when there is no name
// or a name the file could not give back.
void addFromDialog(HWND dialog, AddDialogState& state) {
  PresetStore& store = *state.store;
  std::string name = trimBlanks(dialogItemText(dialog, IDC_PRESET_NAME));
  std::string bank = trimBlanks(dialogItemText(dialog, IDC_BANK_NAME));
  const char* refusal = name.empty()              ? kAddWithoutName
                        : !fitsNameBuffer(name) ? kAddNameTooLong
                        : !fitsNameBuffer(bank) ? kAddBankTooLong
                                                  : nullptr;
  if (refusal) {
    store.showMessage(dialog, MessageKind::Error, refusal);
    return;
  }
  Preset& preset = *state.added;
  preset.name = name;
  preset.version = kCreatedVersion;
  store.requestCurrentData(preset);
  preset.bank = bank;
  state.confirmed = true;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK addDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      initAddDialog(dialog, *reinterpret_cast<AddDialogState*>(lParam)->store);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* state = reinterpret_cast<AddDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
      if (LOWORD(wParam) == IDOK) addFromDialog(dialog, *state);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

void centreOverOwner(HWND dialog) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (!owner) return;
  RECT ownerRect, dialogRect;
  GetWindowRect(owner, &ownerRect);
  GetWindowRect(dialog, &dialogRect);
  int width = dialogRect.right - dialogRect.left;
  int height = dialogRect.bottom - dialogRect.top;
  int left = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
  int top = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
  SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The whole text, however long: a name too long for the file is refused, never cut.
std::string dialogItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(item)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(item, &text[0], static_cast<int>(text.size()))));
  return text;
}

bool isPresetItemValue(uint32_t value) {
  return value != 0 && value != kRootItemValue && value != kBankItemValue;
}

// The file's presets as they are now: another instance may have saved since the last look.
void buildPresetsMenu(PresetStore& store, void* menuHandle) {
  store.refreshFromFile();
  HMENU menu = static_cast<HMENU>(menuHandle);
  if (Preset* current = store.findById(store.currentId())) {
    InsertMenuA(menu, 1, MF_BYPOSITION | MF_STRING, IDC_PM_UPDATE,
                formatText(kUpdateEntry, menuText(current->name).c_str()).c_str());
  }
  if (!store.presets.empty()) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  std::vector<BankSubmenu> banks;
  for (const auto& preset : store.presets) {
    HMENU holder = menu;
    if (!preset->bank.empty()) {
      holder = findBankSubmenu(banks, preset->bank);
      if (!holder) {
        holder = CreatePopupMenu();
        banks.push_back(BankSubmenu{preset->bank, holder});
        AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(holder),
                    menuText(preset->bank).c_str());
      }
    }
    AppendMenuA(holder, MF_STRING, static_cast<UINT_PTR>(preset->id), menuText(preset->name).c_str());
    if (preset->id == store.currentId()) checkLastEntry(holder);
  }
}

bool choosePreset(PresetStore& store, int32_t command, std::string& data) {
  if (command == IDC_PM_UPDATE) {
    Preset* current = store.findById(store.currentId());
    if (!current) return false;
    std::string question = formatText(kUpdateQuestion, current->name.c_str());
    if (store.showMessage(store.ownerWindow, MessageKind::YesNo, question) != Reply::Yes)
      return false;
    // The update goes into the file's presets as they are now; a preset another instance
    // deleted meanwhile is not brought back.
    Preset updated = *current;
    store.requestCurrentData(updated);
    store.updateInFile(keyOf(current), updated.data);
    return false;
  }
  if (command <= kFirstIdBase) return false;
  Preset* chosen = store.findById(command);
  if (!chosen) return false;
  store.setCurrentId(command);
  data = chosen->data;
  return true;
}

// The new preset joins the file's presets as they are when the dialog closes; a cancelled
// dialog still saves them, as they are.
void addPresetFromEditor(PresetStore& store) {
  store.refreshFromFile();
  Preset added;
  if (runAddPresetDialog(store, store.ownerWindow, added)) {
    store.modified = 1;
    store.addToFile(added);
  } else {
    store.changeFile([](PresetList&) { return true; });
  }
}

bool runAddPresetDialog(PresetStore& store, WindowHandle owner, Preset& added) {
  AddDialogState state{&store, &added, false};
  DialogBoxParamA(static_cast<HINSTANCE>(store.moduleHandle), MAKEINTRESOURCEA(IDD_ADD_PRESET),
                  static_cast<HWND>(owner), addDialogProc, reinterpret_cast<LPARAM>(&state));
  return state.confirmed;
}

}  // namespace presets
