// The portable editor on a control surface, natively: its first paint against the Windows
// editor's own screenshot outside the texts' boxes (a text painter that draws nothing), and the
// surface's routing of the pointer, the keys and the focus, its damage, and the editor's menus
// and text entry, driven by synthetic events.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "controls/push_button_control.h"
#include "controls/push_button_math.h"
#include "controls/slider_control.h"
#include "controls/value_edit_math.h"
#include "editor/editor_ids.h"
#include "editor/level_logic.h"
#include "params/parameters.h"
#include "tests/editor/surface_editor.h"
#include "tools/host/host_core.h"
#include "vst2/delay_effect.h"

using namespace editor_ids;

namespace {

// A PNG file as 0x00RRGGBB rows; empty when it cannot be read.
PixelBitmap readPng(const std::string& path) {
  PixelBitmap picture;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  std::vector<uint32_t> words(PNG_IMAGE_SIZE(image) / 4);
  if (!png_image_finish_read(&image, nullptr, words.data(), 0, nullptr)) return picture;
  picture.resize(int(image.width), int(image.height));
  for (size_t i = 0; i < words.size(); ++i) picture.pixels[i] = words[i] & 0xFFFFFF;
  return picture;
}

// Where the controls draw their texts (and the value boxes their shadows): left out of the
// comparison with Windows, whose fonts the blank painter does not draw.
std::vector<PixelRect> textBoxes() {
  std::vector<PixelRect> boxes;
  auto add = [&boxes](const LayoutRow& row, PixelRect r) {
    boxes.push_back({row.x + r.left, row.y + r.top, row.x + r.right + 1, row.y + r.bottom + 1});
  };
  for (const LayoutRow& row : kLayout) {
    switch (row.kind) {
      case ControlKind::ValueBox: add(row, valueBoxTextRect(row.width, row.height)); break;
      case ControlKind::PushButton:
        add(row, pushButtonCaptionRect(pushButtonContentRect(row.width, row.height, false),
                                       row.style != 0));
        break;
      case ControlKind::StaticText: add(row, {0, 0, row.width, row.height}); break;
      default: break;
    }
  }
  return boxes;
}

bool inside(const std::vector<PixelRect>& boxes, int x, int y) {
  for (const PixelRect& r : boxes)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

std::string firstDifference(const Canvas& canvas, const PixelBitmap& expected,
                            const std::vector<PixelRect>& skipped) {
  if (canvas.width != expected.width || canvas.height != expected.height)
    return "the pictures differ in size";
  size_t count = 0;
  std::string first;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const uint32_t got = canvas.row(y)[x] & 0xFFFFFF;
      const uint32_t want = expected.pixels[size_t(y) * expected.width + x];
      if (got == want || inside(skipped, x, y)) continue;
      if (count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "at (%d, %d): %06X, Windows %06X", x, y, unsigned(got),
                      unsigned(want));
        first = text;
      }
    }
  return count ? std::to_string(count) + " pixels differ, the first " + first : "";
}

// A copy of the surface's pixels.
std::vector<uint32_t> shown(const ControlSurface& surface) {
  std::vector<uint32_t> all;
  const Canvas& c = surface.canvas();
  for (int y = 0; y < c.height; ++y) all.insert(all.end(), c.row(y), c.row(y) + c.width);
  return all;
}

class Surface : public ::testing::Test {
protected:
  void SetUp() override {
    hostState() = HostState();
    editor.open();
    editor.tick();
    editor.paint();
  }
  int32_t step(int32_t index) { return effect.getParameterStep(index); }
  // A host's change, shown at the next idle.
  void hostSets(int32_t index, int32_t to) {
    effect.setParameter(index, params::stepToValue(index, to));
    editor.core.postUpdate();
  }
  PushButtonControl* button(int id) { return dynamic_cast<PushButtonControl*>(editor.control(id)); }

  DelayEffect effect{hostCallback};
  BlankTextPainter text;
  SurfaceEditor editor{effect, text};
};

}  // namespace

TEST_F(Surface, FirstPaintIsTheWindowsEditorOutsideTheTexts) {
  const PixelBitmap windows = readPng(QZ_WINDOWS_EDITOR_PICTURE);
  ASSERT_FALSE(windows.empty()) << QZ_WINDOWS_EDITOR_PICTURE;
  EXPECT_EQ(firstDifference(editor.surface.canvas(), windows, textBoxes()), "");
}

