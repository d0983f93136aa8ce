// The store file as the one truth that several stores share: changes applied to the file as it
// is now, damaged files that lose no section, names that come back as they were written, and
// the import and export cases that used to lose presets. Natively and under Wine, on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "preset_test_platform.h"
#include "presets/preset_store.h"
#include "store_sections.h"
#include "test_files.h"

namespace {

using presets::MessageKind;
using presets::Preset;
using presets::PresetStore;

const std::string kSavedPluginSection = kPluginSection + "DefaultPreset=1\r\n";

class StoreFileTest : public ::testing::Test {
protected:
  StoreFileTest() { platform.folder = temp.folder(); }

  std::string storeFile() const { return temp.file(presets::kStoreFileName); }

  std::unique_ptr<PresetStore> open() {
    auto store = std::make_unique<PresetStore>(nullptr, nullptr, presets::kPluginName, platform);
    store->load(presets::kIdentifier, presets::kStoreFileName);
    return store;
  }
  static std::string names(const PresetStore& store) {
    std::string list;
    for (const auto& p : store.presets) list += (list.empty() ? "" : " ") + p->name + "/" + p->bank;
    return list;
  }
  static Preset made(const std::string& name, const std::string& bank, const std::string& data) {
    Preset preset;
    preset.name = name;
    preset.bank = bank;
    preset.data = data;
    return preset;
  }
  // What the file's presets are, read by a fresh store: name/bank=data, in file order.
  std::string filePresets() {
    auto store = open();
    std::string list;
    for (const auto& p : store->presets)
      list += (list.empty() ? "" : " ") + p->name + "/" + p->bank + "=" + p->data;
    return list;
  }

