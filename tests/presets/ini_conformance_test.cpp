// Our INI layer beside the system's private-profile services, in one Windows program: every
// step of the case table, and a long mixed sequence, done through both on twin files must give
// the same results and leave the same bytes.
#include <windows.h>
#include <gtest/gtest.h>

#include <random>

#include "ini_cases.h"
#include "preset_test_platform.h"
#include "presets/portable_ini.h"
#include "presets/preset_store.h"
#include "presets/profile_ini.h"
#include "test_files.h"

namespace {

struct Twins {
  presets::ProfileIni system;
  presets::PortableIni portable;
  std::string systemPath;
  std::string portablePath;

  void expectSameFiles() {
    ASSERT_EQ(fileExists(systemPath), fileExists(portablePath));
    EXPECT_EQ(visible(readFile(systemPath)), visible(readFile(portablePath)));
  }

  void read(const char* section, const char* key, const std::string& defaultText, int size) {
    std::string a(size + 8, '#'), b(size + 8, '#');
    int ra = system.readString(systemPath.c_str(), section, key, defaultText.c_str(), &a[0], size);
    int rb = portable.readString(portablePath.c_str(), section, key, defaultText.c_str(), &b[0],
                                 size);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(visible(a.c_str()), visible(b.c_str()));
  }

  void write(const char* section, const char* key, const std::string& value) {
    EXPECT_EQ(system.writeString(systemPath.c_str(), section, key, value.c_str()),
              portable.writeString(portablePath.c_str(), section, key, value.c_str()));
    expectSameFiles();
  }

  void remove(const char* section) {
    EXPECT_EQ(system.deleteSection(systemPath.c_str(), section),
              portable.deleteSection(portablePath.c_str(), section));
    expectSameFiles();
  }
};

TEST(IniConformance, TheCaseTableGivesTheSameResultsAndFiles) {
  TempFolder temp;
  int number = 0;
  for (const IniCase& c : iniCases()) {
    SCOPED_TRACE(c.name);
    ++number;
    Twins twins;
    twins.systemPath = temp.file("system" + std::to_string(number) + ".ini");
    twins.portablePath = temp.file("portable" + std::to_string(number) + ".ini");
    if (c.fileBefore) {
      writeFile(twins.systemPath, c.before);
      writeFile(twins.portablePath, c.before);
    }
    for (const IniStep& step : c.steps) {
      if (step.kind == IniStep::Read) twins.read(step.section, step.key, step.text, step.size);
      if (step.kind == IniStep::Write) twins.write(step.section, step.key, step.text);
      if (step.kind == IniStep::Delete) twins.remove(step.section);
    }
    twins.expectSameFiles();
  }
}

// Random reads, writes and deletes over a few sections and keys whose names differ in case and
// surrounding spaces, starting from a file with comments, duplicates and odd lines.
TEST(IniConformance, AMixedSequenceGivesTheSameResultsAndFiles) {
  TempFolder temp;
  Twins twins;
  twins.systemPath = temp.file("system.ini");
  twins.portablePath = temp.file("portable.ini");
  const std::string start =
      "; store\n[Plug-in]\nPluginName = qz:Delay\n\n[Preset1]\nVersion=3\nName=\"Lead\"\n"
      "Bank=\nData=1,2,3\n[preset1]\nName=dup\n[ Preset2 ]x\nVersion=abc\nName\n=\n";
  writeFile(twins.systemPath, start);
  writeFile(twins.portablePath, start);

  const char* sections[] = {"Preset1", "PRESET2", " preset3", "Plug-in", "Preset4 "};
  const char* keys[] = {"Version", "name", " Bank", "Data", "CLSID"};
  const char* values[] = {"3", "  spaced", "\"quoted\"", "", "1,2,3, 4", "x=y", "'a'"};
  std::mt19937 random(20240611);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    const char* section = sections[random() % 5];
    const char* key = keys[random() % 5];
    switch (random() % 6) {
      case 0: twins.remove(section); break;
      case 1:
      case 2: twins.write(section, key, values[random() % 7]); break;
      default:
        twins.read(section, key, "KEY_NOT_FOUND", 1 + static_cast<int>(random() % 12));
        break;
    }
    if (HasFailure()) break;
  }
}

// The store reads the whole file once and writes the new one once; the bytes it writes are those
// the system's services write when the list is saved key by key into the same file.
TEST(IniConformance, AStoreSaveWritesWhatTheServicesWriteKeyByKey) {
  const std::string shipped = readFile(QZ_SOURCE_DIR "/resources/presets/qzDelayVST.ini");
  ASSERT_FALSE(shipped.empty());
  const std::string plugin = "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=" +
                             std::string(presets::kIdentifier) + "\r\n";
  auto section = [](int n, const std::string& name) {
    return "[Preset" + std::to_string(n) + "]\nVersion=1\nName=" + name + "\nBank=B\nData=1,2\n";
  };
  struct Case {
    const char* name;
    std::string before;
  } cases[] = {
      {"the shipped store file", shipped},
      {"other sections around the presets, LF lines and blank lines",
       "; hand-edited\n[Extra]\nk = v\n\n" + plugin + section(1, "one") + "\n" + section(2, "two") +
           "[Tail]\nx=1\n"},
      {"no file yet", ""},
      {"a file without presets", plugin},
  };
  TempFolder temp;
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = temp.file("case" + std::to_string(++number));
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string storePath = folder + "\\" + presets::kStoreFileName;
    const std::string systemPath = folder + "\\system.ini";
    if (!c.before.empty()) {
      writeFile(storePath, c.before);
      writeFile(systemPath, c.before);
    }
    TestPlatform platform;
    platform.folder = folder;
    presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
    store.load(presets::kIdentifier, presets::kStoreFileName);
    // Changes of every kind: one preset fewer, a renamed one, quoted names, a new bank.
    if (!store.presets.empty()) store.presets.erase(store.presets.begin());
    if (!store.presets.empty()) store.presets[0]->name = "\"renamed\"";
    presets::Preset added;
    added.name = "'new'";
    added.bank = "AT&T";
    added.data = "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
    store.addPreset(added);
    store.sort();
    ASSERT_TRUE(store.save());

    presets::ProfileIni system;
    presets::writeStoreFile(system, systemPath.c_str(), store.presets,
                            presets::FileIdentity{presets::kPluginName, presets::kIdentifier});
    system.flush(systemPath.c_str());
    EXPECT_EQ(visible(readFile(storePath)), visible(readFile(systemPath)));
    EXPECT_TRUE(platform.shown.empty());
  }
}

}  // namespace
