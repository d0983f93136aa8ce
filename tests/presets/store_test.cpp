// The preset format and store on real files: natively through our INI layer, under Wine
// through the system's private-profile services.
#include <gtest/gtest.h>

#include "preset_test_platform.h"
#include "presets/data_line.h"
#include "presets/preset_store.h"
#include "presets/store_merge.h"
#include "store_sections.h"
#include "test_files.h"

namespace {

using presets::MessageKind;
using presets::Preset;
using presets::PresetStore;
using presets::Reply;


// Fixture for tests that run a PresetStore on a real file in a temporary folder of their own. A
// test writes the store's text, loads it, acts on the list and then checks the list, the file's
// bytes, or what the test platform recorded. Messages land in platform.shown instead of on a
// screen, and platform.answers holds the replies to questions.
class StoreTest : public ::testing::Test {
protected:
  // The store looks for its file in the platform's folder, so this must be set before the first
  // load.
  StoreTest() { platform.folder = temp.folder(); }

  std::string storeFile() const { return temp.file(presets::kStoreFileName); }

  // Writes the file first, then loads it through a fresh store. The reference returned is good
  // until the next loadStore or reload, which destroys the store it refers to.
  PresetStore& loadStore(const std::string& contents) {
    writeFile(storeFile(), contents);
    return reload();
  }
  // Makes a new store object rather than loading into the old one, so nothing from memory can hide
  // what the file holds. Tests call it after a save to see what another start would read.
  PresetStore& reload() {
    store = std::make_unique<PresetStore>(nullptr, nullptr, presets::kPluginName, platform);
    store->load(presets::kIdentifier, presets::kStoreFileName);
    return *store;
  }

  // Gives the list in its present order as "name/bank" texts with a space between. A preset
  // outside any bank ends in a bare slash: "c/x b/Y a/" is c in bank x, b in bank Y and a in no
  // bank.
  std::string names() const {
    std::string list;
    for (const auto& p : store->presets)
      list += (list.empty() ? "" : " ") + p->name + "/" + p->bank;
    return list;
  }
  // The ids in list order, to be read beside names(): the same position in both texts is the same
  // preset.
  std::string ids() const {
    std::string list;
    for (const auto& p : store->presets) list += (list.empty() ? "" : " ") + std::to_string(p->id);
    return list;
  }

