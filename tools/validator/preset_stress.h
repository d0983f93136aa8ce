// Shared by the presets section and its writer process: deterministic preset lists, the store
// saved and loaded with the plug-in's own store code over the system's private-profile
// services, and a look at the file as it lies on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presets/preset_store.h"

namespace stress {

// Store-file folder of its own; message boxes are recorded instead of shown.
class FolderPlatform : public presets::SystemPresetPlatform {
public:
  explicit FolderPlatform(const std::string& folder) : folder(folder) {}
  presets::Reply showMessage(presets::WindowHandle, const char* text, const char*,
                             presets::MessageKind kind) override {
    messages.push_back(text);
    return kind == presets::MessageKind::Error ? presets::Reply::Ok : presets::Reply::No;
  }
  presets::StoreLocation storeLocation(const char*, presets::ModuleHandle) override {
    presets::StoreLocation location;
    location.fallbackFolder = folder;
    return location;
  }
  std::string folder;
  std::vector<std::string> messages;
};

struct Loaded {
  presets::PresetList presets;
  std::vector<std::string> messages;  // boxes the load would have shown
};

// folder ends in a backslash.
std::string storePathIn(const std::string& folder);
Loaded loadStore(const std::string& folder);
// Writes list (already sorted) as the store does; false when a write failed.
bool saveStore(const std::string& folder, const presets::PresetList& list);

// count presets over 12 banks and none; names unique by their number; generation changes
// every data line and nothing else, so two generations sort alike.
presets::PresetList makeList(int count, uint32_t seed, int generation);
std::unique_ptr<presets::Preset> makePreset(uint32_t seed, int number, int generation);
// The number in a name makePreset gave; 0 for any other name.
int numberOfName(const std::string& name);
// The data line preset number has in that generation.
std::string dataLineFor(uint32_t seed, int number, int generation);
presets::PresetList copyList(const presets::PresetList& list);
void sortList(presets::PresetList& list);

// "" when equal in order, names, banks, versions and data; else the first difference.
std::string firstDifference(const presets::PresetList& expected, const presets::PresetList& got);
// "" when every id is unique and the ids run 3501 upward (skipping the reserved commands).
std::string idProblem(const presets::PresetList& list);

// "" when the file is what a whole-list save writes for presetCount presets: a "Plug-in"
// section with the three keys, Preset1..N with Version, Name, Bank, Data in that order, nothing
// else, every line a header or a key, no NUL bytes.
std::string wellFormedProblem(const std::string& path, int presetCount);

std::string readWholeFile(const std::string& path);
std::string makeTempFolder(const char* tag);
void removeFolder(const std::string& folder);  // the files in it, then the folder

}  // namespace stress
