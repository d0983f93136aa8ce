// Prints where the plug-in's own lookup finds its store file and help file, with the plug-in
// loaded from the folder given: the installer test compares them with the install folder.
#include <windows.h>

#include <cstdio>

#include "editor/help_logic.h"
#include "presets/preset_format.h"
#include "presets/preset_store.h"

int main(int argc, char** argv) {
  HMODULE plugin = argc > 1 ? LoadLibraryA(argv[1]) : nullptr;
  presets::StoreLocation location = presets::systemPresetPlatform().storeLocation(
      presets::kIdentifier, plugin);
  std::printf("store=%s\n", presets::findStoreFile(location, presets::kStoreFileName).c_str());
  std::printf("help=%s\n", helpFilePath(location).c_str());
  return 0;
}
