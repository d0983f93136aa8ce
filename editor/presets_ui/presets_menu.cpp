// The editor's Presets menu: the update entry, the presets with banks as submenus, the update
// question, and the add-preset dialog (opened from the menu and from the Preset Manager).
#include <windows.h>

#include <cstring>

#include "preset_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

constexpr int kMenuTextChars = 256;

const char kUpdateEntry[] = "Update Preset: %s...";
const char kAddTitle[] = "Add %s preset";
const char kAddWithoutName[] = "Unable to add preset because no name was specified.";

// The submenu of the top-level entry whose text is bank, compared exactly; null when none.
// Entries without a submenu (the fixed commands, presets outside any bank) never match, so a
// bank named like one of them still gets a submenu of its own.
HMENU findBankSubmenu(HMENU menu, const std::string& bank) {
  int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    char text[kMenuTextChars] = "";
    GetMenuStringA(menu, position, text, kMenuTextChars, MF_BYPOSITION);
    HMENU submenu = GetSubMenu(menu, position);
    if (submenu && bank == text) return submenu;
  }
  return nullptr;
}

void checkLastEntry(HMENU menu) {
  UINT last = static_cast<UINT>(GetMenuItemCount(menu) - 1);
  CheckMenuRadioItem(menu, last, last, last, MF_BYPOSITION);
}

struct AddDialogState {
  PresetStore* store;
  bool added;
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

// The add button: a new preset from the current settings, or a message when there is no name.
void addFromDialog(HWND dialog, AddDialogState& state) {
  PresetStore& store = *state.store;
  std::string name = dialogItemText(dialog, IDC_PRESET_NAME);
  std::string bank = dialogItemText(dialog, IDC_BANK_NAME);
  if (name.empty()) {
    store.showMessage(dialog, MessageKind::Error, kAddWithoutName);
    return;
  }
  Preset preset;
  preset.name = name;
  preset.version = kCreatedVersion;
  store.requestCurrentData(preset);
  preset.bank = bank;
  int32_t id = store.addPreset(preset).id;
  if (PresetManagerDialog* manager = PresetManagerDialog::fromWindow(static_cast<HWND>(store.managerWindow))) {
    manager->fillTree();
    manager->selectPreset(id);
  }
  store.setCurrentId(id);
  store.modified = 1;
  state.added = true;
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

std::string dialogItemText(HWND dialog, int id) {
  char text[kNameBufferChars] = "";
  GetDlgItemTextA(dialog, id, text, kNameBufferChars);
  return text;
}

bool isPresetItemValue(uint32_t value) {
  return value != 0 && value != kRootItemValue && value != kBankItemValue;
}

void buildPresetsMenu(PresetStore& store, void* menuHandle) {
  HMENU menu = static_cast<HMENU>(menuHandle);
  if (Preset* current = store.findById(store.currentId())) {
    InsertMenuA(menu, 1, MF_BYPOSITION | MF_STRING, IDC_PM_UPDATE,
                formatText(kUpdateEntry, current->name.c_str()).c_str());
  }
  if (!store.presets.empty()) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  for (const auto& preset : store.presets) {
    HMENU holder = menu;
    if (!preset->bank.empty()) {
      holder = findBankSubmenu(menu, preset->bank);
      if (!holder) {
        holder = CreatePopupMenu();
        AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(holder),
                    preset->bank.c_str());
      }
    }
    AppendMenuA(holder, MF_STRING, static_cast<UINT_PTR>(preset->id), preset->name.c_str());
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
    current->version = kCreatedVersion;
    store.requestCurrentData(*current);
    store.sort();
    store.save();
    return false;
  }
  if (command <= kFirstIdBase) return false;
  Preset* chosen = store.findById(command);
  if (!chosen) return false;
  store.setCurrentId(command);
  data = chosen->data;
  return true;
}

void addPresetFromEditor(PresetStore& store) {
  runAddPresetDialog(store, store.ownerWindow);
  store.sort();
  store.save();
}

bool runAddPresetDialog(PresetStore& store, WindowHandle owner) {
  AddDialogState state{&store, false};
  DialogBoxParamA(static_cast<HINSTANCE>(store.moduleHandle), MAKEINTRESOURCEA(IDD_ADD_PRESET),
                  static_cast<HWND>(owner), addDialogProc, reinterpret_cast<LPARAM>(&state));
  return state.added;
}

}  // namespace presets
