/*
 * Finds where the editor's window holds text and counts the pixels in which two bitmaps differ
 * outside given rectangles. The rectangles of textAreas come from the layout table, in window
 * coordinates, so they fit compare's skipped list for a capture of the whole window. The result
 * keeps the first difference for describe to print.
 */
#include "shot_compare.h"

#include <algorithm>
#include <cstdio>

#include "controls/push_button_math.h"
#include "controls/value_edit_math.h"
#include "editor/editor_ids.h"
#include "editor/layout_logic.h"

using namespace editor_ids;

namespace {

// Right and bottom are exclusive: a rectangle from 2 to 5 covers the columns 2, 3 and 4.
bool inAny(const std::vector<PixelRect>& areas, int x, int y) {
  for (const PixelRect& r : areas)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

}  // namespace

std::vector<PixelRect> textAreas() {
  std::vector<PixelRect> areas;
  for (const LayoutRow& row : kLayout) {
    PixelRect r = {0, 0, 0, 0};
    if (row.kind == ::ControlKind::ValueBox) {
      r = valueBoxTextRect(row.width, row.height);
    } else if (row.kind == ::ControlKind::PushButton) {
      const bool beside = row.style != 0;
      const PixelRect up = pushButtonCaptionRect(
          pushButtonContentRect(row.width, row.height, false), beside);
      const PixelRect down = pushButtonCaptionRect(
          pushButtonContentRect(row.width, row.height, true), beside);
      // A pressed button's content may sit elsewhere than a raised one's, so the area is the union
      // that covers both states.
      r = {std::min(up.left, down.left), std::min(up.top, down.top), std::max(up.right, down.right),
           std::max(up.bottom, down.bottom)};
      if (row.id == kTempoModeButton || row.id == kSetupArrow || row.id == kPresetsButton ||
          row.id == kFactorArrowL || row.id == kFactorArrowR)
        r.right = std::min(r.right, row.width - 11);  // the glyph or the arrow stays compared
    } else if (row.kind == ::ControlKind::StaticText) {
      r = {0, 0, row.width, row.height};
    } else {
      continue;
    }
    areas.push_back(
        {row.x + r.left - 1, row.y + r.top - 1, row.x + r.right + 1, row.y + r.bottom + 1});
  }
  return areas;
}

Difference compare(const PixelBitmap& a, const PixelBitmap& b,
                   const std::vector<PixelRect>& skipped) {
  Difference d;
  // Both bitmaps are indexed with the same x and y, which needs equal sizes.
  if (a.width != b.width || a.height != b.height) {
    d.count = -1;
    return d;
  }
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint32_t p = a.pixels[size_t(y) * a.width + x], q = b.pixels[size_t(y) * b.width + x];
      if (p == q || inAny(skipped, x, y)) continue;
      // The scan goes row by row, so the first difference is the topmost, then leftmost. The
      // assignment replaces the whole struct and sets count to 1 again; later differences just
      // raise it.
      if (d.count++ == 0) d = {1, x, y, p, q};
    }
  return d;
}

std::string describe(const Difference& d) {
  char text[160];
  std::snprintf(text, sizeof text, "%d pixels differ, the first at (%d, %d): %06X against %06X",
                d.count, d.x, d.y, d.a, d.b);
  return text;
}