// A drag holds the pointer (its moves reach the slider outside it too), hides it and puts it
// back, and frames one gesture; a press on a disabled control reaches no control.
TEST_F(Surface, PointerDragsHoldTheControlAndDisabledControlsTakeNoPress) {
  const int32_t before = step(params::kFeedbkL);
  const PixelPoint at = editor.centreOf(kFeedbkSliderL);
  editor.surface.pointerDown(at, false);
  EXPECT_TRUE(editor.grabbed);
  EXPECT_TRUE(editor.pointerHidden);
  EXPECT_EQ(editor.surface.focused(), editor.control(kFeedbkSliderL));
  editor.surface.pointerMove({at.x + 5, at.y + 60});  // far below the slider
  editor.surface.pointerMove({at.x + 12, at.y + 60});
  editor.surface.pointerUp({at.x + 12, at.y + 60});
  EXPECT_EQ(step(params::kFeedbkL), before + 12);
  EXPECT_FALSE(editor.grabbed);
  EXPECT_FALSE(editor.pointerHidden);
  ASSERT_FALSE(editor.warps.empty());  // back onto the thumb
  EXPECT_EQ(editor.events.front().event, ControlEvent::SliderDragBegan);
  EXPECT_EQ(editor.events.back().event, ControlEvent::SliderDragEnded);

  // With the host tempo on (the default) the delays are disabled: a drag there changes nothing
  // and leaves the focus where it was.
  ASSERT_FALSE(editor.control(kDelaySliderL)->enabled());
  editor.events.clear();
  editor.drag(kDelaySliderL, 30, 0, 3);
  EXPECT_TRUE(editor.events.empty());
  EXPECT_EQ(step(params::kDelayL), 5000);
  EXPECT_EQ(editor.surface.focused(), editor.control(kFeedbkSliderL));
}

TEST_F(Surface, KeysGoToTheFocusAndTabWalksTheEnabledControlsInOrder) {
  editor.surface.focus(editor.control(kFeedbkSliderL));
  editor.surface.keyDown(ControlKey::Right);
  EXPECT_EQ(step(params::kFeedbkL), 41);
  // From the feedback slider on: the right side's feedback box is next in the table.
  editor.surface.keyDown(ControlKey::Tab);
  EXPECT_EQ(editor.surface.focused(), editor.control(kFeedbkBoxR));
  editor.surface.keyDown(ControlKey::Tab, true);
  EXPECT_EQ(editor.surface.focused(), editor.control(kFeedbkSliderL));
  // Backwards from the first control wraps round, past the disabled delay controls and the
  // meters, lamps and texts that take no focus.
  editor.surface.focus(editor.control(kBypassButton));
  editor.surface.keyDown(ControlKey::Tab, true);
  EXPECT_EQ(editor.surface.focused(), editor.control(kHighQBox));
  editor.surface.focus(editor.control(kResetButton));
  editor.surface.keyDown(ControlKey::Tab);
  editor.surface.keyDown(ControlKey::Tab);
  editor.surface.keyDown(ControlKey::Tab);
  EXPECT_EQ(editor.surface.focused(), editor.control(kFactorBoxL));
  // A value box that loses the focus asks for its value again (step 0).
  editor.events.clear();
  editor.surface.focus(editor.control(kMixSliderL));
  ASSERT_FALSE(editor.events.empty());
  EXPECT_EQ(editor.events.front().id, kFactorBoxL);
  EXPECT_EQ(editor.events.front().event, ControlEvent::ValueStepped);
  EXPECT_EQ(editor.events.front().value, 0);
}

// The wheel goes to the control under the pointer; a double click on a slider gives its default.
TEST_F(Surface, WheelAndDoubleClick) {
  editor.surface.wheel(editor.centreOf(kMixSliderR), 120, 5000);
  EXPECT_EQ(step(params::kMixR), 31);
  editor.surface.wheel(editor.centreOf(kMixBoxR), -120, 9000);
  EXPECT_EQ(step(params::kMixR), 30);
  editor.drag(kXfeedSliderL, 20, 0, 4);
  ASSERT_NE(step(params::kXfeedL), 10);
  editor.doubleClick(kXfeedSliderL);
  EXPECT_EQ(step(params::kXfeedL), 40);
}

// A double click opens the entry on the box's text, in the box; Return's text is the value.
TEST_F(Surface, TypedValuesGoThroughTheTextEntry) {
  editor.doubleClick(kTempoBox);
  ASSERT_NE(editor.entryBox, nullptr);
  EXPECT_EQ(editor.entryShown, "120.0");
  const LayoutRow* row = layoutRow(kTempoBox);
  const PixelRect inBox = valueBoxEditorRect(row->width, row->height);
  EXPECT_EQ(editor.entryPlace.left, row->x + inBox.left);
  EXPECT_EQ(editor.entryPlace.bottom, row->y + inBox.bottom);
  editor.entryBox->commitTypedText("140.5");
  EXPECT_EQ(step(params::kTempo), 1405);
  editor.paint();
  EXPECT_STREQ(dynamic_cast<ValueBoxControl*>(editor.control(kTempoBox))->text(), "140.5");
}

