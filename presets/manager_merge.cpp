/*
 * Carries the edits between two snapshots of a preset list, the one at opening and the edited one,
 * over to a third list that may have changed meanwhile. Each opening preset is first paired with
 * its copy in the file's list, then its edit is found by id and applied to that copy, dropped, or
 * reported as a conflict when no decision covers it. Removals and appends wait until no conflict
 * is open. The caller turns each conflict into a question and merges again with the answers.
 */
#include "manager_merge.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "preset_store.h"

namespace presets {

namespace {

// In all three texts the first %s takes the quoted preset text and the second the plugin name, so
// the order must stay the same.
const char kBothChanged[] =
    "The preset %s was changed by another instance of %s since the Preset Manager opened. Save "
    "your changes over it?";
const char kChangedWhereGone[] =
    "The preset %s was deleted, renamed or moved to another bank by another instance of %s since "
    "the Preset Manager opened. Save it with your changes?";
const char kDeletedWhereChanged[] =
    "The preset %s, which you deleted, was changed by another instance of %s since the Preset "
    "Manager opened. Delete it all the same?";

// The id is left out, since pairing goes by content. The NUL separators keep "ab" + "c" apart from
// "a" + "bc".
std::string wholeKey(const Preset& preset) {
  return preset.name + '\0' + preset.bank + '\0' + preset.data + '\0' +
         std::to_string(preset.version);
}

std::string nameKey(const Preset& preset) { return preset.name + '\0' + preset.bank; }

bool sameContent(const Preset& a, const Preset& b) { return wholeKey(a) == wholeKey(b); }

// Where the file holds a preset of the opening list: its index there (-1 for none), and whether
// it is as it was.
struct Copy {
  int index = -1;
  bool unchanged = false;
};

// Each preset of the file is the copy of at most one of the opening list: first every equal
// preset, in order, then by name and bank among those left.
std::vector<Copy> copiesInFile(const PresetList& opened, const PresetList& file) {
  // With two equal presets at opening and one left in the file, the first gets the index and the
  // second stays at -1, which counts as gone.
  std::vector<Copy> copies(opened.size());
  std::vector<bool> taken(file.size(), false);
  std::unordered_map<std::string, std::deque<int>> byContent, byName;
  for (std::size_t i = 0; i < file.size(); ++i)
    byContent[wholeKey(*file[i])].push_back(static_cast<int>(i));
  for (std::size_t i = 0; i < opened.size(); ++i) {
    auto found = byContent.find(wholeKey(*opened[i]));
    if (found == byContent.end() || found->second.empty()) continue;
    copies[i] = Copy{found->second.front(), true};
    taken[found->second.front()] = true;
    found->second.pop_front();
  }
  // Only presets without an exact match are offered by name, so a changed namesake cannot claim
  // another preset's unchanged copy.
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (!taken[i]) byName[nameKey(*file[i])].push_back(static_cast<int>(i));
  }
  for (std::size_t i = 0; i < opened.size(); ++i) {
    if (copies[i].index >= 0) continue;
    auto found = byName.find(nameKey(*opened[i]));
    if (found == byName.end() || found->second.empty()) continue;
    copies[i] = Copy{found->second.front(), false};
    found->second.pop_front();
  }
  return copies;
}

std::string presetText(const MergeConflict& conflict) {
  if (conflict.bank.empty()) return formatText("\"%s\"", conflict.name.c_str());
  return formatText("\"%s\" of the bank \"%s\"", conflict.name.c_str(), conflict.bank.c_str());
}

}  // namespace

std::vector<MergeConflict> mergeManagerEdits(const PresetList& opened, const PresetList& edited,
                                             const std::vector<int32_t>& added,
                                             const MergeDecisions& decisions, PresetList& file) {
  const std::unordered_set<int32_t> addedIds(added.begin(), added.end());
  std::unordered_map<int32_t, const Preset*> editedById;
  for (const auto& preset : edited) {
    // A reused id must not pass for an edit: if preset 5 is deleted and an import gets id 5, the
    // old 5 still has to count as deleted.
    if (!addedIds.count(preset->id)) editedById[preset->id] = preset.get();
  }
  const std::vector<Copy> copies = copiesInFile(opened, file);
  std::vector<bool> removed(file.size(), false);
  std::vector<const Preset*> appended;
  std::vector<MergeConflict> open;
  for (std::size_t i = 0; i < opened.size(); ++i) {
    const Preset& before = *opened[i];
    auto found = editedById.find(before.id);
    const Preset* mine = found == editedById.end() ? nullptr : found->second;
    if (mine && sameContent(*mine, before)) continue;  // not edited here: the file's copy stands
    const Copy copy = copies[i];
    if (copy.index < 0 && !mine) continue;  // deleted here and gone there
    // Also true when there is no copy at all, as unchanged then keeps its false.
    if (!copy.unchanged) {
      const ConflictKind kind = !mine             ? ConflictKind::DeletedWhereChanged
                                : copy.index >= 0 ? ConflictKind::BothChanged
                                                  : ConflictKind::ChangedWhereGone;
      // The kind is part of the key, so an answer no longer applies once the conflict has become
      // another kind.
      auto decision = decisions.find({before.id, kind});
      if (decision == decisions.end()) {
        open.push_back(MergeConflict{kind, before.id, before.name, before.bank});
        continue;
      }
      if (!decision->second) continue;  // the other instance's change stands
    }
    if (copy.index < 0) {
      appended.push_back(mine);
    } else if (!mine) {
      // Only marked here, because erasing would shift the indices held in copies.
      removed[copy.index] = true;
    } else {
      // Overwritten in place: the copy keeps its id and its position in the file's list.
      Preset& target = *file[copy.index];
      target.name = mine->name;
      target.bank = mine->bank;
      target.data = mine->data;
      target.version = mine->version;
    }
  }
  // In-place edits may already be in file at this point, while removals and appends are not.
  if (!open.empty()) return open;
  PresetList kept;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (!removed[i]) kept.push_back(std::move(file[i]));
  }
  file.swap(kept);
  for (const Preset* preset : appended) appendWithNextId(file, *preset);
  for (const auto& preset : edited) {
    if (addedIds.count(preset->id)) appendWithNextId(file, *preset);
  }
  return open;
}

std::string conflictQuestion(const MergeConflict& conflict, const std::string& pluginName) {
  const char* format = conflict.kind == ConflictKind::BothChanged        ? kBothChanged
                       : conflict.kind == ConflictKind::ChangedWhereGone ? kChangedWhereGone
                                                                         : kDeletedWhereChanged;
  return formatText(format, presetText(conflict).c_str(), pluginName.c_str());
}

}  // namespace presets
