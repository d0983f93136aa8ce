// Every text the editor can show, measured in the Linux editor's fonts (fontconfig and FreeType,
// as the editor draws them) against the control's text box: every step of every value box,
// every caption of every button in every state, and every pair of levels the peak text can show.
// The same table as the Windows editor's test; and a drawn text stays inside its clip.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "controls/linux/freetype_text.h"
#include "editor/binding_logic.h"
#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "editor/level_logic.h"
#include "params/parameters.h"
#include "tests/editor/text_boxes.h"

using namespace editor_ids;

namespace {

const LayoutRow* rowOf(int id) { return layoutRow(id); }

// GoogleTest builds a new fixture object for each test, so the tests share no font state.
class TextFitLinux : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no width is measured in a font that
  // is not ready.
  void SetUp() override {
    ASSERT_TRUE(text.ready(FontRole::Control));
    ASSERT_TRUE(text.ready(FontRole::PeakText));
  }
  FreeTypeText text;
};

}  // namespace

TEST_F(TextFitLinux, EveryValueOfEveryBoxFits) {
  std::vector<Misfit> misfits;
  for (const LayoutRow& row : kLayout) {
    if (row.kind != ControlKind::ValueBox) continue;
    const TextBox room = valueBoxText(row.width, row.height);
    // Only the ascent is held against the box's height; the descent is not compared.
    EXPECT_LE(text.metrics(FontRole::Control).ascent, room.height) << row.id;
    const int32_t index = controlParameter(row.id);
    // Fatal, because the index subscripts kTable next and a negative one would read before its
    // start.
    ASSERT_GE(index, 0) << row.id;
    std::string widest;
    // Starting at -1 lets even an empty text of width 0 become the widest; of equal widths the
    // first is kept.
    int widestWidth = -1;
    char value[32];
    for (int32_t s = params::kTable[index].minStep; s <= params::kTable[index].maxStep; ++s) {
      ASSERT_TRUE(formatBoxText(row.id, s, value, sizeof value)) << row.id;
      const int w = text.width(FontRole::Control, value);
      if (w > widestWidth) widestWidth = w, widest = value;
    }
    // Misfits are gathered, not asserted, so one run names each box that is too narrow, with its
    // widest text only.
    if (widestWidth > room.right - room.left)
      misfits.push_back({row.id, widest, widestWidth, room.right - room.left});
  }
  std::printf("value boxes measured in the control font, %s\n",
              text.family(FontRole::Control).c_str());
  EXPECT_TRUE(misfits.empty()) << describeMisfits(misfits, text.family(FontRole::Control));
}

TEST_F(TextFitLinux, EveryButtonCaptionFits) {
  struct Captions {
    int id;
    std::vector<std::string> texts;
  };
  // Apart from the tempo captions, the texts are written out by hand: a caption added to the
  // editor is measured only once it is listed here too.
  const Captions table[] = {
      {kBypassButton, {"Bypass"}},
      {kUndoButton, {"Undo"}},
      {kSetupButton, {"Setup A", "Setup B"}},
      {kResetButton, {"Reset"}},
      {kPresetsButton, {"Presets"}},
      {kHelpButton, {"Help"}},
      {kLinkButton, {"Link"}},
      {kMuteButton, {"Mute", "Mix", "Delay"}},
      {kTempoModeButton, {tempoModeCaption(0), tempoModeCaption(1), tempoModeCaption(2)}},
  };
  std::vector<Misfit> misfits;
  for (const Captions& c : table) {
    const LayoutRow* row = rowOf(c.id);
    ASSERT_NE(row, nullptr);
    // The style matters: a menu arrow or a cycle glyph takes room from the caption.
    const TextBox room = buttonCaption(row->width, row->height, row->style);
    EXPECT_LE(text.metrics(FontRole::Control).ascent, room.height) << c.id;
    for (const std::string& caption : c.texts) {
      const int w = text.width(FontRole::Control, caption.c_str());
      if (w > room.right - room.left) misfits.push_back({c.id, caption, w, room.right - room.left});
    }
  }
  EXPECT_TRUE(misfits.empty()) << describeMisfits(misfits, text.family(FontRole::Control));
}

// Instead of trying each pair, finds the widest single level and pairs it with itself, then
// measures the composed text whole.
TEST_F(TextFitLinux, EveryPeakPairFitsWithABlankBetween) {
  const LayoutRow* row = rowOf(kPeakText);
  ASSERT_NE(row, nullptr);
  std::string widest;
  int widestWidth = -1;
  char value[16];
  const int32_t loudest = peakToLevel(std::numeric_limits<float>::infinity());
  // Silence goes in by itself; the others count in tenths, so -999 is -99.9.
  std::vector<int32_t> levels = {kSilenceLevel};
  for (int32_t level = -999; level <= loudest; ++level) levels.push_back(level);
  for (int32_t level : levels) {
    formatPeakValue(level, value, sizeof value);
    const int w = text.width(FontRole::PeakText, value);
    if (w > widestWidth) widestWidth = w, widest = value;
  }
  const int blanks = peakTextBlanks(widestWidth, widestWidth);
  char pair[64];
  composePeakText(widest.c_str(), blanks, widest.c_str(), pair, sizeof pair);
  const int pairWidth = text.width(FontRole::PeakText, pair);
  std::printf("widest peak pair in %s: \"%s\", %d px in %d\n",
              text.family(FontRole::PeakText).c_str(), pair, pairWidth, row->width);
  EXPECT_LE(pairWidth, row->width) << "\"" << pair << "\"";
  // A pair could fit its box with no blank left between the values, so the count is checked apart
  // from the width.
  EXPECT_GE(blanks, 1);
  EXPECT_LE(text.metrics(FontRole::PeakText).ascent, row->height);
}

// A text drawn over a white block darkens pixels inside its clip only, and a cut text ends in
// an ellipsis that fits.
TEST_F(TextFitLinux, DrawnTextStaysInsideItsClip) {
  constexpr int kW = 40, kH = 20;
  std::vector<uint32_t> pixels(kW * kH, 0x00FFFFFF);
  Canvas target;
  target.pixels = pixels.data();
  target.width = kW;
  target.height = kH;
  target.stride = kW;
  // Right and bottom are exclusive: columns 5 to 29, rows 3 to 14. The text starts at (2, 2), left
  // of and above the clip, and passes its right edge once ten digits take more than 28 px.
  const PixelRect clip{5, 3, 30, 15};
  text.draw(target, FontRole::Control, 2, 2, "8888888888", 0x00000000, clip);
  int inked = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      // Compared with exact white, so even a faint antialiased edge outside the clip fails.
      if (pixels[y * kW + x] != 0x00FFFFFF) {
        EXPECT_TRUE(inside) << x << "," << y;
        ++inked;
      }
    }
  // Without this, a draw that paints nothing would pass the clip check.
  EXPECT_GT(inked, 20);
  const std::string cut = text.fitted(FontRole::Control, "A much longer preset name", 60);
  // The ellipsis is three full stops, not the single Unicode character.
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(text.width(FontRole::Control, cut.c_str()), 60);
  // A text that already fits comes back unchanged.
  EXPECT_EQ(text.fitted(FontRole::Control, "Short", 60), "Short");
}
