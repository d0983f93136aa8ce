// One store file for Windows and Linux: the same test in both builds (natively, and under Wine
// for Windows) gives the same bytes, so a store written on either system loads on the other as
// it is and is written back as the other writes it. The store writes CRLF line ends on both; it
// reads CRLF and LF alike, and names in any 8-bit encoding as they are.
#include <gtest/gtest.h>

#include "preset_test_platform.h"
#include "presets/preset_store.h"
#include "store_sections.h"
#include "test_files.h"

namespace {

const std::string kData = "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
const std::string kOther = "250,12,40,10,30, 250,12,40,10,30, 40,0,0,100,301,100,0, 0,1200,1,0";

// As the store (and the Windows private-profile services) write a whole list.
const std::string kWritten = kPluginSection + "DefaultPreset=1\r\n" +
                             presetSection(1, "Caf\xe9 Tape", "Dub", kData) +
                             presetSection(2, "Ping \"Pong\"", "Dub", kOther, "2") +
                             presetSection(3, "Loose", "", kData);

std::string withLineFeedsOnly(std::string text) {
  std::string plain;
  for (char c : text) {
    if (c != '\r') plain += c;
  }
  return plain;
}

}  // namespace

TEST(StoreRoundTrip, AStoreFromEitherSystemKeepsItsBytesAndAnAddAndAManagerSaveWriteTheSameFile) {
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"CRLF, as both systems write it", kWritten},
      {"LF, edited by hand on Linux", withLineFeedsOnly(kWritten)},
  };
  const std::string added = kPluginSection + "DefaultPreset=1\r\n" +
                            presetSection(1, "Caf\xe9 Tape", "Dub", kData) +
                            presetSection(2, "New", "Dub", kOther) +
                            presetSection(3, "Ping \"Pong\"", "Dub", kOther, "2") +
                            presetSection(4, "Loose", "", kData);
  const std::string managed = kPluginSection + "DefaultPreset=1\r\n" +
                              presetSection(1, "Caf\xe9 Tape 2", "Dub", kData) +
                              presetSection(2, "Loose", "", kData) +
                              presetSection(3, "New", "", kOther);
  for (const Case& test : cases) {
    TempFolder temp;
    TestPlatform platform;
    platform.folder = temp.folder();
    const std::string path = temp.file(presets::kStoreFileName);
    writeFile(path, test.file);
    presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
    store.load(presets::kIdentifier, presets::kStoreFileName);
    ASSERT_EQ(store.presets.size(), 3u) << test.what;
    EXPECT_EQ(store.presets[0]->name, "Caf\xe9 Tape") << test.what;
    EXPECT_EQ(store.presets[1]->version, 2) << test.what;

    // Nothing changed: nothing is written, whatever line ends the file has.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(visible(readFile(path)), visible(test.file)) << test.what;

    presets::Preset preset;
    preset.name = "New";
    preset.bank = "Dub";
    preset.data = kOther;
    store.addPreset(preset);
    store.sort();
    ASSERT_TRUE(store.save());
    EXPECT_EQ(visible(readFile(path)), visible(added)) << test.what;

    // The Manager's Save: a rename, a move to the root and a delete merged into the file.
    ASSERT_TRUE(store.makeBackup());
    store.presets[0]->name = "Caf\xe9 Tape 2";
    store.presets[1]->bank = "";
    store.presets.erase(store.presets.begin() + 2);
    store.modified = 1;
    std::vector<presets::MergeConflict> conflicts;
    ASSERT_TRUE(store.saveManagerEdits({}, conflicts)) << test.what;
    EXPECT_TRUE(conflicts.empty()) << test.what;
    EXPECT_EQ(visible(readFile(path)), visible(managed)) << test.what;
    EXPECT_TRUE(platform.shown.empty()) << test.what;
  }
}
