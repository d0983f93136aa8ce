#include "preset_store.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "data_line.h"
#include "portable_ini.h"

namespace presets {

namespace {

const char kIncompatibleStore[] =
    "No presets could be loaded because the preset file\n\"%s\"\ndoes not contain preset data "
    "compatible with this plug-in.";
const char kStoreNotWritten[] =
    "The presets could not be saved because the preset file\n\"%s\"\ncould not be written.";
const char kStoreBusy[] =
    "The presets could not be saved because another program holds the preset file\n\"%s\"\n"
    "Nothing was written. Please try again in a moment.";
const char kImportNoIdentifier[] =
    "The file you selected does not contain Quillfen Orvane:qz plug-in preset data.";
const char kImportOtherPlugin[] =
    "The preset file you are trying to import does not contain data for this plug-in.";
const char kImportNotFound[] = "The file you selected was not found:\n\"%s\"";
const char kImportUnreadable[] = "The file you selected could not be read:\n\"%s\"";
const char kImportSkipped[] =
    "%d preset section%s of the file\n\"%s\"\ncould not be read and %s not imported. The "
    "first: %s.";
const char kImportLacksKey[] = "[%s] lacks its \"%s\" entry";
const char kImportBadVersion[] = "the \"Version\" of [%s] is not a number";
const char kImportBadData[] = "the \"Data\" of [%s] is not a list of numbers";
const char kImportRepeatedSection[] = "a section repeats the name of one before it";
const char kUnreadOnLoad[] =
    "%d preset section%s of the preset file\n\"%s\"\ncould not be read (a key is missing or the "
    "numbering has a gap). The file keeps them until presets are next saved; the whole file is "
    "then kept as a backup beside it.";
const char kUnreadOnSave[] =
    "%d preset section%s of the preset file\n\"%s\"\ncould not be read and %s left out of "
    "the saved presets. The whole file as it was is kept in\n\"%s\"";
const char kImportDuplicate[] =
    "The preset \"%s\" you are importing already exists in the %s preset list.\n"
    "Do you want to add it anyway?";

const char kPresetSectionPrefix[] = "Preset";
const char kLockSuffix[] = ".lock";
// Backups beside the store: .bak, then .bak2 to .bak99.
constexpr int kBackupNames = 99;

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

int32_t nextIdOf(const PresetList& list) {
  int32_t largest = kFirstIdBase;
  for (const auto& preset : list) largest = std::max(largest, preset->id);
  int32_t id = largest + 1;
  while (isReservedCommand(id)) ++id;
  return id;
}

Preset& appendWithNextId(PresetList& list, const Preset& preset) {
  auto added = std::make_unique<Preset>(preset);
  added->id = nextIdOf(list);
  list.push_back(std::move(added));
  return *list.back();
}

Preset* findByKeyIn(const PresetList& list, const PresetKey& key) {
  if (!key.valid) return nullptr;
  Preset* first = nullptr;
  for (const auto& preset : list) {
    if (preset->name != key.name || preset->bank != key.bank) continue;
    if (preset->data == key.data) return preset.get();
    if (!first) first = preset.get();
  }
  return first;
}

PresetKey keyOf(const Preset* preset) {
  return preset ? PresetKey{true, preset->name, preset->bank, preset->data} : PresetKey();
}

PresetStore::PresetStore(ModuleHandle module, WindowHandle owner, const char* name,
                         PresetPlatform& platform)
    : pluginName(name),
      caption(pluginName + " Preset Manager"),
      ownerWindow(owner),
      moduleHandle(module),
      platform(platform) {}

// The whole file is read in one read and parsed once: a save by another instance replaces the
// file in one step, so the list read is one whole list, and thousands of presets load at once.
void PresetStore::load(const char* identifierText, const char* storeFileName) {
  identifier = identifierText;
  storePath = findStoreFile(platform.storeLocation(identifierText, moduleHandle), storeFileName);
  if (storePath.empty()) return;
  readStore();
}

void PresetStore::readStore() {
  presets.clear();
  std::string contents;
  if (platform.readWholeFile(storePath, contents, storeStamp) != FileRead::Read) return;
  DocumentIni file(parseIni(contents.data(), contents.size()));
  FileOwner owner = checkIdentifier(file, storePath.c_str(), identifier);
  if (owner == FileOwner::None) return;
  if (owner == FileOwner::Other) {
    showMessage(nullptr, MessageKind::Error, formatText(kIncompatibleStore, storePath.c_str()));
    return;
  }
  const int read = readPresetSections(file, presets);
  sort();
  const int unread = file.countNumberedSections(kPresetSectionPrefix) - read;
  if (unread > 0) warnUnreadOnce(unread);
}

// Every instance in the process opens the same file: the warning comes once for each state of
// it, not at every opening of an editor.
void PresetStore::warnUnreadOnce(int unread) {
  static std::mutex lock;
  static std::vector<std::pair<std::string, FileStamp>> warned;
  {
    std::lock_guard<std::mutex> hold(lock);
    for (const auto& entry : warned) {
      if (entry.first == storePath && entry.second == storeStamp) return;
    }
    warned.emplace_back(storePath, storeStamp);
  }
  showMessage(nullptr, MessageKind::Error,
              formatText(kUnreadOnLoad, unread, unread == 1 ? "" : "s", storePath.c_str()));
}

bool PresetStore::fileChanged() {
  return !storePath.empty() && platform.stampOf(storePath) != storeStamp;
}

bool PresetStore::refreshFromFile(bool force) {
  if (storePath.empty() || (!force && !fileChanged())) return false;
  const PresetKey key = currentKey();
  readStore();
  current = key.valid ? findByKey(key) : -1;
  return true;
}

PresetKey PresetStore::currentKey() { return keyOf(findById(current)); }

int32_t PresetStore::findByKey(const PresetKey& key) const {
  const Preset* preset = findByKeyIn(presets, key);
  return preset ? preset->id : -1;
}

void PresetStore::restoreCurrent(int32_t id, const PresetKey& key) {
  const Preset* preset = findById(id);
  const bool same = preset && key.valid && preset->name == key.name && preset->bank == key.bank &&
                    preset->data == key.data;
  current = same ? id : findByKey(key);
}

void PresetStore::forgetCurrentIfGone() {
  if (!findById(current)) current = -1;
}

bool PresetStore::isStoreFile(const std::string& path) {
  return !storePath.empty() && platform.stampOf(path).sameFileAs(platform.stampOf(storePath));
}

// The new file is written beside the store, which it then replaces in one step: a save cut
// short (a crash, a host killed) and a reader at the same moment find the old list or the new
// one, never a part of it. The new file's name is this process's and this save's alone. Where no
// file can be made beside the store, it is written in place.
bool PresetStore::replaceStore(const std::string& contents) {
  static std::atomic<unsigned> saves{0};
  const std::string temporary = storePath + "." + std::to_string(platform.processId()) + "." +
                                std::to_string(++saves) + ".new";
  if (platform.writeWholeFile(temporary, contents) && platform.replaceFile(temporary, storePath)) {
    return true;
  }
  platform.removeFile(temporary);
  return platform.writeWholeFile(storePath, contents);
}

// An earlier backup is never overwritten: it may hold other presets that were not read.
std::string PresetStore::freeBackupPath() {
  for (int number = 1; number <= kBackupNames; ++number) {
    std::string path = storePath + ".bak";
    if (number > 1) path += std::to_string(number);
    if (!platform.fileExists(path)) return path;
  }
  return "";
}

bool PresetStore::changeFile(const std::function<bool(PresetList& file)>& edit) {
  if (storePath.empty()) return false;
  std::unique_ptr<FileLock> lock;
  if (!lockStore(lock)) {
    showMessage(messageOwner(), MessageKind::Error, formatText(kStoreBusy, storePath.c_str()));
    return false;
  }
  deferMessages = true;
  const bool changed = changeLocked(edit);
  lock.reset();
  deferMessages = false;
  showDeferredMessages();
  return changed;
}

// Where no lock file can be made, no new file can be made beside the store either and it is
// rewritten in place: the store file itself is then the lock. Where neither can be opened there
// is nothing to write into, and the writing reports that.
bool PresetStore::lockStore(std::unique_ptr<FileLock>& lock) {
  LockOutcome outcome = platform.lockFile(storePath + kLockSuffix, lockWaitMs, lock);
  if (outcome == LockOutcome::NoFile) outcome = platform.lockFile(storePath, lockWaitMs, lock);
  return outcome != LockOutcome::Busy;
}

// The list replaces the preset sections of the file as it is now, whatever else the file
// holds staying in place: the same bytes the private-profile services write key by key.
bool PresetStore::changeLocked(const std::function<bool(PresetList& file)>& edit) {
  std::string before;
  FileStamp stamp;
  const FileRead state = platform.readWholeFile(storePath, before, stamp);
  bool saved = state != FileRead::Unreadable;
  IniDocument parsed = parseIni(before.data(), before.size());
  // The file as a rewrite of the same presets would give it (blank lines and line ends tidied).
  const std::string unchanged = serializeIni(parsed);
  DocumentIni file(std::move(parsed));
  PresetList list;
  const bool ours = checkIdentifier(file, storePath.c_str(), identifier) == FileOwner::Ours;
  const int readable = ours && saved ? readPresetSections(file, list) : 0;
  const PresetKey key = currentKey();
  if (saved && !edit(list)) return false;
  std::stable_sort(list.begin(), list.end(), sortsBefore);
  const int unread = file.countNumberedSections(kPresetSectionPrefix) - readable;
  std::string backupPath;
  if (saved && unread > 0) {
    // Sections the list never held must not vanish, nor come back as presets later.
    backupPath = freeBackupPath();
    saved = !backupPath.empty() && platform.writeWholeFile(backupPath, before);
    file.removeNumberedSections(kPresetSectionPrefix);
  }
  if (saved) {
    writeStoreFile(file, storePath.c_str(), list, identity());
    const std::string after = serializeIni(file.document());
    // The same presets in the same file: nothing to write.
    if (state == FileRead::Read && unread == 0 && after == unchanged) {
      storeStamp = stamp;
    } else if ((saved = replaceStore(after))) {
      storeStamp = platform.stampOf(storePath);
    }
  }
  if (!saved) {
    // Saving is the only way presets reach the disk: a silent failure would lose them all.
    showMessage(messageOwner(), MessageKind::Error,
                formatText(kStoreNotWritten, storePath.c_str()));
    return false;
  }
  presets = std::move(list);
  current = findByKey(key);
  if (unread > 0) {
    showMessage(messageOwner(), MessageKind::Error,
                formatText(kUnreadOnSave, unread, unread == 1 ? "" : "s", storePath.c_str(),
                           unread == 1 ? "was" : "were", backupPath.c_str()));
  }
  return true;
}

bool PresetStore::save() {
  return changeFile([this](PresetList& file) {
    file.clear();
    for (const auto& preset : presets) file.push_back(std::make_unique<Preset>(*preset));
    return true;
  });
}

bool PresetStore::addToFile(const Preset& preset) {
  if (!changeFile([&](PresetList& file) {
        appendWithNextId(file, preset);
        return true;
      })) {
    return false;
  }
  current = findByKey(keyOf(&preset));
  return true;
}

bool PresetStore::updateInFile(const PresetKey& key, const std::string& data) {
  Preset updated;
  const bool changed = changeFile([&](PresetList& file) {
    Preset* preset = findByKeyIn(file, key);
    if (!preset) return false;
    preset->version = kCreatedVersion;
    preset->data = data;
    updated = *preset;
    return true;
  });
  if (changed) current = findByKey(keyOf(&updated));
  return changed;
}

bool PresetStore::saveManagerEdits(const MergeDecisions& decisions,
                                   std::vector<MergeConflict>& open) {
  open.clear();
  return changeFile([&](PresetList& file) {
    open = mergeManagerEdits(backup, presets, added, decisions, file);
    return open.empty();
  });
}

void PresetStore::showDeferredMessages() {
  std::vector<std::pair<WindowHandle, std::string>> waiting;
  waiting.swap(deferred);
  for (const auto& message : waiting)
    showMessage(message.first, MessageKind::Error, message.second);
}

void PresetStore::sort() { std::stable_sort(presets.begin(), presets.end(), sortsBefore); }

int32_t PresetStore::nextId() const { return nextIdOf(presets); }

Preset* PresetStore::findById(int32_t id) {
  for (const auto& preset : presets) {
    if (preset->id == id) return preset.get();
  }
  return nullptr;
}

bool PresetStore::importFile(const char* path) {
  if (!path || !*path || identifier.empty()) return false;
  std::string contents;
  FileStamp stamp;
  const FileRead state = platform.readWholeFile(path, contents, stamp);
  if (state != FileRead::Read) {
    showMessage(managerWindow, MessageKind::Error,
                formatText(state == FileRead::Missing ? kImportNotFound : kImportUnreadable, path));
    return false;
  }
  DocumentIni file(parseIni(contents.data(), contents.size()));
  FileOwner owner = checkIdentifier(file, path, identifier);
  if (owner != FileOwner::Ours) {
    showMessage(managerWindow, MessageKind::Error,
                owner == FileOwner::None ? kImportNoIdentifier : kImportOtherPlugin);
    return false;
  }
  std::string firstUnreadable;
  const int readable = importSections(file, firstUnreadable);
  const int skipped = file.countNumberedSections(kPresetSectionPrefix) - readable;
  if (skipped > 0) {
    // Where every number read, what was skipped is a second section of a name already read,
    // which the services never see.
    if (firstUnreadable.empty()) firstUnreadable = kImportRepeatedSection;
    showMessage(managerWindow, MessageKind::Error,
                formatText(kImportSkipped, skipped, skipped == 1 ? "" : "s", path,
                           skipped == 1 ? "was" : "were", firstUnreadable.c_str()));
  }
  return true;
}

bool PresetStore::exportSelection(const char* path, const ExportSelection& selection) {
  if (!path || !*path || isStoreFile(path)) return false;
  if (selection.kind == ExportSelection::Kind::Nothing) return true;
  std::string before;
  FileStamp stamp;
  const FileRead state = platform.readWholeFile(path, before, stamp);
  if (state == FileRead::Unreadable) return false;
  DocumentIni file(parseIni(before.data(), before.size()));
  writeExportFile(file, path, presets, identity(), selection);
  const std::string after = serializeIni(file.document());
  if (after == before) return true;
  return platform.writeWholeFile(path, after);
}

bool PresetStore::makeBackup() {
  currentAtBackup = current;
  added.clear();
  backup.clear();
  for (const auto& preset : presets) backup.push_back(std::make_unique<Preset>(*preset));
  presets.swap(backup);
  return true;
}

void PresetStore::restoreBackup() {
  presets.swap(backup);
  added.clear();
  current = currentAtBackup;
}

void PresetStore::requestCurrentData(Preset& preset) {
  std::string data;
  if (platform.requestCurrentData(ownerWindow, data) && !data.empty()) preset.data = data;
}

Preset& PresetStore::addPreset(const Preset& preset) {
  Preset& appended = appendWithNextId(presets, preset);
  added.push_back(appended.id);
  return appended;
}

Reply PresetStore::showMessage(WindowHandle owner, MessageKind kind, const std::string& text) {
  if (deferMessages && kind == MessageKind::Error) {
    deferred.emplace_back(owner, text);
    return Reply::Ok;
  }
  return platform.showMessage(owner, text.c_str(), caption.c_str(), kind);
}

// Each preset read takes the next id; counted on here rather than looked for in the whole list
// each time, which would make reading a large file take the square of its length.
int PresetStore::readPresetSections(IniLayer& file, PresetList& list) {
  int32_t id = nextIdOf(list);
  int number = 1;
  for (;; ++number) {
    auto preset = std::make_unique<Preset>();
    if (!readPresetSection(file, "", number, *preset)) break;
    preset->id = id;
    list.push_back(std::move(preset));
    for (++id; isReservedCommand(id);) ++id;
  }
  return number - 1;
}

// Every section stands on its own: one that cannot be read is skipped, and the sections after
// it, or after a gap in the numbering, are read all the same (the store's own loading stops at
// the first, as it always has). Returns how many sections were readable, asked about or not.
int PresetStore::importSections(DocumentIni& file, std::string& firstUnreadable) {
  int32_t id = nextId();
  int readable = 0;
  for (int number : file.sectionNumbers(kPresetSectionPrefix)) {
    auto preset = std::make_unique<Preset>();
    const std::string problem = importProblem(file, number, *preset);
    if (!problem.empty()) {
      if (firstUnreadable.empty()) firstUnreadable = problem;
      continue;
    }
    ++readable;
    if (isDuplicate(*preset)) {
      std::string question = formatText(kImportDuplicate, preset->name.c_str(), pluginName.c_str());
      if (showMessage(managerWindow, MessageKind::YesNo, question) != Reply::Yes) continue;
    }
    preset->id = id;
    added.push_back(id);
    presets.push_back(std::move(preset));
    for (++id; isReservedCommand(id);) ++id;
  }
  return readable;
}

// What keeps section number from being a preset: a missing key, a version that is no number, a
// data line no setting can be made of; empty when it is one, its data line then written as the
// store writes its own.
std::string PresetStore::importProblem(DocumentIni& file, int number, Preset& preset) {
  const std::string section = formatText("%s%d", kPresetSectionPrefix, number);
  const char* missing = nullptr;
  if (!readPresetSection(file, "", number, preset, &missing)) {
    return formatText(kImportLacksKey, section.c_str(), missing);
  }
  char version[kVersionChars];
  file.readString("", section.c_str(), "Version", "", version, sizeof version);
  if (!isWholeNumber(version)) return formatText(kImportBadVersion, section.c_str());
  std::string canonical;
  if (!canonicalDataLine(preset.data, canonical))
    return formatText(kImportBadData, section.c_str());
  preset.data = canonical;
  return "";
}

bool PresetStore::isDuplicate(const Preset& preset) const {
  for (const auto& other : presets) {
    if (equalsIgnoringCase(other->name, preset.name) &&
        equalsIgnoringCase(other->bank, preset.bank) &&
        equalsIgnoringCase(other->data, preset.data)) {
      return true;
    }
  }
  return false;
}

}  // namespace presets
