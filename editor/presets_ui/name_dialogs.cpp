// The Preset Manager's two name dialogs: rename the selected bank or preset, and name the new
// bank a preset moves to. Both are modal, owned by the Preset Manager and centred over it.
#include "preset_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

const char kRenameBankTitle[] = "Rename %s bank";
const char kRenamePresetTitle[] = "Rename %s preset";
const char kRenameWithoutName[] = "Unable to rename preset because you did not specify any name.";
const char kRenameTooLong[] = "Unable to rename preset because the name is too long (127 characters at most).";
const char kNewBankTitle[] = "Move preset \"%s\" to new bank";
const char kNewBankWithoutName[] =
    "Unable to move preset to new bank because no bank name was specified.";
const char kNewBankTooLong[] =
    "Unable to move preset to new bank because the bank name is too long (127 characters at most).";

struct NewBankState {
  PresetManagerDialog* manager;
  std::string bank;
};

PresetManagerDialog& managerOf(HWND dialog) {
  return *reinterpret_cast<PresetManagerDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void initRenameDialog(HWND dialog, PresetManagerDialog& manager) {
  centreOverOwner(dialog);
  const std::string& pluginName = manager.store.pluginName;
  if (manager.selection() == kBankItemValue) {
    SetWindowTextA(dialog, formatText(kRenameBankTitle, pluginName.c_str()).c_str());
    SetDlgItemTextA(dialog, IDC_PRESET_NAME, manager.selectedBankName().c_str());
  } else if (Preset* preset = manager.selectedPreset()) {
    SetWindowTextA(dialog, formatText(kRenamePresetTitle, pluginName.c_str()).c_str());
    SetDlgItemTextA(dialog, IDC_PRESET_NAME, preset->name.c_str());
  }
}

// The rename button. Without a bank or preset selected it does nothing and the dialog stays.
void renameFromDialog(HWND dialog, PresetManagerDialog& manager) {
  PresetStore& store = manager.store;
  bool bankSelected = manager.selection() == kBankItemValue;
  Preset* preset = manager.selectedPreset();
  if (!bankSelected && !preset) return;
  std::string name = trimBlanks(dialogItemText(dialog, IDC_PRESET_NAME));
  if (name.empty() || !fitsNameBuffer(name)) {
    store.showMessage(dialog, MessageKind::Error, name.empty() ? kRenameWithoutName : kRenameTooLong);
    return;
  }
  int32_t renamedId = -1;
  if (bankSelected) {
    std::string oldBank = manager.selectedBankName();
    for (const auto& entry : store.presets) {
      if (equalsIgnoringCase(entry->bank, oldBank)) entry->bank = name;
    }
  } else {
    preset->name = name;
    renamedId = preset->id;
  }
  manager.fillTree();
  if (renamedId != -1) manager.selectPreset(renamedId);
  store.modified = 1;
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
        SetWindowTextA(dialog, formatText(kNewBankTitle, preset->name.c_str()).c_str());
      }
      centreOverOwner(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        state->bank = trimBlanks(dialogItemText(dialog, IDC_BANK_NAME));
        if (state->bank.empty() || !fitsNameBuffer(state->bank)) {
          state->manager->store.showMessage(dialog, MessageKind::Error,
                                            state->bank.empty() ? kNewBankWithoutName : kNewBankTooLong);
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
