// The canvas primitives: each clips to the canvas and works on the pixel words in place.
#include "controls/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

PixelRect intersectRects(PixelRect a, PixelRect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool rectIsEmpty(PixelRect r) { return r.width() <= 0 || r.height() <= 0; }

PixelRect unionRects(PixelRect a, PixelRect b) {
  if (rectIsEmpty(a)) return b;
  if (rectIsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

Canvas Canvas::part(PixelRect r) const {
  const PixelRect clipped = intersectRects(r, bounds());
  Canvas p = *this;
  if (rectIsEmpty(clipped)) {
    p.width = p.height = 0;
    return p;
  }
  p.pixels = row(clipped.top) + clipped.left;
  p.width = clipped.width();
  p.height = clipped.height();
  p.surfaceX += clipped.left;
  p.surfaceY += clipped.top;
  return p;
}

void PixelBitmap::resize(int w, int h) {
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  pixels.assign(size_t(width) * size_t(height), 0);
}

Canvas PixelBitmap::canvas() {
  Canvas c;
  c.pixels = pixels.data();
  c.width = width;
  c.height = height;
  c.stride = width;
  return c;
}

void fillRect(Canvas& canvas, PixelRect r, uint32_t colour) {
  const PixelRect c = intersectRects(r, canvas.bounds());
  if (rectIsEmpty(c)) return;
  for (int y = c.top; y < c.bottom; ++y) std::fill_n(canvas.row(y) + c.left, c.width(), colour);
}

namespace {

void putPixel(Canvas& canvas, int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < canvas.width && y < canvas.height) canvas.row(y)[x] = colour;
}

}  // namespace

void drawLine(Canvas& canvas, PixelLine line, uint32_t colour) {
  if (line.y1 == line.y2) {
    // From x1 towards x2, x2 excluded, whichever way it runs.
    const int from = line.x1 <= line.x2 ? line.x1 : line.x2 + 1;
    const int to = line.x1 <= line.x2 ? line.x2 : line.x1 + 1;
    fillRect(canvas, {from, line.y1, to, line.y1 + 1}, colour);
    return;
  }
  if (line.x1 == line.x2) {
    const int from = line.y1 <= line.y2 ? line.y1 : line.y2 + 1;
    const int to = line.y1 <= line.y2 ? line.y2 : line.y1 + 1;
    fillRect(canvas, {line.x1, from, line.x1 + 1, to}, colour);
    return;
  }
  const int dx = std::abs(line.x2 - line.x1), sx = line.x1 < line.x2 ? 1 : -1;
  const int dy = -std::abs(line.y2 - line.y1), sy = line.y1 < line.y2 ? 1 : -1;
  int error = dx + dy, x = line.x1, y = line.y1;
  while (x != line.x2 || y != line.y2) {
    putPixel(canvas, x, y, colour);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

namespace {

void drawFrame(Canvas& canvas, PixelRect r, uint32_t topLeft, uint32_t bottomRight) {
  drawLine(canvas, {r.left, r.top, r.right, r.top}, topLeft);
  drawLine(canvas, {r.left, r.top, r.left, r.bottom}, topLeft);
  drawLine(canvas, {r.left, r.bottom - 1, r.right, r.bottom - 1}, bottomRight);
  drawLine(canvas, {r.right - 1, r.top, r.right - 1, r.bottom}, bottomRight);
}

}  // namespace

void drawButtonFocusFrame(Canvas& canvas, PixelRect r) {
  drawFrame(canvas, r, rgbPixel(144, 144, 144), rgbPixel(144, 144, 144));
}

void drawValueFocusFrame(Canvas& canvas, PixelRect r) {
  drawFrame(canvas, r, rgbPixel(225, 0, 0), rgbPixel(200, 0, 0));
}

void compositeImage(Canvas& canvas, int x, int y, int width, int height, SkinImage image,
                    int minimumTransparency, uint32_t tint, int tintMarginStyle) {
  if (width <= 0 || height <= 0 || !image) return;
  const PixelRect c = intersectRects({x, y, x + width, y + height}, canvas.bounds());
  if (rectIsEmpty(c)) return;
  for (int row = c.top - y; row < c.bottom - y; ++row)
    compositeImageRow(canvas.row(y + row) + c.left, c.width(), image + size_t(row) * width,
                      c.left - x, row, width, height, minimumTransparency, tint, tintMarginStyle);
}

void compositeImageRect(Canvas& canvas, int x, int y, int width, int height, int sourceX,
                        int sourceY, SkinImage image, int minimumTransparency, int imageRowLength) {
  if (width <= 0 || height <= 0 || !image) return;
  if (imageRowLength == 0) imageRowLength = width;
  const PixelRect c = intersectRects({x, y, x + width, y + height}, canvas.bounds());
  if (rectIsEmpty(c)) return;
  for (int row = c.top - y; row < c.bottom - y; ++row)
    compositeImageRow(canvas.row(y + row) + c.left, c.width(),
                      image + size_t(sourceY + row) * imageRowLength + sourceX, c.left - x, row,
                      width, height, minimumTransparency, kNoTint, kTintEverywhere);
}

namespace {

// The block of `source` that lands inside the canvas at (x, y): the destination rectangle,
// and the source's top-left for it. False when nothing lands.
bool placeCopy(const Canvas& canvas, int x, int y, const PixelImage& image, PixelRect source,
               PixelRect& target, PixelPoint& from) {
  if (image.empty()) return false;
  source = intersectRects(source, {0, 0, image.width, image.height});
  if (rectIsEmpty(source)) return false;
  target = intersectRects({x, y, x + source.width(), y + source.height()}, canvas.bounds());
  if (rectIsEmpty(target)) return false;
  from = {source.left + target.left - x, source.top + target.top - y};
  return true;
}

}  // namespace

void copyImage(Canvas& canvas, int x, int y, const PixelImage& image, PixelRect source) {
  PixelRect target;
  PixelPoint from;
  if (!placeCopy(canvas, x, y, image, source, target, from)) return;
  for (int row = 0; row < target.height(); ++row)
    std::memcpy(canvas.row(target.top + row) + target.left,
                image.pixels + ptrdiff_t(from.y + row) * image.stride + from.x,
                size_t(target.width()) * sizeof(uint32_t));
}

void copyColourKeyed(Canvas& canvas, int x, int y, const PixelImage& image, PixelRect source,
                     uint32_t keyColour) {
  PixelRect target;
  PixelPoint from;
  if (!placeCopy(canvas, x, y, image, source, target, from)) return;
  for (int row = 0; row < target.height(); ++row) {
    uint32_t* out = canvas.row(target.top + row) + target.left;
    const uint32_t* in = image.pixels + ptrdiff_t(from.y + row) * image.stride + from.x;
    for (int column = 0; column < target.width(); ++column)
      if ((in[column] & 0xFFFFFF) != (keyColour & 0xFFFFFF)) out[column] = in[column];
  }
}
