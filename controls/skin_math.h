// Pixel arithmetic behind the skinned controls: compositing semi-transparent skin images over a
// captured background, fading and tinting. Plain functions over pixel words, no window types.
#pragma once

#include <cstdint>

// A skin image is used in place from the module's resources: rows top to bottom, no padding,
// each pixel a little-endian word 0xTTBBGGRR where T = 0 is opaque and T = 255 fully
// transparent. Width and height are not stored; the control that draws it knows them.
using SkinImage = const uint32_t*;

// Tint word: low byte red multiplier, then green, then blue; the high byte divides all three.
constexpr uint32_t kDefaultTint = 0xEB78F8FF;
constexpr uint32_t kNoTint = 0;

// Minimum transparency figures the controls use.
constexpr int kOpaqueAsStored = 255;
constexpr int kFadedButton = 160;  // disabled push button or value box
constexpr int kFadedThumb = 192;   // disabled slider thumb

// Tint margin styles: which border ring of the image keeps its own colours.
enum TintMargin : int {
  kTintEverywhere = 0,
  kTintSparesRing = 1,       // spares columns 0, 1, w-1 and rows 0, 1, h-1
  kTintSparesTightRing = 2,  // spares column 0, columns w-2, w-1, row 0, rows h-2, h-1
};

// Transparency after fading: T itself at 255, else m + (255 - m) * T / 255.
int fadedTransparency(int transparency, int minimumTransparency);

// Blend weight 0..256 for a transparency 0..255 (256 keeps the destination exactly).
int blendWeight(int transparency);

// One channel of a tint: min(255, colour * multiplier / divisor).
int tintChannel(int colour, int multiplier, int divisor);

// True when a tint with this margin style recolours pixel (column, row) of a width x height image.
bool tintReaches(int marginStyle, int column, int row, int width, int height);

// One destination channel after compositing image channel s with weight u over d.
inline int blendChannel(int s, int d, int u) { return s + (((d - s) * u) >> 8); }

// Composites columns [firstColumn, firstColumn + columns) of row `row` of a width x height block
// over dest (the destination of column firstColumn); `source` is the block row's column 0. The
// tint's margins are counted in the block's columns and rows, so a block cut by a clip keeps
// them where the whole block has them.
void compositeImageRow(uint32_t* dest, int columns, const uint32_t* source, int firstColumn,
                       int row, int width, int height, int minimumTransparency, uint32_t tint,
                       int marginStyle);

// Composites the width x height block of an image whose top-left is (sourceX, sourceY) and whose
// rows are imageRowLength pixels long over dest, a top-down array of width x height words laid
// out as the 32-bit DIB pixels GDI hands back (0x00RRGGBB: blue in the low byte). The tint and
// its margins are counted in the block's own columns and rows.
void compositePixels(uint32_t* dest, int width, int height, SkinImage image, int sourceX,
                     int sourceY, int imageRowLength, int minimumTransparency, uint32_t tint,
                     int marginStyle);
