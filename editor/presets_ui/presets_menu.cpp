// The editor's Presets menu: the update entry, the presets with banks as submenus, the update
// question, and the add-preset dialog (opened from the menu and from the Preset Manager).
#include <windows.h>

#include <cstring>
#include <vector>

#include "editor/presets_menu_logic.h"
#include "editor/win32/popup_menu.h"
#include "preset_commands.h"
#include "preset_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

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
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(item, &text[0], static_cast<int>(text.size()))));
  return text;
}

// The entries of the portable menu beyond the two fixed ones the menu holds: the update entry
// between them, the rest after them.
void buildPresetsMenu(PresetStore& store, void* menuHandle) {
  HMENU menu = static_cast<HMENU>(menuHandle);
  MenuModel model;
  model.addCommand("Add Preset...", ID_ADD_PRESET);
  model.addCommand("Preset Manager...", ID_PRESET_MANAGER);
  addPresetsToMenu(store, model, 1, true);
  size_t next = 2;
  if (model.entries.size() > 2 && model.entries[1].command == IDC_PM_UPDATE) {
    InsertMenuA(menu, 1, MF_BYPOSITION | MF_STRING, IDC_PM_UPDATE, model.entries[1].text.c_str());
    next = 3;
  }
  model.entries.erase(model.entries.begin(), model.entries.begin() + ptrdiff_t(next));
  appendMenuEntries(menu, model.entries);
}

bool choosePreset(PresetStore& store, int32_t command, std::string& data) {
  if (command == IDC_PM_UPDATE) {
    std::string question;
    if (updateQuestion(store, question) &&
        store.showMessage(store.ownerWindow, MessageKind::YesNo, question) == Reply::Yes)
      updateCurrentPreset(store);
    return false;
  }
  return chooseStoredPreset(store, command, data);
}

// The new preset joins the file's presets as they are when the dialog closes; a cancelled
// dialog still saves them, as they are.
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
