#include "tree_order.h"

#include <algorithm>
#include <unordered_map>

namespace presets {

namespace {

// Bank names folded as equalsIgnoringCase compares them.
std::string folded(const std::string& text) {
  std::string key = text;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// What inserting the presets one by one gives: sorted, and within a run of equal names the
// first one inserted, then the others from the last one inserted back.
void orderAsInserted(std::vector<const Preset*>& presets, NameComparison compare) {
  std::stable_sort(presets.begin(), presets.end(),
                   [compare](const Preset* a, const Preset* b) { return compare(a->name, b->name) < 0; });
  for (std::size_t start = 0; start < presets.size();) {
    std::size_t end = start + 1;
    while (end < presets.size() && compare(presets[start]->name, presets[end]->name) == 0) ++end;
    std::reverse(presets.begin() + start + 1, presets.begin() + end);
    start = end;
  }
}

}  // namespace

std::vector<TreeEntry> treeEntries(const PresetList& list, NameComparison compare) {
  std::vector<TreeEntry> entries;
  std::unordered_map<std::string, std::size_t> bankEntry;
  for (const auto& preset : list) {
    if (preset->bank.empty()) {
      entries.push_back(TreeEntry{preset.get(), "", {}});
      continue;
    }
    auto found = bankEntry.emplace(folded(preset->bank), entries.size());
    if (found.second) entries.push_back(TreeEntry{nullptr, preset->bank, {}});
    entries[found.first->second].presets.push_back(preset.get());
  }
  for (TreeEntry& entry : entries) orderAsInserted(entry.presets, compare);
  return entries;
}

}  // namespace presets
