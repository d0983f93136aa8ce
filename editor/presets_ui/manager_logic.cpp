#include "manager_logic.h"

#include <algorithm>
#include <cstring>

#include "resources/resource_ids.h"

namespace presets {

const char kNoBackup[] = "Failed to create backup preset list, changes can not be cancelled!";
const char kSaveBeforeExit[] = "Save changes before exiting the Preset Manager?";
const char kNoFileDialog[] = "Unable to open file dialog.";
const char kImportTitle[] = "Import Preset(s)";
const char kUnnamedExportTitle[] = "Export presets";  // nothing selected: nothing is written

namespace {

const char kManagerTitle[] = "%s Preset Manager";
const char kRootText[] = "Available %s presets";
const char kDeleteAll[] = "Are you sure you want to delete ALL the %s banks and presets?";
const char kDeleteBank[] =
    "Do you want to delete the %s preset bank \"%s\"?\nAll presets contained in this bank will "
    "be lost.";
const char kDeletePreset[] = "Do you want to delete the %s preset \"%s\"?";
const char kRenameBankTitle[] = "Rename %s bank";
const char kRenamePresetTitle[] = "Rename %s preset";
const char kRenameWithoutName[] = "Unable to rename preset because you did not specify any name.";
const char kRenameTooLong[] =
    "Unable to rename preset because the name is too long (127 characters at most).";
const char kNewBankTitle[] = "Move preset \"%s\" to new bank";
const char kNewBankWithoutName[] =
    "Unable to move preset to new bank because no bank name was specified.";
const char kNewBankTooLong[] =
    "Unable to move preset to new bank because the bank name is too long (127 characters at most).";
const char kExportFailed[] = "The presets could not be exported to the file\n\"%s\".";
const char kExportOverStore[] =
    "The presets cannot be exported into the preset file of %s itself:\n\"%s\"\nPlease choose "
    "another file.";
const char kUnsafeFileNameChars[] = " *?<>:\\\"/|\t\r\n";

std::string safeFileName(std::string name) {
  for (char& c : name) {
    if (c != '\0' && std::strchr(kUnsafeFileNameChars, c)) c = '_';
  }
  return name;
}

int32_t largestId(const PresetStore& store) {
  int32_t largest = 0;
  for (const auto& preset : store.presets) largest = std::max(largest, preset->id);
  return largest;
}

Preset* selectedPreset(PresetStore& store, uint32_t value) {
  return isPresetItemValue(value) ? store.findById(static_cast<int32_t>(value)) : nullptr;
}

}  // namespace

bool isPresetItemValue(uint32_t value) {
  return value != 0 && value != kRootItemValue && value != kBankItemValue;
}

std::vector<TreeEntry> managerTree(PresetStore& store, NameComparison compare) {
  store.sort();
  return treeEntries(store.presets, compare);
}

std::string rootText(const PresetStore& store) {
  return formatText(kRootText, store.pluginName.c_str());
}

std::string managerTitle(const PresetStore& store) {
  return formatText(kManagerTitle, store.pluginName.c_str());
}

bool commandEnabled(const PresetStore& store, ManagerCommand command, uint32_t selection) {
  const bool preset = isPresetItemValue(selection);
  const bool havePresets = !store.presets.empty();
  switch (command) {
    case ManagerCommand::Update: return preset && havePresets;
    case ManagerCommand::Rename: return (preset || selection == kBankItemValue) && havePresets;
    case ManagerCommand::Delete:
    case ManagerCommand::Export: return havePresets;
  }
  return false;
}

bool deleteQuestion(const PresetStore& store, const ManagerSelection& selection,
                    std::string& question) {
  const char* pluginName = store.pluginName.c_str();
  if (selection.value == kRootItemValue) {
    question = formatText(kDeleteAll, pluginName);
  } else if (selection.value == kBankItemValue) {
    question = formatText(kDeleteBank, pluginName, selection.bank.c_str());
  } else if (const Preset* preset = selectedPreset(const_cast<PresetStore&>(store),
                                                   selection.value)) {
    question = formatText(kDeletePreset, pluginName, preset->name.c_str());
  } else {
    return false;
  }
  return true;
}

void deleteSelection(PresetStore& store, const ManagerSelection& selection) {
  PresetList& list = store.presets;
  if (selection.value == kRootItemValue) {
    list.clear();
  } else if (selection.value == kBankItemValue) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<Preset>& preset) {
                                return equalsIgnoringCase(preset->bank, selection.bank);
                              }),
               list.end());
  } else if (Preset* preset = selectedPreset(store, selection.value)) {
    list.erase(std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Preset>& entry) {
      return entry.get() == preset;
    }));
  } else {
    return;
  }
  store.forgetCurrentIfGone();
  store.modified = 1;
}

bool renameStart(PresetStore& store, const ManagerSelection& selection, std::string& title,
                 std::string& text) {
  const std::string& pluginName = store.pluginName;
  if (selection.value == kBankItemValue) {
    title = formatText(kRenameBankTitle, pluginName.c_str());
    text = selection.bank;
  } else if (const Preset* preset = selectedPreset(store, selection.value)) {
    title = formatText(kRenamePresetTitle, pluginName.c_str());
    text = preset->name;
  } else {
    return false;
  }
  return true;
}

const char* renameRefusal(const std::string& name) {
  if (name.empty()) return kRenameWithoutName;
  return fitsNameBuffer(name) ? nullptr : kRenameTooLong;
}

int32_t renameSelection(PresetStore& store, const ManagerSelection& selection,
                        const std::string& name) {
  store.modified = 1;
  if (selection.value == kBankItemValue) {
    for (const auto& entry : store.presets) {
      if (equalsIgnoringCase(entry->bank, selection.bank)) entry->bank = name;
    }
    return -1;
  }
  Preset* preset = selectedPreset(store, selection.value);
  if (!preset) return -1;
  preset->name = name;
  return preset->id;
}

