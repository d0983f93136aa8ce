// The editor's popup menus (setup, factor, presets), the presets' dialogs they lead to, and the
// help. Each runs a message loop of its own inside a ModalScope. Window thread.
#include <string>

#include "controls/push_button.h"
#include "delay_editor.h"
#include "editor_ids.h"
#include "help_logic.h"
#include "help_viewer.h"
#include "presets/preset_store.h"
#include "presets_ui/presets_ui.h"
#include "resources/resource_ids.h"
#include "wine_browser.h"

using namespace editor_ids;

namespace {

struct SetupMenuEntry {
  UINT command;
  const char* whenA;  // text with Setup A active
  const char* whenB;  // text with Setup B active
};
// clang-format off
const SetupMenuEntry kSetupMenu[] = {
  {ID_SETUP_A, "Setup A", "Setup A"},
  {ID_SETUP_B, "Setup B", "Setup B"},
  {0, nullptr, nullptr},  // separator
  {ID_COPY_TO_OTHER_SETUP, "Copy to B", "Copy to A"},
  {ID_COPY_FROM_OTHER_SETUP, "Copy from B", "Copy from A"},
};
// clang-format on

}  // namespace

// Tracks a popup menu with its top-left corner just inside the anchor control's bottom-left
// corner; returns the chosen command, 0 for none.
int DelayEditor::trackMenu(HMENU menu, int anchorId) {
  RECT anchor = {0, 0, 0, 0};
  GetWindowRect(control(anchorId), &anchor);
  return static_cast<int>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON |
                                                   TPM_RETURNCMD,
                                         anchor.left + 1, anchor.bottom - 1, 0, editorWindow,
                                         nullptr));
}

void DelayEditor::setSetupCaption() {
  SetWindowTextA(control(kSetupButton), setupCaption(delayEffect->editorState.activeSetup));
}

void DelayEditor::releaseButton(int buttonId) {
  SendMessageA(control(buttonId), PUSHBTNM_RELEASE, 0, 0);
}

void DelayEditor::onSetupMenu(int) {
  ModalScope modal(*this);
  if (HMENU menu = CreatePopupMenu()) {
    const bool setupB = delayEffect->editorState.activeSetup == 1;
    for (const SetupMenuEntry& e : kSetupMenu) {
      if (e.command == 0)
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      else
        AppendMenuA(menu, MF_STRING, e.command, setupB ? e.whenB : e.whenA);
    }
    CheckMenuRadioItem(menu, 0, 1, setupB ? 1 : 0, MF_BYPOSITION);
    const int command = trackMenu(menu, kSetupButton);
    if (command == ID_SETUP_A || command == ID_SETUP_B) {
      commands.selectSetup(command == ID_SETUP_B ? 1 : 0);
      setSetupCaption();
      refreshControls(0);
    } else if (command == ID_COPY_TO_OTHER_SETUP) {
      commands.copyToOtherSetup();
    } else if (command == ID_COPY_FROM_OTHER_SETUP) {
      commands.copyFromOtherSetup();
    }
    DestroyMenu(menu);
  }
  releaseButton(kSetupArrow);
}

void DelayEditor::onFactorMenu(int arrowId) {
  ModalScope modal(*this);
  const int boxId = arrowId - 1;
  if (HMENU menu = CreatePopupMenu()) {
    char text[16];
    for (int32_t row = 0; row < params::kNumTempoFactors; ++row) {
      params::formatFactor(text, sizeof text, row);
      AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(ID_FACTOR_FIRST + row), text);
    }
    const int32_t current = binding.getControlValue(boxId);
    if (current >= 0 && current < params::kNumTempoFactors)
      CheckMenuRadioItem(menu, 0, params::kNumTempoFactors - 1, static_cast<UINT>(current),
                         MF_BYPOSITION);
    const int command = trackMenu(menu, boxId);
    if (command >= ID_FACTOR_FIRST && command < ID_FACTOR_FIRST + params::kNumTempoFactors)
      commands.chooseFactor(boxId, command - ID_FACTOR_FIRST);
    DestroyMenu(menu);
  }
  releaseButton(arrowId);
}

// The presets menu: the store adds its entries to the two fixed ones and acts on the choice;
// a preset's data line that comes back is applied as one undoable change.
void DelayEditor::onPresetsMenu(int) {
  ModalScope modal(*this);
  if (!presetStore) {
    releaseButton(kPresetsButton);
    return;
  }
  int command = 0;
  if (HMENU menu = CreatePopupMenu()) {
    AppendMenuA(menu, MF_STRING, ID_ADD_PRESET, "Add Preset...");
    AppendMenuA(menu, MF_STRING, ID_PRESET_MANAGER, "Preset Manager...");
    presets::buildPresetsMenu(*presetStore, menu);
    command = trackMenu(menu, kPresetsButton);
    DestroyMenu(menu);
  }
  if (command != 0) applyPresetCommand(command);
  releaseButton(kPresetsButton);
}

void DelayEditor::applyPresetCommand(int command) {
  presets::PresetStore* store = presetStore.get();
  if (command == ID_PRESET_MANAGER) command = presets::presetManager(*store);
  else if (command == ID_ADD_PRESET) presets::addPresetFromEditor(*store);
  // A choice made in a dialog that outlived the editor is not applied.
  if (store != presetStore.get()) return;
  std::string data;
  if (command != 0 && presets::choosePreset(*store, command, data)) commands.applyDataLine(data.c_str());
}

// --- Help -----------------------------------------------------------------------------------

// The help file is the one beside the plug-in, found as the store file is. The viewer runs on
// a thread of its own (help_viewer.h); what it cannot show comes back as kHelpFailedMessage.
void DelayEditor::showHelp() {
  const std::string path = helpFilePath(
      presets::systemPresetPlatform().storeLocation(presets::kIdentifier, moduleInstance()));
  // A path longer than the buffer is never cut to a different file's name: it is reported.
  const DWORD attributes = helpPathFits(path) ? GetFileAttributesA(path.c_str())
                                              : INVALID_FILE_ATTRIBUTES;
  const bool isFile =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!isFile) {
    showHelpError(helpErrorText(path));
    return;
  }
  // Under Wine the help viewer shows empty pages unless Wine's HTML engine is installed, which
  // it seldom is: the plain pages go to the Linux desktop's browser instead.
  const std::string page = runningUnderWine() ? helpPagePath(path) : "";
  const bool pageThere = !page.empty() && GetFileAttributesA(page.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!startHelpViewer(editorWindow, path, pageThere ? page : "")) showHelpError(helpViewerErrorText(path));
}

bool DelayEditor::runningUnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine's launcher found no browser: the page is named in the Linux form a browser there takes.
void DelayEditor::showHelpFailure(const HelpFailure& failure) {
  if (failure.path.empty()) return;
  if (!failure.noBrowser) {
    showHelpError(helpViewerErrorText(failure.path));
    return;
  }
  const std::string unixPage = unixPathOf(failure.path);
  const std::string& shown = unixPage.empty() ? failure.path : unixPage;
  showHelpError(helpNoBrowserText(shown, wineLauncherPrograms()));
}

void DelayEditor::showHelpError(const std::string& text) {
  ModalScope modal(*this);
  MessageBoxA(editorWindow, text.c_str(), "Error", MB_OK | MB_ICONEXCLAMATION);
}
