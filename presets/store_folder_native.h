// Where the native build keeps the user's preset store, and its first filling. An LV2 bundle may
// lie in a folder its users cannot write, so the store lives in the user's configuration folder,
// $XDG_CONFIG_HOME/qzDelay (else ~/.config/qzDelay); QZ_PRESET_DIR names another folder (tests,
// or a user who keeps it elsewhere). A store copied there from a Windows installation is read
// as it is: the file format is the same.
#pragma once

#include <string>

namespace presets {

// Empty when neither a setting nor a home folder names one.
std::string userStoreFolder();

enum class SeedResult { Seeded, AlreadyThere, Failed };

// A folder without a store file gets a copy of factoryFile (the one shipped beside the plug-in)
// as its store, the folders made as needed; an existing store, even an empty or foreign one, is
// never touched.
SeedResult seedStoreFile(const std::string& folder, const std::string& factoryFile);

}  // namespace presets
