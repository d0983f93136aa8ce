// Processes of their own on one store file, through the store code the plug-in runs: two adding
// presets at the same moment (on Windows one of each word size where the build has both) lose
// none of each other's and leave no file of their own behind, and one killed while it holds the
// store's lock keeps no one waiting. QZ_STORE_ADD_ROUNDS and QZ_STORE_ADD_COUNT make the soak's
// long run of the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "preset_test_platform.h"
#include "presets/preset_store.h"
#include "store_sections.h"
#include "test_files.h"
#include "test_processes.h"

namespace {

// The adder of this build, and beside it one of the other word size when the build names one.
std::vector<std::string> adderPrograms() {
#ifdef QZ_STORE_ADDER_OTHER_SIZE
  return {QZ_STORE_ADDER, QZ_STORE_ADDER_OTHER_SIZE};
#else
  return {QZ_STORE_ADDER, QZ_STORE_ADDER};
#endif
}

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

bool waitForFile(const std::string& path) {
  for (int i = 0; i < 20000 && !fileExists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return fileExists(path);
}

class StoreProcesses : public ::testing::Test {
protected:
  StoreProcesses() { platform.folder = temp.folder(); }
  std::string storeFile() const { return temp.file(presets::kStoreFileName); }
  std::unique_ptr<presets::PresetStore> open() {
    auto store = std::make_unique<presets::PresetStore>(nullptr, nullptr, presets::kPluginName,
                                                        platform);
    store->load(presets::kIdentifier, presets::kStoreFileName);
    return store;
  }
  // The files of the folder other than the store, its lock file and the given ones.
  std::string strayFiles(const std::vector<std::string>& expected) const {
    std::string stray;
    for (const auto& entry : std::filesystem::directory_iterator(temp.folder())) {
      const std::string name = entry.path().filename().string();
      bool known = name == presets::kStoreFileName ||
                   name == std::string(presets::kStoreFileName) + ".lock";
      for (const std::string& file : expected) known |= name == file;
      if (!known) stray += " " + name;
    }
    return stray;
  }

  TempFolder temp;
  TestPlatform platform;
};

TEST_F(StoreProcesses, TwoProcessesAddingAtOnceLoseNoPreset) {
  const int rounds = setting("QZ_STORE_ADD_ROUNDS", 1);
  const int count = setting("QZ_STORE_ADD_COUNT", 60);
  const std::vector<std::string> programs = adderPrograms();
  int lost = 0, failedRuns = 0;
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    writeFile(storeFile(), kPluginSection + presetSection(1, "base", "", "1"));
    const std::string go = temp.file("go");
    std::filesystem::remove(go);
    TestProcess a(programs[0], {temp.folder(), "add", "A", std::to_string(count), go});
    TestProcess b(programs[1], {temp.folder(), "add", "B", std::to_string(count), go});
    ASSERT_TRUE(a.running() && b.running()) << programs[0] << " / " << programs[1];
    writeFile(go, "");
    const int codeA = a.wait(), codeB = b.wait();
    EXPECT_EQ(codeA, 0) << "A: a save failed or said something";
    EXPECT_EQ(codeB, 0) << "B: a save failed or said something";
    failedRuns += (codeA != 0) + (codeB != 0);

    std::map<std::string, int> found;
    const auto reread = open();
    for (const auto& preset : reread->presets) ++found[preset->name];
    std::string missing;
    for (const char* tag : {"A", "B"}) {
      for (int n = 1; n <= count; ++n) {
        const std::string name = std::string(tag) + " " + std::to_string(n);
        if (found[name] != 1) missing += " " + name + "(" + std::to_string(found[name]) + ")";
        lost += found[name] == 0;
      }
    }
    EXPECT_EQ(found["base"], 1);
    EXPECT_EQ(found.size(), static_cast<std::size_t>(2 * count + 1));
    EXPECT_EQ(missing, "") << "presets missing or repeated (times found)";
    EXPECT_EQ(strayFiles({"go"}), "") << "files left beside the store";
  }
  if (rounds > 1) {
    std::printf(
        "%d rounds of two processes adding %d presets each: %d presets lost, %d runs with a failed save\n",
        rounds, count, lost, failedRuns);
  }
}

TEST_F(StoreProcesses, AProcessKilledHoldingTheLockKeepsNoOneWaiting) {
  const std::string before = kPluginSection + presetSection(1, "base", "", "1");
  writeFile(storeFile(), before);
  const std::string ready = temp.file("ready");
  TestProcess holder(adderPrograms().back(), {temp.folder(), "hold", ready});
  ASSERT_TRUE(holder.running());
  ASSERT_TRUE(waitForFile(ready));
  auto store = open();
  presets::Preset added;
  added.name = "added";
  added.data = "2";
  store->lockWaitMs = 100;
  EXPECT_FALSE(store->addToFile(added)) << "the holder's lock is held";
  EXPECT_EQ(readFile(storeFile()), before);

  holder.kill();
  EXPECT_TRUE(fileExists(storeFile() + ".lock")) << "the lock file stays behind";
  store->lockWaitMs = 0;  // a lock still held would fail at once
  platform.shown.clear();
  EXPECT_TRUE(store->addToFile(added));
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(open()->presets.size(), 2u);
  EXPECT_EQ(strayFiles({"ready"}), "");
}

}  // namespace
