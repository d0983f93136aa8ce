// The Preset Manager's commands apart from the tree control that shows them, for the Windows
// dialog and the presets program's GTK one alike: the entries of the tree, which buttons a
// selection enables, the questions and edits of delete, rename and move, what export offers,
// and leaving with a save. A selection is the item value of the selected entry (a preset's id,
// kRootItemValue, kBankItemValue, or 0 for nothing) with the bank's name for a bank. Portable;
// window thread (or the presets program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presets/preset_format.h"
#include "presets/preset_store.h"

namespace presets {

// Item values of the tree entries that are not presets (presets carry their id).
constexpr uint32_t kRootItemValue = 0xAABBCCDD;
constexpr uint32_t kBankItemValue = 0xBAADBEEF;

// True for an item value that names a preset rather than the root, a bank or nothing.
bool isPresetItemValue(uint32_t value);

struct ManagerSelection {
  uint32_t value = 0;
  std::string bank;  // for a bank: the bank of the first preset under its entry
};

// One entry of the tree, in the order the tree shows them.
struct TreeEntry {
  enum class Kind { Root, Bank, Preset };
  Kind kind;
  std::string text;
  uint32_t value;
  int parent;  // index of the parent entry, -1 for the root
};

// Sorts the list, then gives the root, each bank once (banks that differ in letter case alone
// share the entry of the first) with its presets, then the presets outside any bank.
std::vector<TreeEntry> managerTree(PresetStore& store);
std::string managerTitle(const PresetStore& store);

// The Manager's buttons and the context menu's entries that a selection can disable.
enum class ManagerCommand { Update, Rename, Delete, Export };
bool commandEnabled(const PresetStore& store, ManagerCommand command, uint32_t selection);

// Delete: the question for the selection (false: nothing to delete), then the deletion on Yes.
bool deleteQuestion(const PresetStore& store, const ManagerSelection& selection,
                    std::string& question);
void deleteSelection(PresetStore& store, const ManagerSelection& selection);

// Rename: the dialog's title and the text it starts with (false: nothing to rename), its
// refusal of a typed name (null: none), and the renaming; a renamed preset's id comes back
// (-1 for a bank).
bool renameStart(PresetStore& store, const ManagerSelection& selection, std::string& title,
                 std::string& text);
const char* renameRefusal(const std::string& name);
int32_t renameSelection(PresetStore& store, const ManagerSelection& selection,
                        const std::string& name);

// The move submenu of a preset: "to Root" (in a bank), "to New Bank...", then (after a
// separator, command 0) each other bank once, named by the first preset of the list in it.
struct MenuEntry {
  std::string text;
  int32_t command;  // 0: a separator
};
std::vector<MenuEntry> moveEntries(const PresetStore& store, const Preset& preset);
// Whether command is one of the move submenu's (rather than the context menu's own).
bool isMoveCommand(const PresetStore& store, int32_t command);
// The new-bank dialog's title, and its refusal of a typed name (null: none).
std::string newBankTitle(const Preset& preset);
const char* newBankRefusal(const std::string& bank);
// Moves preset to the root, to newBank (ID_MOVE_TO_NEW_BANK) or to the bank of the preset
// whose id is command.
void movePreset(PresetStore& store, Preset& preset, int32_t command, const std::string& newBank);

// Export: what the selection writes, the file name offered and the dialog's title.
struct ExportChoice {
  ExportSelection selection;
  std::string fileName;
  std::string title;
};
ExportChoice exportChoice(PresetStore& store, const ManagerSelection& selection);
// The message for an export the store could not write (over the store file or not at all).
std::string exportFailure(PresetStore& store, const std::string& path);

// Leaving with a save, result the preset to apply (0 none). When another instance saved the
// file meanwhile the user decides (over owner): Yes writes this list over it, No goes back to the
// file's presets (result becomes that preset in it, or 0), Cancel stays (false).
bool saveAndLeave(PresetStore& store, WindowHandle owner, int32_t& result);

// The Manager's fixed texts.
extern const char kNoBackup[];
extern const char kSaveBeforeExit[];
extern const char kNoFileDialog[];
extern const char kImportTitle[];
extern const char kUnnamedExportTitle[];

}  // namespace presets