  TempFolder temp;
  TestPlatform platform;
};

// Two editors on one file: each change is made to the file's presets as they are when it is
// saved, so neither loses what the other added, and the current preset survives the reload.
TEST_F(StoreFileTest, TwoStoresOnOneFileKeepEachOthersPresets) {
  writeFile(storeFile(), kPluginSection + presetSection(1, "base", "", "1"));
  auto a = open();
  auto b = open();
  a->setCurrentId(a->presets[0]->id);
  EXPECT_FALSE(a->fileChanged());

  b->addPreset(made("fromB", "", "2"));
  b->sort();
  ASSERT_TRUE(b->save());
  EXPECT_TRUE(a->fileChanged());
  ASSERT_TRUE(a->refreshFromFile());
  EXPECT_EQ(names(*a), "base/ fromB/");
  ASSERT_NE(a->findById(a->currentId()), nullptr);
  EXPECT_EQ(a->findById(a->currentId())->name, "base");
  a->addPreset(made("fromA", "", "3"));
  a->sort();
  ASSERT_TRUE(a->save());
  EXPECT_FALSE(a->refreshFromFile()) << "its own save is no change to read again";

  ASSERT_TRUE(b->refreshFromFile());
  EXPECT_EQ(names(*b), "base/ fromA/ fromB/");
  EXPECT_EQ(filePresets(), "base/=1 fromA/=3 fromB/=2");
  EXPECT_TRUE(platform.shown.empty());
}

// After a reload the ids are new: the current preset is found by name and bank, by its data
// where those repeat, and is none when it is gone.
TEST_F(StoreFileTest, TheCurrentPresetIsFoundAgainByNameBankAndData) {
  writeFile(storeFile(), kPluginSection + presetSection(1, "twin", "B", "1") +
                             presetSection(2, "twin", "B", "2") +
                             presetSection(3, "solo", "", "3"));
  auto store = open();
  store->setCurrentId(store->presets[1]->id);  // the twin with data 2
  writeFile(storeFile(), kPluginSection + presetSection(1, "new", "", "0") +
                             presetSection(2, "twin", "B", "1") +
                             presetSection(3, "twin", "B", "2"));
  ASSERT_TRUE(store->refreshFromFile(true));
  ASSERT_NE(store->findById(store->currentId()), nullptr);
  EXPECT_EQ(store->findById(store->currentId())->data, "2");

  const presets::PresetKey key = store->currentKey();
  writeFile(storeFile(), kPluginSection + presetSection(1, "solo", "", "3"));
  ASSERT_TRUE(store->refreshFromFile(true));
  EXPECT_EQ(store->currentId(), -1);
  // An id handed over from an earlier list counts only when it still names the same preset.
  store->restoreCurrent(store->presets[0]->id, key);
  EXPECT_EQ(store->currentId(), -1);
  store->restoreCurrent(store->presets[0]->id, presets::PresetKey{true, "solo", "", "3"});
  EXPECT_EQ(store->currentId(), store->presets[0]->id);
}

TEST_F(StoreFileTest, DeletingTheCurrentPresetForgetsItAndCancelBringsItBack) {
  writeFile(storeFile(),
            kPluginSection + presetSection(1, "a", "", "1") + presetSection(2, "b", "", "2"));
  auto store = open();
  const int32_t b = store->presets[1]->id;
  store->setCurrentId(b);
  ASSERT_TRUE(store->makeBackup());
  store->presets.clear();
  store->forgetCurrentIfGone();
  EXPECT_EQ(store->currentId(), -1);
  // The list renumbered: a new preset takes the old id, but is not the current one.
  store->addPreset(made("x", "", "9"));
  store->addPreset(made("y", "", "9"));
  ASSERT_EQ(store->presets[1]->id, b);
  EXPECT_EQ(store->currentId(), -1);
  store->restoreBackup();
  EXPECT_EQ(store->currentId(), b);
}

// Saving the list the file already holds leaves the file alone, whatever its blank lines.
TEST_F(StoreFileTest, ASaveThatChangesNothingWritesNothing) {
  const std::string tidy = kSavedPluginSection + presetSection(1, "a", "", "1");
  const std::string spaced = "[Plug-in]\nPluginName=qz:Delay\n\nCLSID=" +
                             std::string(presets::kIdentifier) +
                             "\nDefaultPreset=1\n\n[Preset1]\nVersion=3\nName=a\nBank=\nData=1\n";
  for (const std::string& contents : {tidy, spaced}) {
    writeFile(storeFile(), contents);
    auto store = open();
    platform.writes = 0;
    platform.replacements = 0;
    ASSERT_TRUE(store->save());
    EXPECT_EQ(platform.writes + platform.replacements, 0);
    EXPECT_EQ(readFile(storeFile()), contents);
    store->presets[0]->name = "b";
    ASSERT_TRUE(store->save());
    EXPECT_EQ(platform.replacements, 1);
    EXPECT_FALSE(store->fileChanged());
  }
}

// A section that lacks a key, or a gap in the numbering, ends the reading; the sections after
// it are neither dropped without a copy nor read back later as stray presets.
TEST_F(StoreFileTest, ADamagedFileKeepsTheUnreadSectionsInABackup) {
  struct Case {
    const char* name;
    std::string damage;
    int unread;
  } cases[] = {
      {"a section without a name",
       "[Preset2]\r\nVersion=3\r\nBank=\r\nData=2\r\n" + presetSection(3, "c", "", "3"), 2},
      {"a gap", presetSection(3, "c", "", "3") + presetSection(4, "d", "", "4"), 2},
      {"a second section of a read name",
       "[preset1]\r\nVersion=1\r\nName=dup\r\nBank=\r\nData=7\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(temp.folder());
    std::filesystem::create_directory(temp.folder());
    const std::string before = kPluginSection + presetSection(1, "a", "", "1") + c.damage +
                               "[Other]\r\nk=v\r\n";
    writeFile(storeFile(), before);
    platform.shown.clear();
    auto store = open();
    EXPECT_EQ(names(*store), "a/");
    ASSERT_EQ(platform.shown.size(), 1u);
    EXPECT_NE(platform.shown[0].text.find(std::to_string(c.unread) + " preset section"),
              std::string::npos)
        << platform.shown[0].text;
    EXPECT_NE(platform.shown[0].text.find(storeFile()), std::string::npos);
    // Another opening of the same file state says nothing more.
    open();
    EXPECT_EQ(platform.shown.size(), 1u);

    store->addPreset(made("new", "", "5"));
    store->sort();
    ASSERT_TRUE(store->save());
    const std::string backup = storeFile() + ".bak";
    EXPECT_EQ(readFile(backup), before) << "the whole old file is kept";
    ASSERT_EQ(platform.shown.size(), 2u);
    EXPECT_NE(platform.shown[1].text.find(storeFile()), std::string::npos);
    EXPECT_NE(platform.shown[1].text.find(backup), std::string::npos);
    EXPECT_EQ(visible(readFile(storeFile())),
              visible(kSavedPluginSection + "[Other]\r\nk=v\r\n" + presetSection(1, "a", "", "1") +
                      presetSection(2, "new", "", "5")));
    // The next saves find a whole file: no second backup, no message.
    store->addPreset(made("more", "", "6"));
    for (int n = 1; n <= 6; ++n) store->addPreset(made("p" + std::to_string(n), "", "0"));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(platform.shown.size(), 2u);
    EXPECT_FALSE(fileExists(backup + "2"));
    EXPECT_EQ(filePresets(), "a/=1 more/=6 new/=5 p1/=0 p2/=0 p3/=0 p4/=0 p5/=0 p6/=0");
  }
}

// A change of the store holds the lock on the lock file beside it. While another holds that
// lock it waits, then gives up saying so, and writes nothing; its messages wait until it has
// let go of the lock (a message box's loop would hold it for as long as it is open).
TEST_F(StoreFileTest, AChangeWaitsForTheLockAndGivesUpSayingSo) {
  const std::string before = kPluginSection + presetSection(1, "a", "", "1");
  writeFile(storeFile(), before);
  auto store = open();
  const std::string lockFile = storeFile() + ".lock";
  std::unique_ptr<presets::FileLock> other;
  ASSERT_EQ(platform.lockFile(lockFile, 0, other), presets::LockOutcome::Held);
  store->lockWaitMs = 50;
  int editor = 0;
  store->ownerWindow = &editor;
  EXPECT_FALSE(store->addToFile(made("new", "", "2")));
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text,
            "The presets could not be saved because another program holds the preset "
            "file\n\"" +
                storeFile() + "\"\nNothing was written. Please try again in a moment.");
  EXPECT_EQ(platform.shown[0].kind, MessageKind::Error);
  EXPECT_EQ(platform.shown[0].owner, &editor);
  EXPECT_EQ(readFile(storeFile()), before);
  EXPECT_EQ(names(*store), "a/");

  other.reset();
  platform.shown.clear();
  EXPECT_TRUE(store->addToFile(made("new", "", "2")));
  EXPECT_TRUE(platform.shown.empty());
  EXPECT_EQ(filePresets(), "a/=1 new/=2");
  ASSERT_NE(store->findById(store->currentId()), nullptr);
  EXPECT_EQ(store->findById(store->currentId())->name, "new");
}

// Where no file can be made beside the store, the store itself is the lock and is rewritten in
// place.
TEST_F(StoreFileTest, WhereNoLockFileCanBeMadeTheStoreItselfIsTheLock) {
  writeFile(storeFile(), kPluginSection + presetSection(1, "a", "", "1"));
  auto store = open();
  platform.noLockFile = storeFile() + ".lock";
  platform.failReplace = true;
  platform.locked.clear();
  EXPECT_TRUE(store->addToFile(made("new", "", "2")));
  platform.failReplace = false;
  EXPECT_EQ(platform.locked, std::vector<std::string>{storeFile()});
  EXPECT_EQ(filePresets(), "a/=1 new/=2");
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(StoreFileTest, MessagesOfAChangeWaitUntilTheLockIsLetGo) {
  writeFile(storeFile(),
            kPluginSection + presetSection(1, "a", "", "1") + presetSection(3, "c", "", "3"));
  auto store = open();
  platform.shown.clear();
  bool lockFree = false;
  platform.onMessage = [&] {
    std::unique_ptr<presets::FileLock> probe;
    lockFree = platform.lockFile(storeFile() + ".lock", 0, probe) == presets::LockOutcome::Held;
  };
  EXPECT_TRUE(store->addToFile(made("new", "", "2")));
  platform.onMessage = nullptr;
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_NE(platform.shown[0].text.find(storeFile() + ".bak"), std::string::npos)
      << platform.shown[0].text;
  EXPECT_TRUE(lockFree);
}

TEST_F(StoreFileTest, AnEarlierBackupIsNeverOverwritten) {
  const std::string damaged = kPluginSection + presetSection(1, "a", "", "1") +
                              presetSection(3, "c", "", "3");
  writeFile(storeFile() + ".bak", "older backup");
  writeFile(storeFile(), damaged);
  auto store = open();
  ASSERT_TRUE(store->save());
  EXPECT_EQ(readFile(storeFile() + ".bak"), "older backup");
  EXPECT_EQ(readFile(storeFile() + ".bak2"), damaged);
}

// A store file of another plug-in, or one without an identifier, loads nothing; its presets are
// kept in a backup before the first save writes ours.
TEST_F(StoreFileTest, AFileThatLoadedNothingIsBackedUpBeforeItIsReplaced) {
  const std::string foreign = "[Plug-in]\r\nCLSID={0}\r\n" + presetSection(1, "theirs", "", "1");
  writeFile(storeFile(), foreign);
  auto store = open();
  EXPECT_TRUE(store->presets.empty());
  store->addPreset(made("ours", "", "2"));
  ASSERT_TRUE(store->save());
  EXPECT_EQ(readFile(storeFile() + ".bak"), foreign);
  EXPECT_EQ(filePresets(), "ours/=2");
}

// What is typed is what the file reads back: quotes stay, blanks around a name are trimmed at
// entry, and a name the buffer cannot hold back is refused rather than cut.
TEST_F(StoreFileTest, NamesComeBackAsTheyWereWritten) {
  writeFile(storeFile(), kPluginSection);
  auto store = open();
  const std::string names[] = {"\"quoted\"", "'single'", "\"", "\"\"",
                               "a \"b\" c",  "\"open",   "x'", "AT&T"};
  for (const std::string& name : names) store->addPreset(made(name, name, "1"));
  ASSERT_TRUE(store->save());
  auto reread = open();
  ASSERT_EQ(reread->presets.size(), std::size(names));
  for (const std::string& name : names) {
    bool found = false;
    for (const auto& preset : reread->presets)
      found |= preset->name == name && preset->bank == name;
    EXPECT_TRUE(found) << name;
  }
  EXPECT_EQ(presets::trimBlanks("  Lead \t"), "Lead");
  struct Fit {
    std::string name;
    bool fits;
  } fits[] = {{std::string(127, 'n'), true},
              {std::string(128, 'n'), false},
              {"\"" + std::string(124, 'n') + "\"", true},
              {"\"" + std::string(125, 'n') + "\"", false},
              {" lead", false},
              {"", true}};
  for (const Fit& f : fits) EXPECT_EQ(presets::fitsNameBuffer(f.name), f.fits) << f.name.size();
}

TEST(MenuText, AmpersandsShowAsThemselvesAndLongNamesEndInAnEllipsis) {
  const std::string sixtyFour(64, 'x');
  struct Case {
    std::string name, shown;
  } cases[] = {{"AT&T", "AT&&T"},
               {"Rock & Roll", "Rock && Roll"},
               {"&&", "&&&&"},
               {sixtyFour, sixtyFour},
               {sixtyFour + "y", std::string(61, 'x') + "..."},
               {std::string(60, 'x') + "&&&&&", std::string(60, 'x') + "&&..."}};
  for (const Case& c : cases) EXPECT_EQ(presets::menuText(c.name), c.shown) << c.name;
}

TEST_F(StoreFileTest, ImportSaysWhenTheFileIsMissing) {
  writeFile(storeFile(), kPluginSection);
  auto store = open();
  const std::string missing = temp.file("gone.ini");
  EXPECT_FALSE(store->importFile(missing.c_str()));
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, "The file you selected was not found:\n\"" + missing + "\"");
  EXPECT_EQ(platform.shown[0].kind, MessageKind::Error);
}

const char kLine[] = "100,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 0,1200,1,0";

// Import reads every section on its own merits: one that cannot be settings is skipped and
// counted, those after it and after a gap are imported; the message names the first skipped
// section and what is wrong with it. What is imported is written as the store writes its own.
TEST_F(StoreFileTest, ImportReadsEverySectionOnItsOwnMerits) {
  writeFile(storeFile(), kPluginSection);
  auto store = open();
  const std::string path = temp.file("damaged.ini");
  writeFile(
      path,
      kPluginSection + presetSection(1, "a", "", kLine) +
          "[Preset2]\r\nVersion=3\r\nName=b\r\nData=" + kLine + "\r\n" +
          presetSection(3, "c", "", kLine, "abc") + presetSection(4, "d", "", "hello world") +
          presetSection(5, "e", "", "1,2,,4") +
          presetSection(6, "f", "X",
                        " 50000 ,-3,40,10,30,5000,12,40,10,30,40,0,0,100,301,100,0,2,1200,1,0,7",
                        " 7 ") +
          presetSection(9, "g", "", "2500, 3") +
          "[preset1]\r\nVersion=1\r\nName=again\r\nBank=\r\nData=1\r\n");
  ASSERT_TRUE(store->importFile(path.c_str()));
  EXPECT_EQ(filePresets(), "") << "an import alone writes nothing";
  ASSERT_EQ(store->presets.size(), 3u);
  EXPECT_EQ(store->presets[0]->name, "a");
  EXPECT_EQ(store->presets[0]->data, kLine);
  EXPECT_EQ(store->presets[1]->name, "f");
  EXPECT_EQ(store->presets[1]->version, 7);
  EXPECT_EQ(store->presets[1]->data,
            "40000,0,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0");
  EXPECT_EQ(store->presets[2]->name, "g");
  EXPECT_EQ(store->presets[2]->data, "2500,3") << "a line of fewer numbers stays as short";
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text,
            "5 preset sections of the file\n\"" + path +
                "\"\ncould not be read and were not imported. The first: [Preset2] "
                "lacks its \"Bank\" entry.");
  EXPECT_EQ(platform.shown[0].kind, MessageKind::Error);
}

