// Leaving the Preset Manager with Save after another instance saved the store file: the
// Manager's edits go into the file as it is now, and only an edit that meets the other
// instance's change of the same preset asks, naming it. Two stores on one real file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "preset_test_platform.h"
#include "presets/preset_store.h"
#include "store_sections.h"
#include "test_files.h"

namespace {

using presets::ConflictKind;
using presets::Preset;
using presets::PresetStore;

using Edit = std::function<void(PresetStore&)>;

// Finds the first preset of that name in any bank, so a case has to use names that do not repeat.
// An unknown name fails the test but still yields a preset to write to, so the edit can run on; an
// ASSERT would not compile in a function that returns a reference.
Preset& named(PresetStore& store, const std::string& name) {
  for (const auto& preset : store.presets) {
    if (preset->name == name) return *preset;
  }
  ADD_FAILURE() << "no preset " << name;
  static Preset none;
  return none;
}

void remove(PresetStore& store, const std::string& name) {
  auto& list = store.presets;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const auto& p) { return p->name == name; }),
             list.end());
}

Preset made(const std::string& name, const std::string& bank, const std::string& data) {
  Preset preset;
  preset.name = name;
  preset.bank = bank;
  preset.data = data;
  return preset;
}

// What a case can foresee of a question. The id is left out, because the table does not know the
// ids a load gives.
struct Conflict {
  ConflictKind kind;
  std::string name;
  bool operator==(const Conflict& other) const { return kind == other.kind && name == other.name; }
};

// Lets a failed comparison of the asked lists print the kind's number and the name.
std::ostream& operator<<(std::ostream& out, const Conflict& c) {
  return out << static_cast<int>(c.kind) << ":" << c.name;
}

struct Case {
  const char* name;
  Edit here;   // the Manager's edits
  Edit there;  // the other instance's, saved while the Manager is open
  // In the order asked; a question put twice counts twice and fails the case.
  std::vector<Conflict> asked;
  std::string ifYes;      // the file after the answers Yes (the Manager's edit wins)
  std::string ifNo = "";  // and after No (the other instance's change stands); empty: as ifYes
};

class ManagerMerge : public ::testing::Test {
protected:
  ManagerMerge() { platform.folder = temp.folder(); }
  std::string storeFile() const { return temp.file(presets::kStoreFileName); }
  // Loads a new store from the file. All stores of a test share one platform, so a message from
  // any of them lands in the same list.
  std::unique_ptr<PresetStore> open() {
    auto store = std::make_unique<PresetStore>(nullptr, nullptr, presets::kPluginName, platform);
    store->load(presets::kIdentifier, presets::kStoreFileName);
    return store;
  }
  // Reads the presets back through a fresh store, so the list shows what is on disk and not what a
  // store holds in memory. Each is bank/name=data, and a preset without a bank starts with the
  // slash, as in "/pad=3".
  std::string filePresets() {
    auto store = open();
    std::string list;
    for (const auto& p : store->presets)
      list += (list.empty() ? "" : " ") + p->bank + "/" + p->name + "=" + p->data;
    return list;
  }
  // The store as the Manager leaves it, after answering every question with answer.
  std::string run(const Case& c, bool answer, std::vector<Conflict>& asked) {
    // Written anew for each run, so that no answer's outcome carries over into the next.
    writeFile(storeFile(), kPluginSection + presetSection(1, "kick", "Drums", "1") +
                               presetSection(2, "snare", "Drums", "2") +
                               presetSection(3, "pad", "", "3") +
                               presetSection(4, "lead", "", "4"));
    // The order of these steps makes the situation: the Manager loads the file and takes its
    // backup before its edits, and the other store saves in between, so the Manager's list is out
    // of date when it comes to save.
    auto manager = open();
    EXPECT_TRUE(manager->makeBackup());
    c.here(*manager);
    auto other = open();
    c.there(*other);
    other->sort();
    EXPECT_TRUE(other->save());
    presets::MergeDecisions decisions;
    // From here on the name open means the list of unanswered conflicts and hides the fixture's
    // function.
    std::vector<presets::MergeConflict> open;
    asked.clear();
    // Each refused save hands back the conflicts that still need an answer; they are answered and
    // the save is tried again with all decisions so far.
    while (!manager->saveManagerEdits(decisions, open)) {
      // A refusal without a question is a failed save, and more than ten questions mean that
      // answers are not taken. The text returned matches no expected file, so the case fails
      // instead of looping forever.
      if (open.empty() || asked.size() > 10) return "(not saved)";
      for (const auto& conflict : open) {
        asked.push_back(Conflict{conflict.kind, conflict.name});
        // An answer holds for one preset and one kind of conflict.
        decisions[{conflict.id, conflict.kind}] = answer;
      }
    }
    EXPECT_TRUE(platform.shown.empty());
    return filePresets();
  }

  TempFolder temp;
  TestPlatform platform;
};

// An explicit edit that does nothing, since calling an empty std::function would throw.
const Edit nothing = [](PresetStore&) {};

