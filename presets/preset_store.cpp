#include "preset_store.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace presets {

namespace {

const char kIncompatibleStore[] =
    "No presets could be loaded because the preset file\n\"%s\"\ndoes not contain preset data "
    "compatible with this plug-in.";
const char kStoreNotWritten[] =
    "The presets could not be saved because the preset file\n\"%s\"\ncould not be written.";
const char kImportNoIdentifier[] =
    "The file you selected does not contain Quillfen Orvane:qz plug-in preset data.";
const char kImportOtherPlugin[] =
    "The preset file you are trying to import does not contain data for this plug-in.";
const char kImportDuplicate[] =
    "The preset \"%s\" you are importing already exists in the %s preset list.\n"
    "Do you want to add it anyway?";

bool isReservedCommand(int32_t id) {
  for (int32_t command : kReservedCommands) {
    if (id == command) return true;
  }
  return false;
}

// Empty texts sort after every other text.
int compareForSort(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return static_cast<int>(a.empty()) - static_cast<int>(b.empty());
  return compareIgnoringCase(a, b);
}

bool sortsBefore(const std::unique_ptr<Preset>& a, const std::unique_ptr<Preset>& b) {
  int byBank = compareForSort(a->bank, b->bank);
  if (byBank != 0) return byBank < 0;
  return compareForSort(a->name, b->name) < 0;
}

}  // namespace

std::string formatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? length : 0, '\0');
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}

PresetStore::PresetStore(ModuleHandle module, WindowHandle owner, const char* name,
                         PresetPlatform& platform)
    : pluginName(name),
      caption(pluginName + " Preset Manager"),
      ownerWindow(owner),
      moduleHandle(module),
      platform(platform) {}

// The list is read key by key, each read opening the file again; another process saving
// meanwhile would hand over parts of two lists. So the list is read from a copy of the store
// taken in one read (a save replaces the store in one step), or from the store itself when no
// copy can be made.
void PresetStore::load(const char* identifierText, const char* storeFileName) {
  identifier = identifierText;
  storePath = findStoreFile(platform.storeLocation(identifierText, moduleHandle), storeFileName);
  if (storePath.empty()) return;
  std::string snapshot;
  const bool fromSnapshot = platform.snapshotFile(storePath, snapshot);
  readStoreList(fromSnapshot ? snapshot.c_str() : storePath.c_str());
  if (fromSnapshot) platform.removeFile(snapshot);
}

void PresetStore::readStoreList(const char* file) {
  FileOwner owner = checkIdentifier(platform.ini(), file, identifier);
  if (owner == FileOwner::None) return;
  if (owner == FileOwner::Other) {
    showMessage(nullptr, MessageKind::Error, formatText(kIncompatibleStore, storePath.c_str()));
    return;
  }
  readPresetSections(file, false);
  sort();
}

// The list is written into a copy of the store file beside it, which then replaces the store
// in one step: a save cut short (a crash, a host killed) and a reader at the same moment find
// the old list or the new one, never a part of it. Where no file can be made beside the store,
// the store is written in place.
bool PresetStore::writeWholeList() {
  IniLayer& ini = platform.ini();
  const std::string temporary = storePath + ".new";
  platform.removeFile(temporary);
  const bool copied = platform.fileExists(storePath) ? platform.copyFile(storePath, temporary) : true;
  // What the layer may still hold of the last save's file of that name goes.
  ini.flush(temporary.c_str());
  if (copied && writeStoreFile(ini, temporary.c_str(), presets, identity())) {
    ini.flush(temporary.c_str());
    if (platform.replaceFile(temporary, storePath)) return true;
  }
  platform.removeFile(temporary);
  return writeStoreFile(ini, storePath.c_str(), presets, identity());
}

bool PresetStore::save() {
  if (storePath.empty()) return false;
  if (writeWholeList()) return true;
  // Saving is the only way presets reach the disk: a silent failure would lose them all.
  WindowHandle owner = managerWindow ? managerWindow : ownerWindow;
  showMessage(owner, MessageKind::Error, formatText(kStoreNotWritten, storePath.c_str()));
  return false;
}

void PresetStore::sort() { std::stable_sort(presets.begin(), presets.end(), sortsBefore); }

int32_t PresetStore::nextId() const {
  int32_t largest = kFirstIdBase;
  for (const auto& preset : presets) largest = std::max(largest, preset->id);
  int32_t id = largest + 1;
  while (isReservedCommand(id)) ++id;
  return id;
}

Preset* PresetStore::findById(int32_t id) {
  for (const auto& preset : presets) {
    if (preset->id == id) return preset.get();
  }
  return nullptr;
}

bool PresetStore::importFile(const char* path) {
  if (!path || !*path || identifier.empty()) return false;
  FileOwner owner = checkIdentifier(platform.ini(), path, identifier);
  if (owner != FileOwner::Ours) {
    showMessage(managerWindow, MessageKind::Error,
                owner == FileOwner::None ? kImportNoIdentifier : kImportOtherPlugin);
    return false;
  }
  readPresetSections(path, true);
  return true;
}

bool PresetStore::exportSelection(const char* path, const ExportSelection& selection) {
  if (!path || !*path) return false;
  return writeExportFile(platform.ini(), path, presets, identity(), selection);
}

bool PresetStore::makeBackup() {
  backup.clear();
  for (const auto& preset : presets) backup.push_back(std::make_unique<Preset>(*preset));
  presets.swap(backup);
  return true;
}

void PresetStore::restoreBackup() { presets.swap(backup); }

void PresetStore::requestCurrentData(Preset& preset) {
  std::string data;
  if (platform.requestCurrentData(ownerWindow, data) && !data.empty()) preset.data = data;
}

Preset& PresetStore::addPreset(const Preset& preset) {
  auto added = std::make_unique<Preset>(preset);
  added->id = nextId();
  presets.push_back(std::move(added));
  return *presets.back();
}

Reply PresetStore::showMessage(WindowHandle owner, MessageKind kind, const std::string& text) {
  return platform.showMessage(owner, text.c_str(), caption.c_str(), kind);
}

void PresetStore::readPresetSections(const char* file, bool importing) {
  for (int number = 1; number > 0; ++number) {
    Preset preset;
    if (!readPresetSection(platform.ini(), file, number, preset)) return;
    if (importing && isDuplicate(preset)) {
      std::string question =
          formatText(kImportDuplicate, preset.name.c_str(), pluginName.c_str());
      if (showMessage(managerWindow, MessageKind::YesNo, question) != Reply::Yes) continue;
    }
    addPreset(preset);
  }
}

bool PresetStore::isDuplicate(const Preset& preset) const {
  for (const auto& other : presets) {
    if (equalsIgnoringCase(other->name, preset.name) && equalsIgnoringCase(other->bank, preset.bank) &&
        equalsIgnoringCase(other->data, preset.data)) {
      return true;
    }
  }
  return false;
}

}  // namespace presets