TEST_F(StoreFileTest, ImportNamesWhatIsWrongWithTheFirstSectionItSkips) {
  struct Case {
    std::string section;
    const char* reason;
  } cases[] = {
      {"[Preset1]\r\nName=x\r\nBank=\r\nData=1\r\n", "[Preset1] lacks its \"Version\" entry"},
      {presetSection(1, "KEY_NOT_FOUND", "", "1"), "[Preset1] lacks its \"Name\" entry"},
      {"[Preset1]\r\nVersion=3\r\nName=x\r\nBank=\r\n", "[Preset1] lacks its \"Data\" entry"},
      {presetSection(1, "x", "", "1", "abc"), "the \"Version\" of [Preset1] is not a number"},
      {presetSection(1, "x", "", "1", "3abc"), "the \"Version\" of [Preset1] is not a number"},
      {presetSection(1, "x", "", "1", ""), "the \"Version\" of [Preset1] is not a number"},
      {presetSection(1, "x", "", ""), "the \"Data\" of [Preset1] is not a list of numbers"},
      {presetSection(1, "x", "", "1,2,x"), "the \"Data\" of [Preset1] is not a list of numbers"},
      {presetSection(1, "x", "", "1,2,"), "the \"Data\" of [Preset1] is not a list of numbers"},
      {presetSection(1, "x", "", "1 2"), "the \"Data\" of [Preset1] is not a list of numbers"},
      {presetSection(2, "good", "", kLine), "a section repeats the name of one before it"},
  };
  const std::string path = temp.file("import.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    writeFile(storeFile(), kPluginSection);
    auto store = open();
    platform.shown.clear();
    writeFile(path, kPluginSection + c.section + presetSection(2, "good", "", kLine));
    ASSERT_TRUE(store->importFile(path.c_str()));
    EXPECT_EQ(names(*store), "good/");
    ASSERT_EQ(platform.shown.size(), 1u);
    EXPECT_EQ(platform.shown[0].text,
              "1 preset section of the file\n\"" + path +
                  "\"\ncould not be read and was not imported. The first: " + c.reason + ".");
  }
}