// clang-format off
TEST_F(ManagerMerge, EditsGoIntoTheFileAsItIsNowAskingOnlyWhereTheyMeet) {
  // The expected files are in the store's sorted order: banks first, then the presets without one,
  // each by name. A preset moved away there counts as gone from its old place, so Yes writes
  // Drums/snare=22 beside the moved /snare=2.
  const Case cases[] = {
      {"a delete here, an add there", [](PresetStore& s) { remove(s, "pad"); },
       [](PresetStore& s) { s.addPreset(made("new", "", "9")); }, {},
       "Drums/kick=1 Drums/snare=2 /lead=4 /new=9"},
      {"a rename, a move and an update here; another preset updated there",
       [](PresetStore& s) {
         named(s, "kick").name = "kick2";
         named(s, "pad").bank = "Pads";
         named(s, "lead").data = "44";
       },
       [](PresetStore& s) { named(s, "snare").data = "22"; }, {},
       "Drums/kick2=1 Drums/snare=22 Pads/pad=3 /lead=44"},
      {"a bank renamed here; a preset added to it there",
       [](PresetStore& s) {
         // Renaming a bank is a change to each of its presets. The clap added there was not in the
         // Manager's list, so it stays in Drums and both banks exist afterwards.
         for (auto& p : s.presets) if (p->bank == "Drums") p->bank = "Beats";
       },
       [](PresetStore& s) { s.addPreset(made("clap", "Drums", "5")); }, {},
       "Beats/kick=1 Beats/snare=2 Drums/clap=5 /lead=4 /pad=3"},
      {"adds and an import here, adds there",
       [](PresetStore& s) {
         s.addPreset(made("mine", "", "7"));
         s.addPreset(made("also", "X", "8"));
       },
       [](PresetStore& s) { s.addPreset(made("theirs", "", "9")); }, {},
       "Drums/kick=1 Drums/snare=2 X/also=8 /lead=4 /mine=7 /pad=3 /theirs=9"},
      {"deleted on both sides", [](PresetStore& s) { remove(s, "lead"); }, [](PresetStore& s) { remove(s, "lead"); },
       {}, "Drums/kick=1 Drums/snare=2 /pad=3"},
      {"nothing here", nothing, [](PresetStore& s) { remove(s, "kick"); }, {}, "Drums/snare=2 /lead=4 /pad=3"},
      {"renamed here, updated there", [](PresetStore& s) { named(s, "pad").name = "pad2"; },
       [](PresetStore& s) { named(s, "pad").data = "33"; }, {{ConflictKind::BothChanged, "pad"}},
       "Drums/kick=1 Drums/snare=2 /lead=4 /pad2=3", "Drums/kick=1 Drums/snare=2 /lead=4 /pad=33"},
      {"updated here, deleted there", [](PresetStore& s) { named(s, "snare").data = "22"; },
       [](PresetStore& s) { remove(s, "snare"); }, {{ConflictKind::ChangedWhereGone, "snare"}},
       "Drums/kick=1 Drums/snare=22 /lead=4 /pad=3", "Drums/kick=1 /lead=4 /pad=3"},
      {"updated here, moved there", [](PresetStore& s) { named(s, "snare").data = "22"; },
       [](PresetStore& s) { named(s, "snare").bank = ""; }, {{ConflictKind::ChangedWhereGone, "snare"}},
       "Drums/kick=1 Drums/snare=22 /lead=4 /pad=3 /snare=2", "Drums/kick=1 /lead=4 /pad=3 /snare=2"},
      {"deleted here, updated there", [](PresetStore& s) { remove(s, "kick"); },
       [](PresetStore& s) { named(s, "kick").data = "11"; }, {{ConflictKind::DeletedWhereChanged, "kick"}},
       "Drums/snare=2 /lead=4 /pad=3", "Drums/kick=11 Drums/snare=2 /lead=4 /pad=3"},
      // The id of the preset deleted here is given again to the one added here: still a delete
      // and an add, not an edit of the deleted preset.
      {"the last deleted and one added here, the deleted one updated there",
       [](PresetStore& s) {
         // Matched by id alone, lead=4 would seem edited into fresh=6 and the question would be
         // BothChanged. fresh is saved under either answer; only lead=44 depends on it.
         remove(s, "lead");
         s.addPreset(made("fresh", "", "6"));
       },
       [](PresetStore& s) { named(s, "lead").data = "44"; }, {{ConflictKind::DeletedWhereChanged, "lead"}},
       "Drums/kick=1 Drums/snare=2 /fresh=6 /pad=3", "Drums/kick=1 Drums/snare=2 /fresh=6 /lead=44 /pad=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases without a question run twice as well, and both runs must give ifYes.
    for (bool answer : {true, false}) {
      std::vector<Conflict> asked;
      const std::string file = run(c, answer, asked);
      EXPECT_EQ(asked, c.asked);
      // The condition groups as (answer || ifNo is empty), so ifNo is expected only after No and
      // only where the case gives one.
      EXPECT_EQ(file, answer || c.ifNo.empty() ? c.ifYes : c.ifNo) << (answer ? "Yes" : "No");
    }
  }
}
// clang-format on

TEST_F(ManagerMerge, TheQuestionsNameThePresetAndItsBank) {
  // The id does not appear in the text. The two conflicts below have an empty bank, which drops
  // the words about the bank.
  presets::MergeConflict conflict{ConflictKind::BothChanged, 3501, "Kick", "Drums"};
  EXPECT_EQ(
      presets::conflictQuestion(conflict, "qz:Delay"),
      "The preset \"Kick\" of the bank \"Drums\" was changed by another instance of qz:Delay since the "
      "Preset Manager opened. Save your changes over it?");
  conflict = {ConflictKind::ChangedWhereGone, 3501, "Pad", ""};
  EXPECT_EQ(
      presets::conflictQuestion(conflict, "qz:Delay"),
      "The preset \"Pad\" was deleted, renamed or moved to another bank by another instance of qz:Delay "
      "since the Preset Manager opened. Save it with your changes?");
  // Yes means here too that the Manager's edit wins, which for this kind is the delete.
  conflict = {ConflictKind::DeletedWhereChanged, 3501, "Pad", ""};
  EXPECT_EQ(
      presets::conflictQuestion(conflict, "qz:Delay"),
      "The preset \"Pad\", which you deleted, was changed by another instance of qz:Delay since the "
      "Preset Manager opened. Delete it all the same?");
}

}  // namespace
