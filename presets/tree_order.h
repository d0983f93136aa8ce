// The Preset Manager's tree, worked out in one pass over the sorted list: the root's entries in
// order, each a bank with its presets or a preset outside any bank. Two banks whose names differ
// only in letter case share one entry, with the first one's text; banks and presets keep the
// order in which the list meets them, and the presets of a bank take the order that the tree's
// own sorted insert gives when they are inserted one by one in list order: before the first
// entry whose name sorts after theirs, or right after the first entry of an equal name.
#pragma once

#include <string>
#include <vector>

#include "preset_format.h"

namespace presets {

struct TreeEntry {
  const Preset* preset = nullptr;       // a preset outside any bank; null for a bank
  std::string bank;                     // a bank's text
  std::vector<const Preset*> presets;   // a bank's presets, in the tree's order
};

// The tree's comparison of two labels: less than, equal to or greater than 0.
using NameComparison = int (*)(const std::string& a, const std::string& b);

std::vector<TreeEntry> treeEntries(const PresetList& list, NameComparison compare);

}  // namespace presets
