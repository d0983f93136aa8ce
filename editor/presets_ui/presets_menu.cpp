// The editor's Presets menu: the update entry, the presets with banks as submenus, the update
// question, and the add-preset dialog (opened from the menu and from the Preset Manager).
#include <windows.h>

#include <cstring>
#include <vector>

#include "preset_commands.h"
#include "preset_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

const char kUpdateEntry[] = "Update Preset: %s...";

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

// The box keeps its entries sorted.
void fillBankBox(HWND box, const PresetStore& store) {
  for (const std::string& bank : bankChoices(store)) {
    SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(bank.c_str()));
  }
}

void initAddDialog(HWND dialog, PresetStore& store) {
  SetWindowTextA(dialog, addDialogTitle(store).c_str());
  centreOverOwner(dialog);
  fillBankBox(GetDlgItem(dialog, IDC_BANK_NAME), store);
}

// The add button: a new preset from the current settings, or a message when there is no name
// or a name the file could not give back.
void addFromDialog(HWND dialog, AddDialogState& state) {
  PresetStore& store = *state.store;
  std::string name = trimBlanks(dialogItemText(dialog, IDC_PRESET_NAME));
  std::string bank = trimBlanks(dialogItemText(dialog, IDC_BANK_NAME));
  if (const char* refusal = addRefusal(name, bank)) {
    store.showMessage(dialog, MessageKind::Error, refusal);
    return;
  }
  fillAddedPreset(store, name, bank, *state.added);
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
    std::string question;
    if (!updateQuestion(store, question)) return false;
    if (store.showMessage(store.ownerWindow, MessageKind::YesNo, question) == Reply::Yes) {
      updateCurrentPreset(store);
    }
    return false;
  }
  if (command <= kFirstIdBase) return false;
  Preset* chosen = store.findById(command);
  if (!chosen) return false;
  store.setCurrentId(command);
  data = chosen->data;
  return true;
}

// The bank box offers the file's banks as they are when the dialog opens.
void addPresetFromEditor(PresetStore& store) {
  store.refreshFromFile();
  Preset added;
  const bool confirmed = runAddPresetDialog(store, store.ownerWindow, added);
  storeAddedPreset(store, confirmed ? &added : nullptr);
}

bool runAddPresetDialog(PresetStore& store, WindowHandle owner, Preset& added) {
  AddDialogState state{&store, &added, false};
  DialogBoxParamA(static_cast<HINSTANCE>(store.moduleHandle), MAKEINTRESOURCEA(IDD_ADD_PRESET),
                  static_cast<HWND>(owner), addDialogProc, reinterpret_cast<LPARAM>(&state));
  return state.confirmed;
}

}  // namespace presets
