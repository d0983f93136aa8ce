/*
 * Checks the editor's control table without opening a window: its ids and bounds, the image sizes,
 * the slider ranges and the link from controls to parameters. Most checks walk kLayout row by row
 * and print the failing row's id. The range test starts from its own list of ids instead, going
 * through layoutRow to the row and controlParameter to the parameter table. The tests share only
 * constant tables, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "editor/binding_logic.h"
#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "params/parameters.h"

namespace {

struct ImageSize {
  int id, width, height;
};
// The artwork's sizes; every control is drawn at the size of its image.
const ImageSize kImageSizes[] = {
    {118, 40, 21}, {120, 76, 21}, {121, 15, 21},  {122, 61, 21},  {123, 61, 21},
    {124, 76, 21}, {125, 15, 21}, {128, 12, 120}, {129, 12, 120}, {130, 40, 21},
    {134, 40, 21}, {135, 50, 21}, {137, 50, 21},  {138, 44, 21},
};

// Gives null for an id without an entry, which the caller asserts against, so a new face or button
// image needs its size in kImageSizes too.
const ImageSize* imageSize(int id) {
  for (const ImageSize& s : kImageSizes)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace

TEST(Layout, FortyFiveControlsWithUniqueIdsInsideTheWindow) {
  std::set<int> ids;
  for (const LayoutRow& row : kLayout) {
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_GE(row.x, 0) << row.id;
    EXPECT_GE(row.y, 0) << row.id;
    // The far edge is exclusive: a control may end exactly at the skin's width or height.
    EXPECT_LE(row.x + row.width, kSkinWidth) << row.id;
    EXPECT_LE(row.y + row.height, kSkinHeight) << row.id;
  }
  // As the ids are unique, the set's size is the row count, which makes 44 below the last index.
  EXPECT_EQ(ids.size(), 45u);
  // The lamps, meters and peak text come last, in that order.
  EXPECT_EQ(kLayout[40].id, editor_ids::kClipLampL);
  EXPECT_EQ(kLayout[44].id, editor_ids::kPeakText);
}

TEST(Layout, FacesAndButtonImagesFitTheirControls) {
  for (const LayoutRow& row : kLayout) {
    if (row.kind == ControlKind::Slider) {
      EXPECT_EQ(row.image, 119) << row.id;
      EXPECT_EQ(row.height, 20) << row.id;
      // Image 119 has no entry in kImageSizes, so a slider must leave before the lookup.
      continue;
    }
    for (int id : {row.image, row.pressedImage}) {
      // Zero means no image; a value box, for one, has a face but no pressed image.
      if (id == 0) continue;
      const ImageSize* size = imageSize(id);
      ASSERT_NE(size, nullptr) << row.id;
      EXPECT_EQ(size->width, row.width) << row.id << " image " << id;
      EXPECT_EQ(size->height, row.height) << row.id << " image " << id;
    }
    bool needsImages = row.kind == ControlKind::PushButton || row.kind == ControlKind::ValueBox ||
                       row.kind == ControlKind::Meter;
    EXPECT_EQ(row.image != 0, needsImages) << row.id;
    EXPECT_EQ(row.pressedImage != 0,
              row.kind == ControlKind::PushButton || row.kind == ControlKind::Meter)
        << row.id;
  }
}

TEST(Layout, SliderRangesAreTheParameterRanges) {
  struct Expected {
    int id;
    int32_t minimum, maximum;
  };
  const Expected expected[] = {
      {editor_ids::kDelaySliderL, 1, 40000}, {editor_ids::kDelaySliderR, 1, 40000},
      {editor_ids::kFeedbkSliderL, 0, 100},  {editor_ids::kFeedbkSliderR, 0, 100},
      {editor_ids::kXfeedSliderL, 0, 100},   {editor_ids::kXfeedSliderR, 0, 100},
      {editor_ids::kMixSliderL, 0, 100},     {editor_ids::kMixSliderR, 0, 100},
      {editor_ids::kLowFreqSlider, 0, 301},  {editor_ids::kHighFreqSlider, 1, 301},
  };
  for (const Expected& e : expected) {
    const LayoutRow* row = layoutRow(e.id);
    ASSERT_NE(row, nullptr) << e.id;
    int32_t index = controlParameter(e.id);
    // Ends the test before a negative index could reach kTable.
    ASSERT_GE(index, 0) << e.id;
    const SliderRange r = sliderRange(*row);
    EXPECT_EQ(r.minimum, e.minimum) << e.id;
    EXPECT_EQ(r.maximum, e.maximum) << e.id;
    EXPECT_EQ(r.minimum, params::kTable[index].minStep) << e.id;
    EXPECT_EQ(r.maximum, params::kTable[index].maxStep) << e.id;
  }
  // The list above covers only the ids it names; this count ties the table's slider rows to
  // kSliderRanges.
  int sliders = 0;
  for (const LayoutRow& row : kLayout) sliders += row.kind == ControlKind::Slider;
  EXPECT_EQ(sliders, kSliderRanges);
}

TEST(Layout, EveryValueControlHasItsParameter) {
  // Right ids are left + 20, and a box's slider is the box + 1, on the same parameter.
  for (const LayoutRow& row : kLayout) {
    if (row.kind == ControlKind::Slider) {
      EXPECT_EQ(controlParameter(row.id), controlParameter(row.id - 1)) << row.id;
      // Needed besides the equality, which two controls without a parameter would also pass with
      // -1.
      EXPECT_GE(controlParameter(row.id), 0) << row.id;
    }
    if (row.kind == ControlKind::ValueBox) {
      EXPECT_GE(controlParameter(row.id), 0) << row.id;
    }
  }
  for (int left = 10000; left <= 10009; ++left) {
    int32_t l = controlParameter(left), r = controlParameter(left + 20);
    // An id without a parameter must lack one on both sides; otherwise 10000 pairs with 10020, and
    // parameter 0 with 5.
    EXPECT_EQ(l < 0, r < 0) << left;
    if (l >= 0) {
      EXPECT_EQ(r, l + 5) << left;
    }
  }
  EXPECT_EQ(controlParameter(editor_ids::kFactorArrowL), -1);
  EXPECT_EQ(controlParameter(editor_ids::kBypassButton), -1);
  EXPECT_EQ(controlParameter(editor_ids::kMuteButton), params::kMuteInpt);
}
