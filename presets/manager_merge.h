// Leaving the Preset Manager with Save: its edits (renames, moves, deletes, updates, adds and
// imports alike) applied to the presets the store file holds now, which another instance may
// have changed since the Manager opened. The edits are what differs between the list at opening
// and the list edited, preset by preset; each is made to the file's own copy of that preset.
// Where an edit meets a change of the same preset by the other instance, the user decides.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "preset_format.h"

namespace presets {

enum class ConflictKind {
  BothChanged,          // changed here and by the other instance
  ChangedWhereGone,     // changed here; deleted, renamed or moved by the other instance
  DeletedWhereChanged,  // deleted here; changed by the other instance
};

// One meeting: the preset as it was when the Manager opened (its id in that list).
struct MergeConflict {
  ConflictKind kind;
  int32_t id;
  std::string name;
  std::string bank;
};

// The user's answers: true where this Manager's edit is to win.
using MergeDecisions = std::map<std::pair<int32_t, ConflictKind>, bool>;

// Applies to file the edits that made edited of opened; added names the ids of edited given
// since the opening (an id of opened may be given again after a delete). A preset of the file is
// the one of opened when name, bank, data and version are equal, else (changed by the other
// instance) when name and bank are. Returns the meetings that decisions do not answer; file is
// complete only when none is returned.
std::vector<MergeConflict> mergeManagerEdits(const PresetList& opened, const PresetList& edited,
                                             const std::vector<int32_t>& added,
                                             const MergeDecisions& decisions, PresetList& file);

// The question that asks about a meeting: Yes lets this Manager's edit win, No the other
// instance's change, Cancel goes back to the Manager.
std::string conflictQuestion(const MergeConflict& conflict, const std::string& pluginName);

}  // namespace presets