  // The order of these members matters: the store is destroyed first, while the platform it was
  // given and the folder still exist.
  TempFolder temp;
  TestPlatform platform;
  std::unique_ptr<PresetStore> store;
};

TEST_F(StoreTest, ALoadSortsByBankThenNameWithIdsInFileOrder) {
  // Ids are handed out while reading, before the sort: c is the third section and gets 3503, then
  // moves to the front because bank x comes before Y. Presets without a bank go last, so a ends
  // the list.
  loadStore(kPluginSection + presetSection(1, "b", "Y", "1") + presetSection(2, "a", "", "2") +
            presetSection(3, "c", "x", "3"));
  EXPECT_EQ(names(), "c/x b/Y a/");
  EXPECT_EQ(ids(), "3503 3501 3502");
  EXPECT_EQ(store->storePath, storeFile());
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(StoreTest, SortingFoldsCasePutsEmptyTextsLastAndKeepsTies) {
  // The banks order as a, A_b, Drums and drums taken as one, then none. Within drums the nameless
  // preset of section 2 falls behind kick, although it stands earlier in the file.
  loadStore(kPluginSection + presetSection(1, "beta", "", "1") +
            presetSection(2, "", "drums", "2") + presetSection(3, "Alpha", "", "3") +
            presetSection(4, "kick", "Drums", "4") + presetSection(5, "Zed", "A_b", "5") +
            presetSection(6, "alpha", "", "6") + presetSection(7, "x", "a", "7"));
  // '_' sorts after the folded letters' upper-case values but before lower-case ones.
  EXPECT_EQ(names(), "x/a Zed/A_b kick/Drums /drums Alpha/ alpha/ beta/");
  EXPECT_EQ(store->presets[4]->data, "3");  // Alpha and alpha keep their file order
}

// Each variant of section 2 ends the reading there: section 3 is never read.
TEST_F(StoreTest, AMissingKeyEndsTheReading) {
  // A reader that skipped the bad section and went on would show this preset in names().
  const std::string third = presetSection(3, "third", "", "3");
  // The first four leave out Version, Name, Bank and Data in turn. The next two hold the text
  // KEY_NOT_FOUND as a real value, which counts as a missing key as well, and so does a Name line
  // without an equals sign.
  const std::string variants[] = {
      "[Preset2]\r\nName=n\r\nBank=\r\nData=2\r\n",
      "[Preset2]\r\nVersion=3\r\nBank=\r\nData=2\r\n",
      "[Preset2]\r\nVersion=3\r\nName=n\r\nData=2\r\n",
      "[Preset2]\r\nVersion=3\r\nName=n\r\nBank=\r\n",
      presetSection(2, "KEY_NOT_FOUND", "", "2"),
      presetSection(2, "n", "KEY_NOT_FOUND", "2"),
      "[Preset2]\r\nVersion=3\r\nName\r\nBank=\r\nData=2\r\n",
      "",  // a gap in the numbering
  };
  for (const std::string& second : variants) {
    SCOPED_TRACE(second);
    loadStore(kPluginSection + presetSection(1, "first", "", "1") + second + third);
    EXPECT_EQ(names(), "first/");
  }
}

TEST_F(StoreTest, VersionsReadAsTheirLeadingNumber) {
  // Reading stops at the first character that is no digit: "3abc" gives 3 and " -7x" gives -7.
  // Text without a leading number gives 0, and a number too large for 32 bits is held at
  // INT32_MAX. None of these ends the reading, as a missing Version key would.
  loadStore(kPluginSection + presetSection(1, "a", "", "1", "3abc") +
            presetSection(2, "b", "", "2", "abc") + presetSection(3, "c", "", "3", " -7x") +
            presetSection(4, "d", "", "4", "") + presetSection(5, "e", "", "5", "99999999999"));
  ASSERT_EQ(store->presets.size(), 5u);
  EXPECT_EQ(store->presets[0]->version, 3);
  EXPECT_EQ(store->presets[1]->version, 0);
  EXPECT_EQ(store->presets[2]->version, -7);
  EXPECT_EQ(store->presets[3]->version, 0);
  EXPECT_EQ(store->presets[4]->version, INT32_MAX);
}

TEST_F(StoreTest, AnEmptyBankValueIsAPresetOutsideAnyBank) {
  // The key is there with nothing after the equals sign. That differs from a section without a
  // Bank key, which would end the reading and leave the list empty.
  loadStore(kPluginSection + "[Preset1]\r\nVersion=3\r\nName=solo\r\nBank=\r\nData=1\r\n");
  ASSERT_EQ(store->presets.size(), 1u);
  EXPECT_EQ(store->presets[0]->bank, "");
}

TEST_F(StoreTest, IdsStepOverTheFixedCommands) {
  PresetStore& s = loadStore("");
  // The next id is one more than the largest in the list, and 3501 at the least, so an empty list
  // starts there.
  EXPECT_EQ(s.nextId(), 3501);
  Preset preset;
  preset.id = 3510;
  // Pushed straight into the list, because addPreset would replace the id set here with one of its
  // own.
  s.presets.push_back(std::make_unique<Preset>(preset));
  EXPECT_EQ(s.nextId(), 3511);
  s.presets.back()->id = 4999;
  // 4999 + 1 would be 5000, a fixed command, and 5001 is one too, so the id moves on to 5002. The
  // pair 10500 and 10501 is passed in the same way.
  EXPECT_EQ(s.nextId(), 5002);
  s.presets.back()->id = 10499;
  EXPECT_EQ(s.nextId(), 10502);
  s.presets.back()->id = 3000;  // below the base
  EXPECT_EQ(s.nextId(), 3501);
  // Adding presets past each pair of fixed commands never hands out one of them.
  for (int32_t start : {4990, 10490}) {
    // Changing the last preset's id moves the largest id in the list, and with it the point from
    // which addPreset counts.
    s.presets.back()->id = start;
    for (int i = 0; i < 20; ++i) {
      int32_t id = s.addPreset(Preset{}).id;
      ASSERT_TRUE(id != 5000 && id != 5001 && id != 10500 && id != 10501) << id;
    }
    // Twenty presets take twenty ids, and the two fixed commands are passed over: from 4990 they
    // get 4991 to 4999 and then 5002 to 5012, which is 4990 + 22.
    EXPECT_EQ(s.presets.back()->id, start + 22);
  }
}

TEST_F(StoreTest, DeletingTheLargestIdLetsTheNextPresetTakeIt) {
  loadStore(kPluginSection + presetSection(1, "a", "", "1") + presetSection(2, "b", "", "2"));
  // Removes b with id 3502, which leaves 3501 as the largest. Ids are therefore unique within the
  // list at one moment, but an id remembered from a deleted preset may later belong to another.
  store->presets.pop_back();
  EXPECT_EQ(store->addPreset(Preset{}).id, 3502);
}

TEST_F(StoreTest, SavingFewerPresetsRemovesTheStaleSections) {
  std::string five = kPluginSection;
  for (int n = 1; n <= 5; ++n)
    five += presetSection(n, "p" + std::to_string(n), "", std::to_string(n));
  loadStore(five);
  // Drops p3 to p5 from the list while their sections are still in the file. If the save left them
  // there, the numbering would run on unbroken and the next load would bring them back.
  store->presets.resize(2);
  store->presets[1]->name = "renamed";
  ASSERT_TRUE(store->save());
  // The save also puts DefaultPreset=1 into the plug-in section, which the file did not have
  // before.
  EXPECT_EQ(visible(readFile(storeFile())),
            visible(kPluginSection + "DefaultPreset=1\r\n" + presetSection(1, "p1", "", "1") +
                    presetSection(2, "renamed", "", "2")));
  reload();
  EXPECT_EQ(names(), "p1/ renamed/");
}

// A save builds the new file beside the store and then puts it in the store's place in one
// step, so that a save cut short leaves the old list whole; the result is the same file the
// key-by-key writing gives, other sections kept. Where the replacing fails, the store is
// written in place.
TEST_F(StoreTest, ASaveReplacesTheStoreInOneStep) {
  // A section the store knows nothing about, placed between its own, so that both ways of writing
  // must keep its text and its place.
  const std::string other = "[Other]\r\nKept=yes\r\n";
  const std::string before = kPluginSection + other + presetSection(1, "a", "", "1") +
                             presetSection(2, "b", "", "2");
  const std::string after = kPluginSection + "DefaultPreset=1\r\n" + other +
                            presetSection(1, "a", "", "1");
  for (bool failReplace : {false, true}) {
    loadStore(before);
    store->presets.resize(1);
    platform.failReplace = failReplace;
    platform.replacements = 0;
    std::string storeAtReplace, newAtReplace, newFile;
    // Runs at the moment the new file is about to take the store's place, when both exist. It
    // reads the two then, since afterwards one of them is gone.
    platform.beforeReplace = [&](const std::string& from, const std::string& to) {
      storeAtReplace = readFile(to);
      newAtReplace = readFile(from);
      newFile = from;
    };
    // The save succeeds in both rounds: when the replacement fails, writing in place still brings
    // the list to the file, and no message is shown.
    ASSERT_TRUE(store->save()) << "replace fails: " << failReplace;
    EXPECT_EQ(platform.replacements, 1);
    EXPECT_EQ(visible(storeAtReplace), visible(before))
        << "the store is untouched until it is replaced";
    EXPECT_EQ(visible(newAtReplace), visible(after));
    EXPECT_EQ(visible(readFile(storeFile())), visible(after)) << "replace fails: " << failReplace;
    // The new file's name is this process's: another process saving at the same moment makes its own.
    EXPECT_EQ(newFile.rfind(storeFile() + "." + std::to_string(platform.processId()) + ".", 0), 0u)
        << newFile;
    // After a successful replacement the new file has become the store; after a failed one the
    // save has to remove it itself.
    EXPECT_FALSE(platform.fileExists(newFile)) << "replace fails: " << failReplace;
    EXPECT_TRUE(platform.shown.empty());
  }
  // The hook refers to strings that lived inside the loop, so it must be gone before anything
  // saves through this platform again.
  platform.beforeReplace = nullptr;
  platform.failReplace = false;
}

// A load reads the file once: a save by another process that replaces the store while the
// load goes through the presets does not mix two lists.
TEST_F(StoreTest, ALoadReadsOneWholeListWhileTheStoreIsReplaced) {
  const std::string older = kPluginSection + presetSection(1, "old1", "", "1") +
                            presetSection(2, "old2", "", "2");
  const std::string newer = kPluginSection + presetSection(1, "new1", "", "3") +
                            presetSection(2, "new2", "", "4");
  // Puts the newer list on disk as soon as the file has been read. A load that went back to the
  // file for each key would give new names or data from there on.
  platform.afterRead = [&] { writeFile(storeFile(), newer); };
  platform.reads = 0;
  loadStore(older);
  platform.afterRead = nullptr;
  EXPECT_EQ(names(), "old1/ old2/");
  // One read for the whole load is what keeps the list from being a mixture, so a second read here
  // is a failure even if the names came out right.
  EXPECT_EQ(platform.reads, 1);
  reload();
  EXPECT_EQ(names(), "new1/ new2/");
}

TEST_F(StoreTest, ABankExportKeepsTheFileSectionsBeyondTheOnesWritten) {
  loadStore(kPluginSection + presetSection(1, "kick", "Drums", "1") +
            presetSection(2, "pad", "", "2") + presetSection(3, "snare", "drums", "3"));
  std::string exported = temp.file("export.ini");
  // The export's target already holds five presets. The bank has two, so sections 1 and 2 are
  // overwritten and 3 to 5 stay, whereas a save of the store would remove them.
  std::string five;
  for (int n = 1; n <= 5; ++n) five += presetSection(n, "old" + std::to_string(n), "", "0");
  writeFile(exported, five);

  presets::ExportSelection bank;
  bank.kind = presets::ExportSelection::Kind::Bank;
  // Banks are compared without regard to letter case, so this selects both the preset in Drums and
  // the one in drums, and each is written with its own spelling.
  bank.bank = "DRUMS";
  ASSERT_TRUE(store->exportSelection(exported.c_str(), bank));
  std::string written = readFile(exported);
  EXPECT_EQ(written.find("DefaultPreset"), std::string::npos);
  // The target had no plug-in section, so the export adds one at the end, after the sections it
  // found. DefaultPreset is not written for a bank.
  EXPECT_EQ(visible(written),
            visible("[Preset1]\r\nVersion=3\r\nName=kick\r\nBank=Drums\r\nData=1\r\n"
                    "[Preset2]\r\nVersion=3\r\nName=snare\r\nBank=drums\r\nData=3\r\n" +
                    presetSection(3, "old3", "", "0") + presetSection(4, "old4", "", "0") +
                    presetSection(5, "old5", "", "0") + kPluginSection));

  // An import needs the identifier that load takes, even when the store file named there does not
  // exist. This store therefore loads an absent file first and starts with an empty list.
  PresetStore other(nullptr, nullptr, presets::kPluginName, platform);
  other.load(presets::kIdentifier, "empty.ini");
  ASSERT_TRUE(other.importFile(exported.c_str()));
  // An import reads on through the numbering, so it takes the two exported presets and the three
  // that were in the file before.
  ASSERT_EQ(other.presets.size(), 5u);
  EXPECT_EQ(other.presets[4]->name, "old5");
}

TEST_F(StoreTest, ExportsOfOnePresetAndOfTheWholeList) {
  loadStore(kPluginSection + presetSection(1, "a", "B", "1") + presetSection(2, "b", "", "2"));
  presets::ExportSelection one;
  one.kind = presets::ExportSelection::Kind::Preset;
  // The id of b, the second section. In the exported file it becomes [Preset1], since the
  // numbering starts again for each export.
  one.presetId = 3502;
  std::string single = temp.file("one.ini");
  ASSERT_TRUE(store->exportSelection(single.c_str(), one));
  EXPECT_EQ(visible(readFile(single)), visible(kPluginSection + presetSection(1, "b", "", "2")));

  presets::ExportSelection root;
  // Root means the whole list, not just the presets outside a bank: a, in bank B, is exported too.
  // This kind also writes DefaultPreset, as a save does.
  root.kind = presets::ExportSelection::Kind::Root;
  std::string all = temp.file("all.ini");
  ASSERT_TRUE(store->exportSelection(all.c_str(), root));
  EXPECT_EQ(visible(readFile(all)),
            visible(kPluginSection + "DefaultPreset=1\r\n" + presetSection(1, "a", "B", "1") +
                    presetSection(2, "b", "", "2")));

  // A selection left as it was made chooses nothing. That counts as success and creates no file,
  // and so does the id of a preset that is not in the list.
  presets::ExportSelection nothing;
  std::string none = temp.file("none.ini");
  EXPECT_TRUE(store->exportSelection(none.c_str(), nothing));
  one.presetId = 9999;
  EXPECT_TRUE(store->exportSelection(none.c_str(), one));
  EXPECT_FALSE(fileExists(none));
}

TEST_F(StoreTest, TheIdentifierDecidesWhetherTheStoreLoads) {
  // The same readable preset follows every plug-in section below, so the identifier alone decides
  // how many presets load.
  const std::string presetsPart = presetSection(1, "a", "", "1");
  struct Case {
    const char* name;
    std::string pluginSection;
    size_t presets;
    bool message;
  } cases[] = {
      {"ours", kPluginSection, 1, false},
      {"ours in other letter case",
       "[plug-in]\r\nclsid=software\\classes\\clsid\\{6e2c91a7-0b4f-4d35-8e17-c3a950f4d218}\r\n", 1,
       false},
      {"no identifier", "[Plug-in]\r\nPluginName=qz:Delay\r\n", 0, false},
      {"an empty identifier", "[Plug-in]\r\nCLSID=\r\n", 0, false},
      {"another plug-in's", "[Plug-in]\r\nCLSID=SOFTWARE\\Classes\\CLSID\\{00000000}\r\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.shown.clear();
    loadStore(c.pluginSection + presetsPart);
    EXPECT_EQ(store->presets.size(), c.presets);
    // An absent or empty identifier gives an empty list without a word; only a different one is
    // reported. The assert guards the access to the first message further down.
    ASSERT_EQ(platform.shown.size(), c.message ? 1u : 0u);
    if (!c.message) continue;
    const ShownMessage& shown = platform.shown[0];
    EXPECT_EQ(shown.text, "No presets could be loaded because the preset file\n\"" + storeFile() +
                              "\"\ndoes not contain preset data compatible with this plug-in.");
    EXPECT_EQ(shown.title, "qz:Delay Preset Manager");
    EXPECT_EQ(shown.kind, MessageKind::Error);
    EXPECT_EQ(shown.owner, nullptr);
  }
  // No store file at all: an empty list and no message.
  platform.shown.clear();
  PresetStore empty(nullptr, nullptr, presets::kPluginName, platform);
  empty.load(presets::kIdentifier, "missing.ini");
  EXPECT_TRUE(empty.presets.empty());
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(StoreTest, ImportReportsFilesThatAreNotOurs) {
  loadStore(kPluginSection + presetSection(1, "a", "", "1"));
  // Stands in for a window: only its address is used, to see which owner a message was given.
  int managerWindow = 0;
  store->managerWindow = &managerWindow;
  struct Case {
    const char* name;
    std::string contents;
    const char* message;
  } cases[] = {
      {"no identifier", presetSection(1, "x", "", "1"),
       "The file you selected does not contain Quillfen Orvane:qz plug-in preset data."},
      {"an empty identifier", "[Plug-in]\r\nCLSID=\r\n" + presetSection(1, "x", "", "1"),
       "The file you selected does not contain Quillfen Orvane:qz plug-in preset data."},
      {"another plug-in's", "[Plug-in]\r\nCLSID={0}\r\n" + presetSection(1, "x", "", "1"),
       "The preset file you are trying to import does not contain data for this plug-in."},
  };
  // Unlike a load, an import also reports a file with no identifier or an empty one, because the
  // user chose that file. The list stays as it was in all three cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.shown.clear();
    std::string path = temp.file("import.ini");
    writeFile(path, c.contents);
    EXPECT_FALSE(store->importFile(path.c_str()));
    ASSERT_EQ(platform.shown.size(), 1u);
    EXPECT_EQ(platform.shown[0].text, c.message);
    EXPECT_EQ(platform.shown[0].title, "qz:Delay Preset Manager");
    EXPECT_EQ(platform.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(platform.shown[0].owner, &managerWindow);
    EXPECT_EQ(store->presets.size(), 1u);
  }
  EXPECT_FALSE(store->importFile(""));
  PresetStore unloaded(nullptr, nullptr, presets::kPluginName, platform);
  EXPECT_FALSE(unloaded.importFile(storeFile().c_str()));  // no identifier before a load
}

TEST_F(StoreTest, ImportAsksAboutEachDuplicate) {
  loadStore(kPluginSection + presetSection(1, "Lead", "Synth", "1,2,3") +
            presetSection(2, "pad", "", "4"));
  std::string path = temp.file("import.ini");
  // LEAD in synth and PAD match presets in the list by name, bank and data once letter case is
  // ignored, so each raises a question. Only "new" goes in unasked.
  writeFile(path, kPluginSection + presetSection(1, "LEAD", "synth", "1,2,3") +
                      presetSection(2, "new", "", "9") + presetSection(3, "PAD", "", "4"));
  // The question names the preset as the imported file spells it, LEAD, not as the list does.
  const std::string question =
      "The preset \"LEAD\" you are importing already exists in the qz:Delay preset list.\n"
      "Do you want to add it anyway?";

  // The replies are used up in order, one for each question.
  platform.answers = {Reply::No, Reply::No};
  ASSERT_TRUE(store->importFile(path.c_str()));
  ASSERT_EQ(platform.shown.size(), 2u);
  EXPECT_EQ(platform.shown[0].text, question);
  EXPECT_EQ(platform.shown[0].kind, MessageKind::YesNo);
  EXPECT_EQ(platform.shown[0].title, "qz:Delay Preset Manager");
  EXPECT_EQ(names(), "Lead/Synth pad/ new/");  // not sorted by the import itself
  EXPECT_EQ(ids(), "3501 3502 3503");

  platform.shown.clear();
  // The third question, about PAD, finds no reply left and PAD is not added, so the list grows
  // from three to five.
  platform.answers = {Reply::Yes, Reply::Yes};
  ASSERT_TRUE(store->importFile(path.c_str()));
  // The second "new" is now a duplicate too: three questions, two answered Yes.
  ASSERT_EQ(platform.shown.size(), 3u);
  EXPECT_EQ(names(), "Lead/Synth pad/ new/ LEAD/synth new/");
  EXPECT_EQ(ids(), "3501 3502 3503 3504 3505");
}

TEST_F(StoreTest, AnImportOfOnlyDuplicatesAnsweredNoLeavesTheList) {
  loadStore(kPluginSection + presetSection(1, "a", "", "1") + presetSection(2, "b", "B", "2"));
  platform.answers = {Reply::No, Reply::No};
  // The store's own file is an acceptable import, and every preset in it is a duplicate. A call in
  // which nothing is added still returns true.
  ASSERT_TRUE(store->importFile(storeFile().c_str()));
  EXPECT_EQ(platform.shown.size(), 2u);
  EXPECT_EQ(names(), "b/B a/");
}

TEST_F(StoreTest, RestoreAfterBackupBringsBackIdsDataAndOrder) {
  loadStore(kPluginSection + presetSection(1, "a", "X", "1,2", "7") +
            presetSection(2, "b", "", "3") + presetSection(3, "c", "", "4"));
  // Names and ids are kept together, since a restore that numbered the presets afresh would show
  // the right names with the wrong ids.
  const std::string before = names() + "|" + ids();
  ASSERT_TRUE(store->makeBackup());
  store->presets.erase(store->presets.begin());
  // Editing a preset in place, not just the list around it, shows that the backup holds copies and
  // does not share the presets in use.
  store->presets[0]->name = "changed";
  store->presets[0]->data = "9";
  store->addPreset(Preset{});
  store->sort();
  store->restoreBackup();
  EXPECT_EQ(names() + "|" + ids(), before);
  EXPECT_EQ(store->presets[0]->data, "1,2");
  EXPECT_EQ(store->presets[0]->version, 7);
  EXPECT_EQ(store->presets[1]->data, "3");
  // A second round starts from the list in use again.
  ASSERT_TRUE(store->makeBackup());
  // Emptying the list must not reach the backup just made from it.
  store->presets.clear();
  store->restoreBackup();
  EXPECT_EQ(names() + "|" + ids(), before);
}

TEST_F(StoreTest, AFailedSaveIsReportedNamingTheFile) {
  loadStore(kPluginSection + presetSection(1, "a", "", "1"));
  // The folder "gone" does not exist, so neither a new file beside the store nor the store itself
  // can be written there.
  store->storePath = temp.file("gone/qzDelayVST.ini");
  int editorWindow = 0;
  // A failed save belongs to ownerWindow, while import messages go to managerWindow.
  store->ownerWindow = &editorWindow;
  EXPECT_FALSE(store->save());
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, "The presets could not be saved because the preset file\n\"" +
                                        store->storePath + "\"\ncould not be written.");
  EXPECT_EQ(platform.shown[0].title, "qz:Delay Preset Manager");
  EXPECT_EQ(platform.shown[0].kind, MessageKind::Error);
  EXPECT_EQ(platform.shown[0].owner, &editorWindow);
  // A successful save says nothing.
  platform.shown.clear();
  store->storePath = storeFile();
  EXPECT_TRUE(store->save());
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(StoreTest, TheCurrentSettingsReplaceTheDataOnlyWhenTheEditorAnswers) {
  loadStore(kPluginSection + presetSection(1, "a", "", "1,2,3", "5"));
  Preset& preset = *store->presets[0];
  // What the test platform returns as the editor's current settings. An empty text stands for an
  // editor that does not answer, and then the preset keeps the data it has. The version stays at 5
  // in either case.
  platform.currentData = "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
  store->requestCurrentData(preset);
  EXPECT_EQ(preset.data, platform.currentData);
  EXPECT_EQ(preset.version, 5);
  platform.currentData.clear();
  store->requestCurrentData(preset);
  EXPECT_EQ(preset.data, "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0");
}

TEST_F(StoreTest, LongNamesAndDataAreCutToTheirBuffersAndSurviveASave) {
  // 127 characters is the longest name or bank that stays whole, and 4095 the longest data; the
  // 200 and 5000 go beyond them and are cut to those lengths.
  const std::string name127(127, 'n'), name200(200, 'm'), data4095(4095, '7'), data5000(5000, '8');
  loadStore(kPluginSection + presetSection(1, name127, name200, data4095) +
            presetSection(2, name200, "", data5000));
  ASSERT_EQ(store->presets.size(), 2u);
  EXPECT_EQ(store->presets[0]->name, name127);
  EXPECT_EQ(store->presets[0]->bank, name200.substr(0, 127));
  EXPECT_EQ(store->presets[0]->data, data4095);
  EXPECT_EQ(store->presets[1]->name, name200.substr(0, 127));
  EXPECT_EQ(store->presets[1]->data, data5000.substr(0, 4095));
  // The cut texts are what goes to the file, so they must come back at the same length and not
  // lose a further character on each round.
  ASSERT_TRUE(store->save());
  reload();
  ASSERT_EQ(store->presets.size(), 2u);
  EXPECT_EQ(store->presets[0]->data, data4095);
  EXPECT_EQ(store->presets[1]->name, name200.substr(0, 127));
}

// Whatever surrounds them, the presets that can be read load, and a save keeps them.
TEST_F(StoreTest, BadFilesNeverCrashAndNeverLoseThePresetsTheyHold) {
  const std::string good = presetSection(1, "kept", "B", "1,2") + presetSection(2, "also", "", "3");
  std::string garbage;
  // Since 37 is odd, the formula runs through all 256 byte values before it repeats, zero bytes,
  // line ends and brackets among them. Being computed, the garbage is the same in every run.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  struct Case {
    const char* name;
    std::string contents;
    size_t presets;
  } cases[] = {
      {"a huge line first", std::string(1 << 20, 'x') + "\n" + kPluginSection + good, 2},
      {"binary garbage after the presets", kPluginSection + good + garbage, 2},
      {"binary garbage alone", garbage, 0},
      {"not an INI file", "#include <cstdio>\nint main() { return 0; }\n", 0},
      {"only the plug-in section", kPluginSection, 0},
      {"sections without line ends", kPluginSection + "[Preset1][Preset2]", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadStore(c.contents);
    ASSERT_EQ(store->presets.size(), c.presets);
    if (c.presets == 0) continue;
    EXPECT_EQ(names(), "kept/B also/");
    // A save over damaged surroundings must give a file from which the same two presets load
    // again.
    ASSERT_TRUE(store->save());
    reload();
    EXPECT_EQ(names(), "kept/B also/");
  }
}

}  // namespace

namespace {

// clang-format off
TEST(StoreFile, TheRegistryValuesAndTheFallbackGiveTheStorePath) {
  // The sources are tried in order: a PluginPath that is not empty, the folder of the server value
  // if ".dll" occurs in it, then the fallback folder, used as it stands. The folder is what
  // precedes the last backslash, so "D:\lib.dll\bin\qz" gives "D:\lib.dll\bin". With no source
  // left the path is empty.
  struct Case {
    const char* name;
    presets::StoreLocation location;
    std::string path;
  } cases[] = {
      {"PluginPath", {true, "C:\\Plug", true, "D:\\x\\a.dll", "/tmp"}, "C:\\Plug\\qzDelayVST.ini"},
      {"PluginPath ending in a backslash", {true, "C:\\Plug\\", false, "", ""}, "C:\\Plug\\qzDelayVST.ini"},
      {"an empty PluginPath", {true, "", true, "D:\\x\\a.dll", ""}, "D:\\x\\qzDelayVST.ini"},
      {"the server library, any letter case", {false, "", true, "D:\\x\\QZ.DLL", ""}, "D:\\x\\qzDelayVST.ini"},
      {"\".dll\" anywhere in the value", {false, "", true, "D:\\lib.dll\\bin\\qz", ""}, "D:\\lib.dll\\bin\\qzDelayVST.ini"},
      {"a server value that is no library", {false, "", true, "D:\\x\\qz.exe", "/opt/qz/"}, "/opt/qz/qzDelayVST.ini"},
      {"a server value without a folder", {false, "", true, "qz.dll", "/opt/qz/"}, "/opt/qz/qzDelayVST.ini"},
      {"nothing at all", {false, "", false, "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(presets::findStoreFile(c.location, presets::kStoreFileName), c.path);
  }
}
// clang-format on

#ifndef _WIN32
TEST(StoreFile, TheNativeBuildFindsTheStoreInTheFolderNamedBySetting) {
  TempFolder temp;
  writeFile(temp.file("qzDelayVST.ini"), kPluginSection + presetSection(1, "here", "", "1"));
  // Set before the store is made, because this store gets no test platform and finds its folder
  // through the environment.
  setenv("QZ_PRESET_DIR", temp.folder().c_str(), 1);
  PresetStore store(nullptr, nullptr, presets::kPluginName);
  store.load(presets::kIdentifier, presets::kStoreFileName);
  unsetenv("QZ_PRESET_DIR");
  EXPECT_EQ(store.storePath, temp.file("qzDelayVST.ini"));
  ASSERT_EQ(store.presets.size(), 1u);
  // Without the setting and without a home folder there is no store.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Copied before the variable is removed, as the pointer from getenv may not outlive that.
  // Afterwards config only tells whether there was a value to put back.
  const std::string configValue = config ? config : "";
  unsetenv("XDG_CONFIG_HOME");
  PresetStore unset(nullptr, nullptr, presets::kPluginName);
  unset.load(presets::kIdentifier, presets::kStoreFileName);
  // The environment belongs to the whole process, so it is put back before the checks for the sake
  // of the tests that follow.
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  if (config) setenv("XDG_CONFIG_HOME", configValue.c_str(), 1);
  EXPECT_EQ(unset.storePath, "");
  EXPECT_TRUE(unset.presets.empty());
  // With an empty path there is nowhere to write, and the save says so by returning false.
  EXPECT_FALSE(unset.save());
}
#endif

// The store file that ships with the plug-in loads whole, and every data line reads in full.
TEST_F(StoreTest, TheShippedStoreFileLoadsAndSavesUnchanged) {
  std::string shipped = readFile(QZ_SOURCE_DIR "/resources/presets/qzDelayVST.ini");
  ASSERT_FALSE(shipped.empty());
  loadStore(shipped);
  ASSERT_EQ(store->presets.size(), 28u);
  EXPECT_TRUE(platform.shown.empty());
  for (const auto& preset : store->presets) {
    int32_t steps[params::kNumParams] = {};
    // The count returned is the number of values read, so a line that is short or breaks off at a
    // bad character fails here.
    EXPECT_EQ(presets::readDataLine(preset->data.c_str(), steps), params::kNumParams)
        << preset->name;
    // Writing the values again must give the very same text, so the shipped data lines have to
    // keep the formatter's own spacing and number form.
    EXPECT_EQ(presets::formatDataLine(steps), preset->data) << preset->name;
  }
  const std::string before = names();
  ASSERT_TRUE(store->save());
  reload();
  EXPECT_EQ(names(), before);
}

}  // namespace

// Joining the 32-bit and the 64-bit folder's stores at install time.
class StoreMergeTest : public StoreTest {
protected:
  std::string otherFile() const { return temp.file("other.ini"); }
  // The first file is the target that receives presets, the second is only read. The merge works
  // on the files and not on a loaded store, so tests call reload() to see its result.
  presets::MergeResult merge() {
    return presets::mergeStoreFiles(platform, storeFile().c_str(), otherFile().c_str(),
                                    presets::FileIdentity{presets::kPluginName,
                                                          presets::kIdentifier});
  }
};

TEST_F(StoreMergeTest, AddsOnlyWhatTheTargetLacksComparingNameBankAndDataIgnoringCase) {
  writeFile(storeFile(), kPluginSection + presetSection(1, "Slap", "Short", "1, 2") +
                             presetSection(2, "Wide", "", "3, 4"));
  writeFile(otherFile(), kPluginSection + presetSection(1, "SLAP", "short", "1, 2") +
                             presetSection(2, "Wide", "", "3, 5") +
                             presetSection(3, "Dub", "Long", "6, 7"));
  // SLAP in short equals Slap in Short with the same data and is skipped. Wide differs in its
  // data, "3, 5" against "3, 4", and Dub is new, so two are added to the two already there, and
  // the list ends with two presets named Wide.
  presets::MergeResult result = merge();
  EXPECT_EQ(result.outcome, presets::MergeResult::Outcome::Merged);
  EXPECT_EQ(result.kept, 2);
  EXPECT_EQ(result.added, 2);
  EXPECT_EQ(result.skipped, 1);
  reload();
  EXPECT_EQ(names(), "Dub/Long Slap/Short Wide/ Wide/");
  EXPECT_NE(readFile(otherFile()).find("[Preset3]"), std::string::npos)
      << "the other file is left as it was";
}

TEST_F(StoreMergeTest, ATargetWithoutAStoreTakesEveryPreset) {
  // No store file is written for the target. The merge has to create it with the plug-in section
  // as well, or the reload would find no identifier and give an empty list.
  writeFile(otherFile(), kPluginSection + presetSection(1, "Dub", "Long", "6, 7") +
                             presetSection(2, "Slap", "", "1"));
  presets::MergeResult result = merge();
  EXPECT_EQ(result.outcome, presets::MergeResult::Outcome::Merged);
  EXPECT_EQ(result.added, 2);
  reload();
  EXPECT_EQ(names(), "Dub/Long Slap/");
}

TEST_F(StoreMergeTest, AnotherPlugInsFileOnEitherSideChangesNothing) {
  const std::string foreign = "[Plug-in]\r\nPluginName=Other\r\nCLSID=SOFTWARE\\Other\r\n" +
                              presetSection(1, "X", "", "1");
  const std::string ours = kPluginSection + presetSection(1, "Slap", "", "1");
  struct Case {
    std::string target, other;
    presets::MergeResult::Outcome outcome;
  } cases[] = {{foreign, ours, presets::MergeResult::Outcome::TargetNotOurs},
               {ours, foreign, presets::MergeResult::Outcome::OtherNotOurs}};
  // The outcome tells which side was refused. The target is compared byte for byte, so even a
  // rewrite with the same presets would fail.
  for (const Case& c : cases) {
    writeFile(storeFile(), c.target);
    writeFile(otherFile(), c.other);
    EXPECT_EQ(merge().outcome, c.outcome);
    EXPECT_EQ(readFile(storeFile()), c.target);
  }
}
