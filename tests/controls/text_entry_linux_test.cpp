// The drawn in-place text entry: the edits an EDIT makes, on its own text and caret, and what it
// draws: the box's text all selected at the start, typing over the selection, the keys, a paste,
// the pointer, and the text kept within its frame and right-aligned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/linux/freetype_text.h"
#include "controls/text_entry.h"

namespace {

class TextEntryTest : public ::testing::Test {
protected:
  TextEntry entry(const char* text, int width = 36) {
    return TextEntry(text, {0, 0, width, 17}, painter);
  }
  FreeTypeText painter;
};

struct EditCase {
  const char* what;
  const char* start;
  std::vector<std::string>
      steps;  // "t:TEXT" types, "p:TEXT" pastes, "bs", "del", "left", "right", "home",
              // "end", "shift-left", "shift-home", "all"
  const char* text;
  int caret;
};

// clang-format off
void apply(TextEntry& e, const std::string& step) {
  if (step.compare(0, 2, "t:") == 0) e.type(step.substr(2));
  else if (step.compare(0, 2, "p:") == 0) e.paste(step.substr(2));
  else if (step == "bs") e.backspace();
  else if (step == "del") e.erase();
  else if (step == "left") e.moveCaret(ControlKey::Left, false);
  else if (step == "right") e.moveCaret(ControlKey::Right, false);
  else if (step == "home") e.moveCaret(ControlKey::Home, false);
  else if (step == "end") e.moveCaret(ControlKey::End, false);
  else if (step == "shift-left") e.moveCaret(ControlKey::Left, true);
  else if (step == "shift-home") e.moveCaret(ControlKey::Home, true);
  else if (step == "all") e.selectAll();
}
// clang-format on

// clang-format off
TEST_F(TextEntryTest, EditsAsAnEditControlDoes) {
  const EditCase cases[] = {
      {"typing replaces the whole text, selected at the start", "500.0", {"t:250"}, "250", 3},
      {"Backspace on the selection empties it", "500.0", {"bs"}, "", 0},
      {"Left ends the selection at its start", "500.0", {"left", "t:1"}, "1500.0", 1},
      {"Right ends it at its end", "500.0", {"right", "t:5"}, "500.05", 6},
      {"Backspace and Delete take one character", "500.0", {"end", "left", "bs", "del"}, "500", 3},
      {"Home, then typing, inserts at the start", "0.5", {"home", "t:-"}, "-0.5", 1},
      {"Shift+Left selects what typing replaces", "1000", {"end", "shift-left", "shift-left", "t:5"}, "105", 3},
      {"Shift+Home selects back to the start", "7.25", {"end", "left", "shift-home", "bs"}, "5", 0},
      {"a paste takes the first line, tabs as blanks", "1", {"end", "p:2\t3\nignored"}, "12 3", 4},
      {"control characters type nothing", "x", {"t:\x01\x1b"}, "x", 1},
      {"Ctrl+A selects all again", "12", {"end", "all", "t:9"}, "9", 1},
  };
  for (const EditCase& c : cases) {
    TextEntry e = entry(c.start);
    for (const std::string& step : c.steps) apply(e, step);
    EXPECT_EQ(e.text(), c.text) << c.what;
    EXPECT_EQ(e.caret(), c.caret) << c.what;
  }
  TextEntry full = entry(std::string(TextEntry::kMaxChars, '1').c_str());
  full.moveCaret(ControlKey::End, false);
  full.type("2");
  EXPECT_EQ(full.text().size(), size_t(TextEntry::kMaxChars)) << "the box reads no more back";
}
// clang-format on

TEST_F(TextEntryTest, ThePointerPlacesTheCaretAndSelects) {
  TextEntry e = entry("4000.0", 60);
  const int right = 60 - 3;  // right-aligned: the text ends at the margin
  EXPECT_TRUE(e.pointerDown({right, 5}, false));
  EXPECT_EQ(e.caret(), 6);
  EXPECT_EQ(e.selectionStart(), e.selectionEnd());
  EXPECT_TRUE(e.pointerDown({0, 5}, false)) << "left of the text";
  EXPECT_EQ(e.caret(), 0);
  e.pointerMove({right, 5});
  e.pointerUp();
  EXPECT_EQ(e.selectionStart(), 0);
  EXPECT_EQ(e.selectionEnd(), 6);
  e.pointerDown({2, 5}, false);
  EXPECT_TRUE(e.pointerDown({2, 5}, true)) << "a double click selects all";
  EXPECT_EQ(e.selectionEnd() - e.selectionStart(), 6);
}

// What is drawn: the frame, the selection's colour behind the text at first, a caret after an
// edit, nothing outside the entry, and a text wider than the entry kept in view at the caret.
TEST_F(TextEntryTest, DrawsWithinItsFrameRightAligned) {
  constexpr int kW = 36, kH = 17;
  PixelBitmap pixels;
  pixels.resize(kW + 10, kH + 10);
  Canvas whole = pixels.canvas();
  fillRect(whole, whole.bounds(), rgbPixel(1, 2, 3));
  Canvas part = whole.part({5, 5, 5 + kW, 5 + kH});
  TextEntry e = entry("12.5");
  e.paint(part);
  auto at = [&](int x, int y) { return pixels.pixels[size_t(y) * pixels.width + x]; };
  EXPECT_EQ(at(4, 4), rgbPixel(1, 2, 3)) << "nothing outside";
  EXPECT_EQ(at(5, 5), rgbPixel(0, 0, 0)) << "the frame";
  EXPECT_EQ(at(5 + kW - 4, 5 + 2), rgbPixel(51, 153, 255))
      << "the selection reaches the right margin";
  EXPECT_EQ(at(7, 5 + kH / 2), rgbPixel(255, 255, 255))
      << "left of a short text: the window's colour";
  TextEntry wide = entry("4000.0000000");
  wide.moveCaret(ControlKey::End, false);
  wide.paint(part);
  // The caret at the end stands inside the frame.
  bool caret = false;
  for (int x = 5 + kW - 6; x < 5 + kW - 1; ++x) caret = caret || at(x, 5 + 3) == rgbPixel(0, 0, 0);
  EXPECT_TRUE(caret);
}

}  // namespace
