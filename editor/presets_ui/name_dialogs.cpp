// The Preset Manager's two name dialogs: rename the selected bank or preset, and name the new
// bank a preset moves to. Both are modal, owned by the Preset Manager and centred over it.
#include "preset_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

struct NewBankState {
  PresetManagerDialog* manager;
  std::string bank;
};

PresetManagerDialog& managerOf(HWND dialog) {
  return *reinterpret_cast<PresetManagerDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void initRenameDialog(HWND dialog, PresetManagerDialog& manager) {
  centreOverOwner(dialog);
  std::string title, text;
  if (renameStart(manager.store, manager.managerSelection(), title, text)) {
    SetWindowTextA(dialog, title.c_str());
    SetDlgItemTextA(dialog, IDC_PRESET_NAME, text.c_str());
  }
}

// The rename button. Without a bank or preset selected it does nothing and the dialog stays.
void renameFromDialog(HWND dialog, PresetManagerDialog& manager) {
  PresetStore& store = manager.store;
  const ManagerSelection selection = manager.managerSelection();
  if (selection.value != kBankItemValue && !manager.selectedPreset()) return;
  std::string name = trimBlanks(dialogItemText(dialog, IDC_PRESET_NAME));
  if (const char* refusal = renameRefusal(name)) {
    store.showMessage(dialog, MessageKind::Error, refusal);
    return;
  }
  const int32_t renamedId = renameSelection(store, selection, name);
  manager.fillTree();
  if (renamedId != -1) manager.selectPreset(renamedId);
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK renameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      initRenameDialog(dialog, managerOf(dialog));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) renameFromDialog(dialog, managerOf(dialog));
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK newBankDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<NewBankState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<NewBankState*>(lParam);
      if (Preset* preset = state->manager->selectedPreset()) {
        SetWindowTextA(dialog, newBankTitle(*preset).c_str());
      }
      centreOverOwner(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        state->bank = trimBlanks(dialogItemText(dialog, IDC_BANK_NAME));
        if (const char* refusal = newBankRefusal(state->bank)) {
          state->manager->store.showMessage(dialog, MessageKind::Error, refusal);
        } else {
          EndDialog(dialog, IDOK);
        }
      }
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void runRenameDialog(PresetManagerDialog& manager) {
  DialogBoxParamA(static_cast<HINSTANCE>(manager.store.moduleHandle),
                  MAKEINTRESOURCEA(IDD_RENAME_PRESET), manager.dialog, renameDialogProc,
                  reinterpret_cast<LPARAM>(&manager));
}

bool runNewBankDialog(PresetManagerDialog& manager, std::string& bank) {
  NewBankState state{&manager, ""};
  INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(manager.store.moduleHandle),
                                   MAKEINTRESOURCEA(IDD_NEW_BANK), manager.dialog,
                                   newBankDialogProc, reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return false;
  bank = state.bank;
  return true;
}

}  // namespace presets
