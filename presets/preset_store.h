// The plug-in's preset list: loaded from the store file, kept sorted, numbered with ids that the
// presets menu and the Preset Manager use as commands and item values, saved back, imported,
// exported, and backed up so that the Preset Manager can cancel. Runs on the editor's window
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "preset_format.h"
#include "preset_platform.h"
#include "resources/resource_ids.h"

namespace presets {

constexpr char kPluginName[] = "qz:Delay";
constexpr char kIdentifier[] = "SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}";

// Ids start above 3500 and step over the fixed commands of the presets menu and the Preset
// Manager's move menu (1503 lies below them all), so no id is ever mistaken for a command.
constexpr int32_t kFirstIdBase = ID_PRESET_BASE;
constexpr int32_t kReservedCommands[] = {ID_MOVE_TO_ROOT, ID_MOVE_TO_NEW_BANK, ID_PRESET_MANAGER,
                                         ID_ADD_PRESET};

class PresetStore {
public:
  PresetStore(ModuleHandle module, WindowHandle owner, const char* name,
              PresetPlatform& platform = systemPresetPlatform());
  PresetStore(const PresetStore&) = delete;
  PresetStore& operator=(const PresetStore&) = delete;

  // Finds the store file and reads the list; see storeLocation for where it is looked for.
  void load(const char* identifierText, const char* storeFileName);
  // Writes the whole list into storePath; tells the user when the file could not be written.
  bool save();
  void sort();
  int32_t nextId() const;
  Preset* findById(int32_t id);
  int32_t currentId() const { return current; }
  void setCurrentId(int32_t id) { current = id; }
  // Appends presets read from path, asking about each duplicate. True when presets were read.
  bool importFile(const char* path);
  bool exportSelection(const char* path, const ExportSelection& selection);
  bool makeBackup();
  void restoreBackup();
  // Replaces preset's data with the current settings from the owner window; keeps the old
  // data when the window gives none.
  void requestCurrentData(Preset& preset);
  // Appends a preset with the next id and returns it.
  Preset& addPreset(const Preset& preset);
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

private:
  void readPresetSections(const char* file, bool importing);
  bool writeWholeList();
  void readStoreList(const char* file);
  bool isDuplicate(const Preset& preset) const;
  FileIdentity identity() const { return FileIdentity{pluginName, identifier}; }

  PresetPlatform& platform;
  int32_t current = -1;
};

// "printf" into a string, for the messages.
std::string formatText(const char* format, ...);

}  // namespace presets
