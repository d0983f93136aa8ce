// Compositing arithmetic for skin images: integer-only, one pass over a block.
#include "controls/skin_math.h"

int fadedTransparency(int transparency, int minimumTransparency) {
  if (minimumTransparency == 255) return transparency;
  return minimumTransparency + (255 - minimumTransparency) * transparency / 255;
}

int blendWeight(int transparency) { return transparency > 0 ? transparency + 1 : 0; }

int tintChannel(int colour, int multiplier, int divisor) {
  const int tinted = colour * multiplier / divisor;
  return tinted > 255 ? 255 : tinted;
}

namespace {

struct Margins {
  int left, top, right, bottom;
};

constexpr Margins kMarginsOfStyle[] = {{0, 0, 0, 0}, {2, 2, 2, 2}, {1, 1, 3, 3}};

}  // namespace

bool tintReaches(int marginStyle, int column, int row, int width, int height) {
  if (marginStyle != kTintSparesRing && marginStyle != kTintSparesTightRing) return true;
  const Margins& m = kMarginsOfStyle[marginStyle];
  return column >= m.left && column <= width - m.right && row >= m.top && row <= height - m.bottom;
}

void compositeImageRow(uint32_t* dest, int columns, const uint32_t* source, int firstColumn,
                       int row, int width, int height, int minimumTransparency, uint32_t tint,
                       int marginStyle) {
  const int redMul = tint & 0xFF;
  const int greenMul = (tint >> 8) & 0xFF;
  const int blueMul = (tint >> 16) & 0xFF;
  const int divisor = (tint >> 24) & 0xFF;
  const bool tinting = tint != kNoTint && divisor != 0;
  for (int i = 0; i < columns; ++i) {
    const int column = firstColumn + i;
    const uint32_t pixel = source[column];
    const int u = blendWeight(fadedTransparency(pixel >> 24, minimumTransparency));
    int r = pixel & 0xFF;
    int g = (pixel >> 8) & 0xFF;
    int b = (pixel >> 16) & 0xFF;
    if (tinting && tintReaches(marginStyle, column, row, width, height)) {
      r = tintChannel(r, redMul, divisor);
      g = tintChannel(g, greenMul, divisor);
      b = tintChannel(b, blueMul, divisor);
    }
    const uint32_t d = dest[i];
    const int dr = (d >> 16) & 0xFF;
    const int dg = (d >> 8) & 0xFF;
    const int db = d & 0xFF;
    dest[i] = uint32_t(blendChannel(r, dr, u)) << 16 | uint32_t(blendChannel(g, dg, u)) << 8 |
              uint32_t(blendChannel(b, db, u));
  }
}

void compositePixels(uint32_t* dest, int width, int height, SkinImage image, int sourceX,
                     int sourceY, int imageRowLength, int minimumTransparency, uint32_t tint,
                     int marginStyle) {
  if (width <= 0 || height <= 0 || !dest || !image) return;
  if (imageRowLength == 0) imageRowLength = width;
  for (int row = 0; row < height; ++row)
    compositeImageRow(dest + row * width, width, image + (sourceY + row) * imageRowLength + sourceX,
                      0, row, width, height, minimumTransparency, tint, marginStyle);
}
