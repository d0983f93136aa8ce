// The comparison of labels that puts a tree or a list drawn on another system in the order of the
// Windows ones: the same orders, written out as the system gave them; under Wine the system's own
// comparisons (lstrcmp for the tree, lstrcmpi for the sorted combo box) are held to them too.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

#include "presets/tree_order.h"

namespace {

using Comparison = int (*)(const std::string&, const std::string&);
// Labels in order; the labels of one entry compare equal.
using Order = std::vector<std::vector<std::string>>;

// Letter case, apostrophes and hyphens anywhere in a label, each punctuation mark, digits,
// blanks, the empty label.
const Order kWithCase = {
    {""},      {"&Co"},     {"~"},      {"1"},      {"10"},     {"9"},     {"a (1)"},  {"a [1]"},
    {"a b"},   {"a!"},      {"a#"},     {"a$"},     {"a%"},     {"a*"},    {"a,1"},    {"a.1"},
    {"a/"},    {"a:"},      {"a;"},     {"a?"},     {"a@"},     {"a\\"},   {"a^"},     {"a_b"},
    {"a`"},    {"a{"},      {"a|"},     {"a}"},     {"a+1"},    {"a<1"},   {"a=1"},    {"a>1"},
    {"ab"},    {"ab-"},     {"a'b"},    {"a''b"},   {"a-b"},    {"a--b"},  {"'ab"},    {"-ab"},
    {"A-B"},   {"Bass 01"}, {"Bass 1"}, {"bass_1"}, {"Bass-1"}, {"BASS1"}, {"Co"},     {"coop"},
    {"co-op"}, {"Co-Op"},   {"cop"},    {"Drums"},  {"e"},      {"E"},     {"eE"},     {"Ee"},
    {"its"},   {"it's"},    {"kick"},   {"Kick"},   {"KICK"},   {"Leads"}, {"Lead's"}, {"Lead-s"},
    {"pad"},   {"Pad"},     {"x'-"},    {"x-"},     {"x-'"},    {"x--"},   {"Z"},      {"zz"}};

// clang-format off
const Order kIgnoringCase = {
    {""}, {"&Co"}, {"~"}, {"1"}, {"10"}, {"9"}, {"a (1)"}, {"a [1]"}, {"a b"}, {"a!"}, {"a#"},
    {"a$"}, {"a%"}, {"a*"}, {"a,1"}, {"a.1"}, {"a/"}, {"a:"}, {"a;"}, {"a?"}, {"a@"}, {"a\\"},
    {"a^"}, {"a_b"}, {"a`"}, {"a{"}, {"a|"}, {"a}"}, {"a+1"}, {"a<1"}, {"a=1"}, {"a>1"}, {"ab"},
    {"ab-"}, {"a'b"}, {"a''b"}, {"a-b", "A-B"}, {"a--b"}, {"'ab"}, {"-ab"}, {"Bass 01"},
    {"Bass 1"}, {"bass_1"}, {"BASS1"}, {"Bass-1"}, {"Co"}, {"coop"}, {"co-op", "Co-Op"}, {"cop"},
    {"Drums"}, {"E", "e"}, {"Ee", "eE"}, {"its"}, {"it's"}, {"KICK", "Kick", "kick"}, {"Leads"},
    {"Lead's"}, {"Lead-s"}, {"pad", "Pad"}, {"x'-"}, {"x-"}, {"x-'"}, {"x--"}, {"Z"}, {"zz"}};
// clang-format on

int sign(int value) { return (value > 0) - (value < 0); }

// Every pair of labels compares as their places in the order do; the first pair that does not
// is named.
void expectOrder(const Order& order, Comparison compare, const char* name) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (std::size_t j = 0; j < order.size(); ++j) {
      for (const std::string& a : order[i]) {
        for (const std::string& b : order[j]) {
          const int expected = i < j ? -1 : i > j ? 1 : 0;
          ASSERT_EQ(sign(compare(a, b)), expected) << name << "(\"" << a << "\", \"" << b << "\")";
        }
      }
    }
  }
}

TEST(LabelOrder, LabelsCompareAsTheWindowsTreeAndComboBoxCompareThem) {
  expectOrder(kWithCase, presets::compareLabels, "compareLabels");
  expectOrder(kIgnoringCase, presets::compareLabelsIgnoringCase, "compareLabelsIgnoringCase");
#ifdef _WIN32
  expectOrder(
      kWithCase,
      [](const std::string& a, const std::string& b) { return lstrcmpA(a.c_str(), b.c_str()); },
      "lstrcmpA");
  expectOrder(
      kIgnoringCase,
      [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()); },
      "lstrcmpiA");
#endif
}

}  // namespace
