// The plug-in's preset list: loaded from the store file, kept sorted, numbered with ids that the
// presets menu and the Preset Manager use as commands and item values, saved back, imported,
// exported, and backed up so that the Preset Manager can cancel. Runs on the editor's window
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "manager_merge.h"
#include "portable_ini.h"
#include "preset_format.h"
#include "preset_platform.h"
#include "resources/resource_ids.h"

namespace presets {

constexpr char kPluginName[] = "qz:Delay";
constexpr char kIdentifier[] = "SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}";

// Ids start above ID_PRESET_BASE and step over the fixed commands of the presets menu and the Preset
// Manager's move menu (IDC_PM_UPDATE lies below them all), so no id is ever mistaken for a
// command.
constexpr int32_t kFirstIdBase = ID_PRESET_BASE;
constexpr int32_t kReservedCommands[] = {ID_MOVE_TO_ROOT, ID_MOVE_TO_NEW_BANK, ID_PRESET_MANAGER,
                                         ID_ADD_PRESET};

// What finds a preset again in a list read anew, where ids are given afresh.
struct PresetKey {
  bool valid = false;
  std::string name;
  std::string bank;
  std::string data;
};

// How long a change of the store waits for another program's change to end.
constexpr int kStoreLockWaitMs = 5000;

// The largest id of list, or the base when that is larger, plus one, past the fixed commands.
int32_t nextIdOf(const PresetList& list);
// Appends a copy of preset to list with the next id; returns the copy.
Preset& appendWithNextId(PresetList& list, const Preset& preset);
// The preset key names in list (equal name and bank, and equal data where several share them).
Preset* findByKeyIn(const PresetList& list, const PresetKey& key);
PresetKey keyOf(const Preset* preset);

class PresetStore {
public:
  PresetStore(ModuleHandle module, WindowHandle owner, const char* name,
              PresetPlatform& platform = systemPresetPlatform());
  PresetStore(const PresetStore&) = delete;
  PresetStore& operator=(const PresetStore&) = delete;

  // Finds the store file and reads the list; see storeLocation for where it is looked for.
  void load(const char* identifierText, const char* storeFileName);
  // Every change of the store file is one step across processes: holding the lock on the
  // lock file beside the store (waiting up to lockWaitMs for another program's change), the
  // file is read anew, edit makes this change alone to the presets it holds, and the result,
  // sorted, is written beside the store and replaces it; that list is then the one in use, the
  // current preset found again in it. edit returning false ends the change with nothing
  // written. The user is told when the file could not be written or another program holds it
  // (nothing written then). A list that gives the file it already holds writes nothing; preset
  // sections of the file that were not read are kept in a backup file beside it before the new
  // list replaces them. Messages wait until the lock is let go.
  bool changeFile(const std::function<bool(PresetList& file)>& edit);
  // The whole list in use written as the file's presets.
  bool save();
  // The add-preset dialog's preset added to the file's presets; it becomes the current one.
  bool addToFile(const Preset& preset);
  // The preset key names, as the file holds it now, given data and the version of a preset
  // made anew; it becomes the current one. False when the file no longer holds it.
  bool updateInFile(const PresetKey& key, const std::string& data);
  // Leaving the Preset Manager with Save: the edits made since makeBackup (the list in use
  // against the backup) made to the file's presets as they are now (mergeManagerEdits). False,
  // nothing written, when the file could not be written, or with open holding the meetings with
  // another instance's changes that decisions do not answer.
  bool saveManagerEdits(const MergeDecisions& decisions, std::vector<MergeConflict>& open);
  // Whether the store file changed since this store last read or wrote it (another instance
  // saved its presets).
  bool fileChanged();
  // Reads the list again when the store file changed since this store last read or wrote it
  // (always with force); the current preset is found again by its name, bank and data. True
  // when the list was read.
  bool refreshFromFile(bool force = false);
  // The current preset's name, bank and data; not valid when there is none.
  PresetKey currentKey();
  // The id of the preset that key names (equal name and bank, and equal data where several
  // share them), or -1.
  int32_t findByKey(const PresetKey& key) const;
  // The current preset handed over from an earlier list: id when that preset is still the one
  // key names, else the preset key names, else none.
  void restoreCurrent(int32_t id, const PresetKey& key);
  // Forgets the current preset when it is no longer in the list.
  void forgetCurrentIfGone();
  // Whether path names the store file itself, by the file's identity, not its path's text.
  bool isStoreFile(const std::string& path);
  void sort();
  int32_t nextId() const;
  Preset* findById(int32_t id);
  int32_t currentId() const { return current; }
  void setCurrentId(int32_t id) { current = id; }
  // Appends the presets of the file at path, each section read on its own merits (one that
  // cannot be read is skipped and reported), asking about each duplicate; data lines are
  // written as the store writes its own. True when the file was this plug-in's.
  bool importFile(const char* path);
  // False when the file could not be written, or is the store file itself.
  bool exportSelection(const char* path, const ExportSelection& selection);
  bool makeBackup();
  void restoreBackup();
  // Replaces preset's data with the current settings from the owner window; keeps the old
  // data when the window gives none.
  void requestCurrentData(Preset& preset);
  // Appends a preset with the next id and returns it.
  Preset& addPreset(const Preset& preset);
  // Ids added (by addPreset or an import) since the last makeBackup.
  const std::vector<int32_t>& addedSinceBackup() const { return added; }
  // Every message box and question of the presets, titled with the caption.
  Reply showMessage(WindowHandle owner, MessageKind kind, const std::string& text);
  // The menus and dialogs over the store are the editor's (editor/presets_ui/presets_ui.h).

  PresetList presets;  // the list in use
  PresetList backup;   // the other list, for the Preset Manager's cancel
  std::string storePath;
  std::string pluginName;
  std::string identifier;
  std::string caption;
  WindowHandle ownerWindow = nullptr;
  WindowHandle managerWindow = nullptr;
  WindowHandle treeWindow = nullptr;
  ModuleHandle moduleHandle = nullptr;
  int32_t modified = 0;
  int32_t openDialogCount = 0;
  int32_t saveDialogCount = 0;
  int lockWaitMs = kStoreLockWaitMs;

private:
  // Appends the presets of the file to list; returns how many sections were read.
  int readPresetSections(IniLayer& file, PresetList& list);
  int importSections(DocumentIni& file, std::string& firstUnreadable);
  std::string importProblem(DocumentIni& file, int number, Preset& preset);
  void readStore();
  bool lockStore(std::unique_ptr<FileLock>& lock);
  bool changeLocked(const std::function<bool(PresetList& file)>& edit);
  bool replaceStore(const std::string& contents);
  std::string freeBackupPath();
  void warnUnreadOnce(int unread);
  bool isDuplicate(const Preset& preset) const;
  void showDeferredMessages();
  WindowHandle messageOwner() const { return managerWindow ? managerWindow : ownerWindow; }
  FileIdentity identity() const { return FileIdentity{pluginName, identifier}; }

  PresetPlatform& platform;
  int32_t current = -1;
  int32_t currentAtBackup = -1;
  FileStamp storeStamp;  // the store file as this store last read or wrote it
  std::vector<int32_t> added;
  // While the store's lock is held, error messages wait here: a message box's loop would keep
  // the lock for as long as the user looks at it.
  bool deferMessages = false;
  std::vector<std::pair<WindowHandle, std::string>> deferred;
};

// "printf" into a string, for the messages.
std::string formatText(const char* format, ...);

}  // namespace presets
