#include "tree_order.h"

#include <algorithm>
#include <cstring>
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
  std::stable_sort(presets.begin(), presets.end(), [compare](const Preset* a, const Preset* b) {
    return compare(a->name, b->name) < 0;
  });
  for (std::size_t start = 0; start < presets.size();) {
    std::size_t end = start + 1;
    while (end < presets.size() && compare(presets[start]->name, presets[end]->name) == 0) ++end;
    std::reverse(presets.begin() + start + 1, presets.begin() + end);
    start = end;
  }
}

// The first level's order of printable ASCII without the apostrophe and the hyphen (letters
// stand for both cases), as the Windows comparison weighs them.
const char kFirstLevelOrder[] =
    " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>0123456789abcdefghijklmnopqrstuvwxyz";

bool weighsLast(char c) { return c == '\'' || c == '-'; }

int firstLevelWeight(unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  const char* found = c != 0 ? std::strchr(kFirstLevelOrder, c) : nullptr;
  if (found) return static_cast<int>(found - kFirstLevelOrder);
  return static_cast<int>(sizeof kFirstLevelOrder) + c;
}

int sign(int value) { return (value > 0) - (value < 0); }

int compareLevels(const std::string& a, const std::string& b, bool withCase) {
  // First level: every character but the apostrophe and the hyphen, by its weight.
  std::size_t i = 0, j = 0;
  for (;; ++i, ++j) {
    while (i < a.size() && weighsLast(a[i])) ++i;
    while (j < b.size() && weighsLast(b[j])) ++j;
    if (i == a.size() || j == b.size()) break;
    const int difference = firstLevelWeight(static_cast<unsigned char>(a[i])) -
                           firstLevelWeight(static_cast<unsigned char>(b[j]));
    if (difference != 0) return sign(difference);
  }
  if (i != a.size() || j != b.size()) return i == a.size() ? -1 : 1;
  // Then letter case, character by character: lower before upper.
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (withCase) {
    for (i = 0, j = 0;; ++i, ++j) {
      while (i < a.size() && weighsLast(a[i])) ++i;
      while (j < b.size() && weighsLast(b[j])) ++j;
      if (i == a.size() || j == b.size()) break;
      if (upper(a[i]) != upper(b[j])) return upper(a[i]) ? 1 : -1;
    }
  }
  // Last the apostrophes and hyphens: the one that comes earlier in its label, or the hyphen
  // against an apostrophe at the same place, weighs more; more of them weigh more.
  for (i = 0, j = 0;; ++i, ++j) {
    while (i < a.size() && !weighsLast(a[i])) ++i;
    while (j < b.size() && !weighsLast(b[j])) ++j;
    if (i == a.size() || j == b.size()) break;
    if (i != j) return i < j ? 1 : -1;
    if (a[i] != b[j]) return a[i] == '-' ? 1 : -1;
  }
  if (i != a.size() || j != b.size()) return i == a.size() ? -1 : 1;
  return 0;
}

}  // namespace

int compareLabels(const std::string& a, const std::string& b) { return compareLevels(a, b, true); }

int compareLabelsIgnoringCase(const std::string& a, const std::string& b) {
  return compareLevels(a, b, false);
}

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
