// The native build's store folder and its first filling from the factory file: where the
// settings put it, a fresh folder seeded once, an existing store never touched, and the seeded
// store read by the real store with the system's platform.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "presets/preset_store.h"
#include "presets/store_folder_native.h"
#include "test_files.h"

namespace {

// Sets (or, for null, removes) an environment variable for the scope of a test.
class EnvSetting {
public:
  EnvSetting(const char* name, const char* value) : name(name) {
    if (const char* old = std::getenv(name)) before = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvSetting() {
    if (before)
      setenv(name, before->c_str(), 1);
    else
      unsetenv(name);
  }

private:
  const char* name;
  std::optional<std::string> before;
};

const std::string kFactoryFile = QZ_SOURCE_DIR "/resources/presets/qzDelayVST.ini";

struct FolderCase {
  const char* what;
  const char* presetDir;
  const char* config;
  const char* home;
  const char* folder;
};

TEST(StoreFolder, TheSettingThenTheConfigurationFolderThenHome) {
  const FolderCase cases[] = {
      {"a folder of its own", "/srv/presets", "/cfg", "/home/u", "/srv/presets"},
      {"the configuration folder", nullptr, "/cfg", "/home/u", "/cfg/qzDelay"},
      {"a relative configuration folder is ignored", nullptr, "cfg", "/home/u",
       "/home/u/.config/qzDelay"},
      {"no configuration folder", nullptr, nullptr, "/home/u", "/home/u/.config/qzDelay"},
      {"an empty one", nullptr, "", "/home/u", "/home/u/.config/qzDelay"},
      {"nothing names a folder", nullptr, nullptr, nullptr, ""},
  };
  for (const FolderCase& c : cases) {
    EnvSetting a("QZ_PRESET_DIR", c.presetDir), b("XDG_CONFIG_HOME", c.config), d("HOME", c.home);
    EXPECT_EQ(presets::userStoreFolder(), c.folder) << c.what;
  }
}

TEST(StoreFolder, AFreshFolderIsSeededOnceAndAStoreIsNeverTouched) {
  TempFolder temp;
  const std::string folder = temp.folder() + "/config/qzDelay";
  const std::string store = folder + "/qzDelayVST.ini";
  ASSERT_EQ(presets::seedStoreFile(folder, kFactoryFile), presets::SeedResult::Seeded);
  EXPECT_EQ(readFile(store), readFile(kFactoryFile));
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "a new configuration folder is the user's alone";

  // The user's store, even an empty one, stays as it is.
  for (const std::string& mine : {std::string("[Plug-in]\r\nCLSID=mine\r\n"), std::string()}) {
    writeFile(store, mine);
    EXPECT_EQ(presets::seedStoreFile(folder, kFactoryFile), presets::SeedResult::AlreadyThere);
    EXPECT_EQ(readFile(store), mine);
  }
  EXPECT_FALSE(fileExists(folder + "/qzDelayVST.ini.seed." + std::to_string(getpid())));
}

TEST(StoreFolder, WithoutTheFactoryFileNothingIsLeftBehind) {
  TempFolder temp;
  EXPECT_EQ(presets::seedStoreFile(temp.folder(), temp.file("missing.ini")),
            presets::SeedResult::Failed);
  EXPECT_FALSE(fileExists(temp.file("qzDelayVST.ini")));
  EXPECT_EQ(presets::seedStoreFile("", kFactoryFile), presets::SeedResult::Failed);
}

TEST(StoreFolder, TheSeededStoreLoadsThroughTheSystemPlatform) {
  TempFolder temp;
  EnvSetting a("QZ_PRESET_DIR", nullptr), b("XDG_CONFIG_HOME", temp.folder().c_str());
  ASSERT_EQ(presets::seedStoreFile(presets::userStoreFolder(), kFactoryFile),
            presets::SeedResult::Seeded);
  presets::PresetStore store(nullptr, nullptr, presets::kPluginName);
  store.load(presets::kIdentifier, presets::kStoreFileName);
  EXPECT_EQ(store.storePath, temp.folder() + "/qzDelay/qzDelayVST.ini");
  EXPECT_EQ(store.presets.size(), 28u);
}

}  // namespace