// A store with a section that lacks its "Bank" keeps the presets after it only in the backup
// its first save takes; the Preset Manager imports the backup and saves, and every one is back.
TEST_F(StoreFileTest, TheBackupOfADamagedStoreImportsBack) {
  writeFile(storeFile(), kPluginSection + presetSection(1, "a", "", kLine) +
                             "[Preset2]\r\nVersion=3\r\nName=lost\r\nData=" + kLine + "\r\n" +
                             presetSection(3, "c", "", kLine) + presetSection(4, "d", "X", kLine) +
                             presetSection(5, "e", "", kLine));
  auto store = open();
  ASSERT_TRUE(store->addToFile(made("new", "", kLine)));
  EXPECT_EQ(filePresets(), std::string("a/=") + kLine + " new/=" + kLine);
  const std::string backup = storeFile() + ".bak";
  ASSERT_TRUE(fileExists(backup));

  platform.shown.clear();
  ASSERT_TRUE(store->makeBackup());
  platform.answers = {presets::Reply::No};  // "a" is there already
  ASSERT_TRUE(store->importFile(backup.c_str()));
  ASSERT_EQ(platform.shown.size(), 2u);
  EXPECT_EQ(platform.shown[0].kind, MessageKind::YesNo);
  EXPECT_NE(platform.shown[1].text.find("[Preset2] lacks its \"Bank\" entry"), std::string::npos)
      << platform.shown[1].text;
  std::vector<presets::MergeConflict> open;
  ASSERT_TRUE(store->saveManagerEdits({}, open));
  EXPECT_EQ(filePresets(), std::string("d/X=") + kLine + " a/=" + kLine + " c/=" + kLine +
                               " e/=" + kLine + " new/=" + kLine);
}

// The store file is refused as an export target by what it is, whatever path names it; the
// store's presets stay exactly as they were.
TEST_F(StoreFileTest, AnExportOverTheStoreFileIsRefused) {
  const std::string contents = kPluginSection + presetSection(1, "a", "B", "1") +
                               presetSection(2, "b", "", "2");
  writeFile(storeFile(), contents);
  auto store = open();
  presets::ExportSelection bank;
  bank.kind = presets::ExportSelection::Kind::Bank;
  bank.bank = "B";
  const std::string sameFile = temp.folder() + "/./" + presets::kStoreFileName;
  EXPECT_TRUE(store->isStoreFile(sameFile));
  EXPECT_FALSE(store->exportSelection(sameFile.c_str(), bank));
  EXPECT_EQ(readFile(storeFile()), contents);
  const std::string other = temp.file("bank.ini");
  EXPECT_FALSE(store->isStoreFile(other));
  EXPECT_TRUE(store->exportSelection(other.c_str(), bank));
  EXPECT_FALSE(store->isStoreFile(other));
}

}  // namespace
