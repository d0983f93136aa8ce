// Comparing the editor's screenshots: the areas where it draws text (which Linux and Windows
// draw in their own fonts), and the pixels of two captures that differ outside some areas.
#pragma once

#include <string>
#include <vector>

#include "controls/canvas.h"

// The rectangles where the editor draws text (with a pixel of room for the shadow and the
// glyphs' soft edges): the boxes' values, the buttons' captions, the peak text.
std::vector<PixelRect> textAreas();

struct Difference {
  int count = 0;  // -1: the sizes differ
  int x = -1, y = -1;
  uint32_t a = 0, b = 0;
};

Difference compare(const PixelBitmap& a, const PixelBitmap& b,
                   const std::vector<PixelRect>& skipped);
std::string describe(const Difference& d);
