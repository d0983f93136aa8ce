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
  const Preset* preset = nullptr;      // a preset outside any bank; null for a bank
  std::string bank;                    // a bank's text
  std::vector<const Preset*> presets;  // a bank's presets, in the tree's order
};

// The tree's comparison of two labels: less than, equal to or greater than 0.
using NameComparison = int (*)(const std::string& a, const std::string& b);

std::vector<TreeEntry> treeEntries(const PresetList& list, NameComparison compare);

// Two labels in the order of the Windows system's string comparison (lstrcmp; with IgnoringCase
// lstrcmpi, the sorted combo box's), so that a tree or list drawn elsewhere stands as the
// Windows one does: letters by their letter first, then lower case before upper; the apostrophe
// and the hyphen weigh only where everything else is equal (the earlier one greater); the other
// punctuation before the digits, the digits before the letters, each at its place in that
// comparison. Exact for printable ASCII; other bytes (control characters, the code page's or
// UTF-8's letters) come after the letters, by their value.
int compareLabels(const std::string& a, const std::string& b);
int compareLabelsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace presets
