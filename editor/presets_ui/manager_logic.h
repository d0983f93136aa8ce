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
#include "presets/tree_order.h"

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

// The tree's entries in the order it shows them (presets/tree_order), after the list is sorted:
// each bank once (banks that differ in letter case alone share the entry of the first) with its
// presets, labels in the order compare gives, and the presets outside any bank. Both systems'
// trees are filled from it, Windows comparing as its tree does (lstrcmp), elsewhere compareLabels.
std::vector<TreeEntry> managerTree(PresetStore& store, NameComparison compare);
// The root entry's text.
std::string rootText(const PresetStore& store);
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
struct MoveEntry {
  std::string text;
  int32_t command;  // 0: a separator
};
std::vector<MoveEntry> moveEntries(const PresetStore& store, const Preset& preset);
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

// Leaving with a save, result the preset to apply (0 none): the edits go into the file's presets
// as they are now (PresetStore::saveManagerEdits). Where one meets another instance's change of
// the same preset the user is asked (over owner) which is to stand, and the answers hold while
// the file is read again for the save; Cancel stays in the Manager (false), as does a save that
// could not be written (and said so), so that nothing edited is lost. A preset double-clicked is
// still the result when the file holds it (result becomes its id there, else 0).
bool saveAndLeave(PresetStore& store, WindowHandle owner, int32_t& result);

// The file dialogs' types: a name and its patterns (";" between them, matched ignoring case).
struct FileFilter {
  const char* name;
  const char* patterns;
};
// Export offers preset files and all files; import the store's backups too (".bak", then
// ".bak2" to ".bak99"), to restore from one.
extern const FileFilter kExportFilters[2];
extern const FileFilter kImportFilters[3];
// Whether a file's name matches one of patterns ("*" and "?" as wildcards, "*.*" every name).
bool matchesFilter(const char* patterns, const std::string& fileName);

// The Manager's fixed texts.
extern const char kNoBackup[];
extern const char kSaveBeforeExit[];
extern const char kNoFileDialog[];
extern const char kImportTitle[];
extern const char kUnnamedExportTitle[];

}  // namespace presets