std::vector<MoveEntry> moveEntries(const PresetStore& store, const Preset& selected) {
  std::vector<MoveEntry> entries;
  if (!selected.bank.empty()) entries.push_back({"to Root", ID_MOVE_TO_ROOT});
  entries.push_back({"to New Bank...", ID_MOVE_TO_NEW_BANK});
  bool separated = false;
  for (std::size_t i = 0; i < store.presets.size(); ++i) {
    const Preset& preset = *store.presets[i];
    if (preset.bank.empty() || equalsIgnoringCase(preset.bank, selected.bank)) continue;
    const bool firstOfBank = std::none_of(store.presets.begin(), store.presets.begin() + i,
                                          [&](const std::unique_ptr<Preset>& earlier) {
                                            return equalsIgnoringCase(earlier->bank, preset.bank);
                                          });
    if (!firstOfBank) continue;
    if (!separated) entries.push_back({"", 0});
    separated = true;
    entries.push_back({preset.bank, preset.id});
  }
  return entries;
}

bool isMoveCommand(const PresetStore& store, int32_t command) {
  return command == ID_MOVE_TO_ROOT || command == ID_MOVE_TO_NEW_BANK ||
         (command >= kFirstIdBase && command <= largestId(store));
}

std::string newBankTitle(const Preset& preset) {
  return formatText(kNewBankTitle, preset.name.c_str());
}

const char* newBankRefusal(const std::string& bank) {
  if (bank.empty()) return kNewBankWithoutName;
  return fitsNameBuffer(bank) ? nullptr : kNewBankTooLong;
}

void movePreset(PresetStore& store, Preset& preset, int32_t command, const std::string& newBank) {
  if (command == ID_MOVE_TO_ROOT) {
    preset.bank.clear();
  } else if (command == ID_MOVE_TO_NEW_BANK) {
    preset.bank = newBank;
  } else if (const Preset* inBank = store.findById(command)) {
    preset.bank = inBank->bank;
  } else {
    return;
  }
  store.modified = 1;
}

ExportChoice exportChoice(PresetStore& store, const ManagerSelection& selection) {
  ExportChoice choice;
  choice.title = kUnnamedExportTitle;
  std::string name;
  if (selection.value == kRootItemValue) {
    choice.selection.kind = ExportSelection::Kind::Root;
    name = store.pluginName;
    choice.title = "Export all presets";
  } else if (selection.value == kBankItemValue) {
    choice.selection.kind = ExportSelection::Kind::Bank;
    choice.selection.bank = selection.bank;
    name = selection.bank;
    choice.title = "Export preset bank";
  } else if (const Preset* preset = selectedPreset(store, selection.value)) {
    choice.selection.kind = ExportSelection::Kind::Preset;
    choice.selection.presetId = preset->id;
    name = preset->name;
    choice.title = "Export preset";
  }
  if (!name.empty()) choice.fileName = safeFileName(name + ".ini");
  return choice;
}

std::string exportFailure(PresetStore& store, const std::string& path) {
  // The store file is rewritten only by saving: an export into it would mix two lists.
  if (store.isStoreFile(path)) {
    return formatText(kExportOverStore, store.pluginName.c_str(), path.c_str());
  }
  return formatText(kExportFailed, path.c_str());
}

bool saveAndLeave(PresetStore& store, WindowHandle owner, int32_t& result) {
  const PresetKey chosen = keyOf(store.findById(result));
  MergeDecisions decisions;
  std::vector<MergeConflict> open;
  while (!store.saveManagerEdits(decisions, open)) {
    if (open.empty()) return false;
    for (const MergeConflict& conflict : open) {
      const Reply reply = store.showMessage(owner, MessageKind::YesNoCancel,
                                            conflictQuestion(conflict, store.pluginName));
      if (reply != Reply::Yes && reply != Reply::No) return false;
      decisions[{conflict.id, conflict.kind}] = reply == Reply::Yes;
    }
  }
  result = chosen.valid ? std::max<int32_t>(store.findByKey(chosen), 0) : 0;
  return true;
}

const FileFilter kExportFilters[2] = {{"Preset Files (*.ini)", "*.ini"},
                                      {"All Files (*.*)", "*.*"}};
const FileFilter kImportFilters[3] = {{"Preset Files (*.ini)", "*.ini"},
                                      {"Preset Backups (*.ini.bak, *.ini.bak2 ... *.ini.bak99)",
                                       "*.ini.bak;*.ini.bak?;*.ini.bak??"},
                                      {"All Files (*.*)", "*.*"}};

namespace {

bool matchesPattern(const char* pattern, std::size_t length, const char* name) {
  if (length == 0) return *name == '\0';
  if (*pattern == '*') {
    for (const char* rest = name;; ++rest) {
      if (matchesPattern(pattern + 1, length - 1, rest)) return true;
      if (*rest == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  const bool same = *pattern == '?' ||
                    equalsIgnoringCase(std::string(1, *pattern), std::string(1, *name));
  return same && matchesPattern(pattern + 1, length - 1, name + 1);
}

}  // namespace

bool matchesFilter(const char* patterns, const std::string& fileName) {
  for (const char* pattern = patterns; *pattern;) {
    const std::size_t length = std::strcspn(pattern, ";");
    if (std::string(pattern, length) == "*.*" ||
        matchesPattern(pattern, length, fileName.c_str())) {
      return true;
    }
    pattern += length;
    if (*pattern == ';') ++pattern;
  }
  return false;
}

}  // namespace presets
