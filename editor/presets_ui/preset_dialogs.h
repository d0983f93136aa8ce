// Shared pieces of the presets' Windows dialogs: the Preset Manager's dialog object, the name
// dialogs it opens and a few small window helpers. Window thread only.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

#include "manager_logic.h"
#include "preset_commands.h"
#include "presets/preset_store.h"
#include "presets_ui.h"

namespace presets {

// Posted by the subclassed tree to its dialog on a right-button press (same parameters).
constexpr UINT kTreeRightPressMessage = WM_USER + 1000;

// Dialog edit boxes are read into this many characters, terminator included.
constexpr int kNameBufferChars = 128;

void centreOverOwner(HWND dialog);
std::string dialogItemText(HWND dialog, int id);

class PresetManagerDialog {
public:
  explicit PresetManagerDialog(PresetStore& store) : store(store) {}
  // Runs the dialog modally, owned by owner; the id of a preset to apply, or 0.
  int32_t run(HWND owner);
  // The dialog object behind an open Preset Manager window, or null.
  static PresetManagerDialog* fromWindow(HWND window);

  // The item value of the selected entry, 0 when nothing is selected.
  uint32_t selection() const;
  // The bank name of the selected bank entry, from the first preset under it.
  std::string selectedBankName() const;
  // The selected entry's item value, with the bank's name for a bank.
  ManagerSelection managerSelection() const;
  Preset* selectedPreset();
  void fillTree();
  void selectPreset(int32_t id);
  void focusTree() const { SetFocus(tree); }

  PresetStore& store;
  HWND dialog = nullptr;
  HWND tree = nullptr;

private:
  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK treeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void onInit(HWND window);
  void onDestroy();
  bool onCommand(int command);
  LRESULT onNotify(const NMHDR& header);
  void subclassTree();
  void buildImageList();
  HTREEITEM insertEntry(HTREEITEM parent, HTREEITEM after, const std::string& text, uint32_t value,
                        int image, int selectedImage);
  void enableButtons();
  void close(int32_t result, bool restore);
  void leaveAskingToSave(int32_t result);
  void saveAndClose(int32_t result);
  void addPreset();
  void updateSelected();
  void deleteSelected();
  void importFile();
  void exportSelection();
  void showContextMenu(POINT screen);
  void moveSelected(int command);

  HTREEITEM root = nullptr;
  HIMAGELIST images = nullptr;
};

// The rename dialog: renames the manager's selected bank or preset in the list itself.
void runRenameDialog(PresetManagerDialog& manager);
// The new-bank dialog for the selected preset: true with the typed name, false when cancelled.
bool runNewBankDialog(PresetManagerDialog& manager, std::string& bank);

}  // namespace presets
