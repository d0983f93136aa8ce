// A second (and third) process on one store file, for the tests and the soak run:
//   presets_store_adder FOLDER add TAG COUNT GO   waits for the file GO, then adds COUNT presets
//       named "TAG 1" ... one after another as the add-preset dialog's choice does (the file
//       looked at, then the preset added to the file's presets); exit 0 when every add was
//       saved without a message, 1 otherwise (the messages on the standard error stream)
//   presets_store_adder FOLDER hold READY          takes the store's lock, writes READY and
//       waits to be killed
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "preset_test_platform.h"
#include "presets/preset_store.h"

namespace {

std::string storePathIn(const std::string& folder) {
  return (std::filesystem::path(folder) / presets::kStoreFileName).string();
}

void waitForFile(const std::string& path) {
  while (!std::filesystem::exists(path)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int add(const std::string& folder, const std::string& tag, int count, const std::string& go) {
  TestPlatform platform;
  platform.folder = folder;
  presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
  store.load(presets::kIdentifier, presets::kStoreFileName);
  waitForFile(go);
  int failed = 0;
  for (int n = 1; n <= count; ++n) {
    presets::Preset preset;
    preset.name = tag + " " + std::to_string(n);
    preset.bank = n % 3 ? tag : "";
    preset.data = std::to_string(100 + n) +
                  ",12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 0,1200,1,0";
    store.refreshFromFile();
    if (!store.addToFile(preset)) ++failed;
  }
  for (const ShownMessage& message : platform.shown)
    std::fprintf(stderr, "%s\n", message.text.c_str());
  return failed == 0 && platform.shown.empty() ? 0 : 1;
}

int hold(const std::string& folder, const std::string& ready) {
  std::unique_ptr<presets::FileLock> lock;
  if (presets::lockFileExclusive(storePathIn(folder) + ".lock", 0, lock) !=
      presets::LockOutcome::Held)
    return 2;
  std::FILE* marker = std::fopen(ready.c_str(), "wb");
  if (marker) std::fclose(marker);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[2]) == "add")
    return add(argv[1], argv[3], std::atoi(argv[4]), argv[5]);
  if (argc == 4 && std::string(argv[2]) == "hold") return hold(argv[1], argv[3]);
  std::fprintf(stderr, "usage: presets_store_adder FOLDER add TAG COUNT GO | FOLDER hold READY\n");
  return 2;
}
