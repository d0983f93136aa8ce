// Every text the editor can show, measured in the font its control draws it with
// (GetTextExtentPoint32 on the control's own device context) against the control's text box:
// every step of every value box, every caption of every button in every state, and every pair
// of levels the peak text can show. Runs in the usual Wine prefix (the system's GUI font, Arial
// replaced by its metric twin) and in a prefix with no Arial at all (QZ_NO_ARIAL).
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "controls/push_button.h"
#include "controls/push_button_math.h"
#include "controls/skin.h"
#include "controls/value_edit_math.h"
#include "editor/binding_logic.h"
#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "editor/level_logic.h"
#include "params/parameters.h"
#include "tests/common/plugin_dll.h"
#include "tests/editor/text_boxes.h"
#include "tools/host/editor_host.h"

using namespace editor_ids;

namespace {

struct Measured {
  int width;
  int height;
};

// A control's DC with a font selected: the control font of the library's rule (created on the
// control's own DC, as its paint does) or a font the control was given.
class FontOf {
public:
  explicit FontOf(HWND control) : dc(GetDC(control)), control(control) {
    owned = CreateControlFont(dc);
    select(owned);
  }
  FontOf(HWND control, HFONT font) : dc(GetDC(control)), control(control) { select(font); }
  ~FontOf() {
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    ReleaseControlFont(owned);
  }
  int width(const std::string& text) const {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  HDC dc;
  int ascent = 0;
  char face[64] = {};

private:
  void select(HFONT font) {
    previous = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    ascent = metrics.tmAscent;
    GetTextFaceA(dc, sizeof face, face);
  }
  HWND control;
  HFONT owned = nullptr;
  HGDIOBJ previous = nullptr;
};

const LayoutRow* rowOf(int id) {
  for (const LayoutRow& row : kLayout)
    if (row.id == id) return &row;
  return nullptr;
}

class TextFit : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(pluginModule(), nullptr) << QZ_DLL_PATH;
    effect = newEffect();
    ASSERT_NE(effect, nullptr);
    std::string error;
    ASSERT_TRUE(openEditorSession(session, effect, EditorHostOptions(), error)) << error;
    pumpMessages(100);
  }
  void TearDown() override {
    closeEditorSession(session);
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  HWND control(int id) { return editorControl(session, id); }

  AEffect* effect = nullptr;
  EditorSession session;
};

}  // namespace

// Each value box with every text its parameter's steps give, in the control font.
TEST_F(TextFit, EveryValueOfEveryBoxFits) {
  std::vector<Misfit> misfits;
  std::string face;
  for (const LayoutRow& row : kLayout) {
    if (row.kind != ControlKind::ValueBox) continue;
    HWND box = control(row.id);
    ASSERT_NE(box, nullptr) << row.id;
    {
      FontOf measure(box);
      face = measure.face;
      const TextBox room = valueBoxText(row.width, row.height);
      EXPECT_LE(measure.ascent, room.height) << row.id << " in " << measure.face;
      const int32_t index = controlParameter(row.id);
      ASSERT_GE(index, 0) << row.id;
      std::string widest;
      int widestWidth = -1;
      char text[32];
      for (int32_t s = params::kTable[index].minStep; s <= params::kTable[index].maxStep; ++s) {
        ASSERT_TRUE(formatBoxText(row.id, s, text, sizeof text)) << row.id;
        const int w = measure.width(text);
        if (w > widestWidth) widestWidth = w, widest = text;
      }
      if (widestWidth > room.right - room.left)
        misfits.push_back({row.id, widest, widestWidth, room.right - room.left});
    }
  }
  std::printf("value boxes measured in the control font, %s\n", face.c_str());
  EXPECT_TRUE(misfits.empty()) << describeMisfits(misfits, face.c_str());
}

// Every caption a button can carry, whatever the state (latched, disabled or pressed change the
// look and the place, never the room).
TEST_F(TextFit, EveryButtonCaptionFits) {
  struct Captions {
    int id;
    std::vector<std::string> texts;
  };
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
  std::string face;
  for (const Captions& c : table) {
    const LayoutRow* row = rowOf(c.id);
    ASSERT_NE(row, nullptr);
    HWND button = control(c.id);
    ASSERT_NE(button, nullptr) << c.id;
    {
      FontOf measure(button);
      face = measure.face;
      const TextBox room = buttonCaption(row->width, row->height, row->style);
      EXPECT_LE(measure.ascent, room.height) << c.id << " in " << measure.face;
      for (const std::string& text : c.texts) {
        int w = measure.width(text);
        // A centred caption has the whole width; a left-aligned one starts at the left edge.
        if (w > room.right - room.left) misfits.push_back({c.id, text, w, room.right - room.left});
      }
    }
  }
  EXPECT_TRUE(misfits.empty()) << describeMisfits(misfits, face.c_str());
}

// The widest pair of levels the meters can report, "-Inf" and -99.9 up to the largest level
// above full scale an output sample can have, composed as the editor composes it and measured
// in the peak text's own font against its box.
TEST_F(TextFit, EveryPeakPairFitsWithABlankBetween) {
  HWND peak = control(kPeakText);
  ASSERT_NE(peak, nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(peak, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr) << "the peak text reports no font";
  FontOf measure(peak, font);
  const LayoutRow* row = rowOf(kPeakText);
  std::string widest;
  int widestWidth = -1;
  char value[16];
  const int32_t loudest = peakToLevel(std::numeric_limits<float>::infinity());
  std::vector<int32_t> levels = {kSilenceLevel};
  for (int32_t level = -999; level <= loudest; ++level) levels.push_back(level);
  for (int32_t level : levels) {
    formatPeakValue(level, value, sizeof value);
    const int w = measure.width(value);
    if (w > widestWidth) widestWidth = w, widest = value;
  }
  const int blanks = peakTextBlanks(widestWidth, widestWidth);
  char pair[64];
  composePeakText(widest.c_str(), blanks, widest.c_str(), pair, sizeof pair);
  const int pairWidth = measure.width(pair);
  std::printf("widest peak pair in %s: \"%s\", %d px in %d\n", measure.face, pair, pairWidth,
              row->width);
  EXPECT_LE(pairWidth, row->width)
      << "\"" << pair << "\" in " << measure.face << ": " << pairWidth << " px in " << row->width;
  EXPECT_GE(blanks, 1);
  EXPECT_LE(measure.ascent, row->height) << measure.face;
}
