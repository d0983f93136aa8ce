#include "preset_commands.h"

namespace presets {

namespace {

const char kAddTitle[] = "Add %s preset";
const char kAddWithoutName[] = "Unable to add preset because no name was specified.";
const char kAddNameTooLong[] =
    "Unable to add preset because the name is too long (127 characters at most).";
const char kAddBankTooLong[] =
    "Unable to add preset because the bank name is too long (127 characters at most).";

bool beginsWithIgnoringCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && equalsIgnoringCase(text.substr(0, start.size()), start);
}

}  // namespace

std::string addDialogTitle(const PresetStore& store) {
  return formatText(kAddTitle, store.pluginName.c_str());
}

// The rule of the Windows combo box's search for an entry that begins with a text.
std::vector<std::string> bankChoices(const PresetStore& store) {
  std::vector<std::string> banks;
  for (const auto& preset : store.presets) {
    if (preset->bank.empty()) continue;
    bool found = false;
    for (const std::string& bank : banks)
      found = found || beginsWithIgnoringCase(bank, preset->bank);
    if (!found) banks.push_back(preset->bank);
  }
  return banks;
}

const char* addRefusal(const std::string& name, const std::string& bank) {
  if (name.empty()) return kAddWithoutName;
  if (!fitsNameBuffer(name)) return kAddNameTooLong;
  if (!fitsNameBuffer(bank)) return kAddBankTooLong;
  return nullptr;
}

void fillAddedPreset(PresetStore& store, const std::string& name, const std::string& bank,
                     Preset& preset) {
  preset.name = name;
  preset.version = kCreatedVersion;
  store.requestCurrentData(preset);
  preset.bank = bank;
}

void storeAddedPreset(PresetStore& store, const Preset* added) {
  if (added) {
    store.modified = 1;
    store.addToFile(*added);
  } else {
    store.changeFile([](PresetList&) { return true; });
  }
}

bool updateQuestion(PresetStore& store, std::string& question) {
  const Preset* current = store.findById(store.currentId());
  if (!current) return false;
  question = formatText(kUpdateQuestion, current->name.c_str());
  return true;
}

void updateCurrentPreset(PresetStore& store) {
  const Preset* current = store.findById(store.currentId());
  if (!current) return;
  Preset updated = *current;
  store.requestCurrentData(updated);
  store.updateInFile(keyOf(current), updated.data);
}

}  // namespace presets