// The factor menu opens at the box, with the current factor's radio mark, and holds its arrow
// pressed until it closes; the choice sets the factor.
TEST_F(Surface, MenusOpenAtTheirControlAndReleaseItWhenTheyClose) {
  editor.surface.pointerDown(editor.centreOf(kFactorArrowL), false);
  ASSERT_EQ(editor.menus.size(), 1u);
  const SurfaceEditor::Menu& menu = editor.menus.back();
  const LayoutRow* box = layoutRow(kFactorBoxL);
  EXPECT_EQ(menu.at.x, box->x + 1);
  EXPECT_EQ(menu.at.y, box->y + box->height - 1);
  ASSERT_EQ(menu.model.entries.size(), size_t(params::kNumTempoFactors));
  for (int32_t row = 0; row < params::kNumTempoFactors; ++row)
    EXPECT_EQ(menu.model.entries[row].checked, row == step(params::kFactorL)) << row;
  editor.paint();
  const std::vector<uint32_t> pressed = shown(editor.surface);
  editor.choose(ID_FACTOR_FIRST + 15);
  EXPECT_EQ(step(params::kFactorL), 15);
  editor.surface.pointerUp(editor.centreOf(kFactorArrowL));  // the press the menu took
  editor.paint();
  EXPECT_NE(shown(editor.surface), pressed) << "the arrow is drawn up again";
  EXPECT_FALSE(editor.grabbed);
}

// A host change repaints only the controls bound to the parameter; an idle with nothing pending
// paints nothing.
TEST_F(Surface, AHostChangeDamagesOnlyItsOwnControls) {
  hostSets(params::kFeedbkR, 70);
  editor.core.idle();
  const PixelRect both = unionRects(editor.surface.placeOf(kFeedbkBoxR),
                                    editor.surface.placeOf(kFeedbkSliderR));
  const std::vector<PixelRect> painted = editor.paint();
  PixelRect all = {0, 0, 0, 0};
  for (const PixelRect& r : painted) all = unionRects(all, r);
  EXPECT_EQ(std::vector<int>({all.left, all.top, all.right, all.bottom}),
            std::vector<int>({both.left, both.top, both.right, both.bottom}));
  editor.core.idle();
  EXPECT_TRUE(editor.paint().empty());
}

// Long random sequences of host changes, user actions and meter ticks: after each, what the
// surface shows equals a whole fresh paint of the same state.
TEST_F(Surface, WhatIsShownEqualsAWholePaintAfterRandomSequences) {
  const int sliders[] = {kFeedbkSliderL, kFeedbkSliderR, kXfeedSliderL,  kXfeedSliderR,
                         kMixSliderL,    kMixSliderR,    kLowFreqSlider, kHighFreqSlider,
                         kDelaySliderL,  kDelaySliderR};
  const int boxes[] = {kFeedbkBoxL, kMixBoxR, kLowQBox, kOutputBox, kTempoBox, kFactorBoxR};
  const int buttons[] = {kLinkButton, kMuteButton,  kTempoModeButton, kBypassButton,
                         kUndoButton, kSetupButton, kResetButton};
  const ControlKey keys[] = {ControlKey::Left,     ControlKey::Right, ControlKey::PageUp,
                             ControlKey::PageDown, ControlKey::Home,  ControlKey::End,
                             ControlKey::Tab};
  std::mt19937 random(20270102);
  auto pick = [&random](int n) { return int(random() % unsigned(n)); };
  for (int step = 0; step < 300; ++step) {
    switch (pick(6)) {
      case 0:
        hostSets(pick(params::kNumParams), params::kTable[0].minStep);
        for (int i = 0; i < 3; ++i) {
          const int32_t index = pick(params::kNumParams);
          const params::ParamInfo& p = params::kTable[index];
          hostSets(index, p.minStep + pick(p.maxStep - p.minStep + 1));
        }
        break;
      case 1: editor.drag(sliders[pick(10)], pick(41) - 20, pick(9) - 4, 3); break;
      case 2:
        editor.surface.focus(editor.control(pick(2) ? sliders[pick(10)] : boxes[pick(6)]));
        editor.surface.keyDown(keys[pick(7)]);
        break;
      case 3: editor.click(buttons[pick(7)]); break;
      case 4: editor.drag(boxes[pick(6)], pick(21) - 10, pick(21) - 10, 4); break;
      default: editor.tick(); break;
    }
    editor.core.idle();
    editor.clock += 500;
    editor.paint();
    const std::vector<uint32_t> incremental = shown(editor.surface);
    editor.surface.invalidate({0, 0, kEditorWidth, kEditorHeight});
    editor.paint();
    ASSERT_EQ(incremental, shown(editor.surface)) << "after step " << step;
  }
}
