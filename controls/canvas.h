// The pixels the controls paint into, and the drawing primitives they paint with: fills, the
// one-pixel lines GDI draws, the two focus frames, compositing of skin images, copies of images
// and colour-keyed copies. Pixels are 32-bit words 0x00RRGGBB (blue in the low byte, the top
// byte unused), rows top to bottom: the layout of a 32-bit top-down DIB section, of an X11
// ZPixmap of depth 24 and of a cairo RGB24 surface, so every system can put a canvas on the
// screen as it is. Plain functions over numbers; every primitive clips to the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "controls/control_geometry.h"
#include "controls/skin_math.h"

constexpr uint32_t rgbPixel(int red, int green, int blue) {
  return uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
}

// Pixels the canvas does not own.
struct Canvas {
  uint32_t* pixels = nullptr;  // pixel (0, 0)
  int width = 0;
  int height = 0;
  int stride = 0;  // words from one row to the next
  // Where pixel (0, 0) lies on the surface a system draws text through: GDI draws into the DIB
  // section selected into `surface` (an HDC on Windows) at (surfaceX, surfaceY). Null where
  // text is drawn into the pixels directly.
  void* surface = nullptr;
  int surfaceX = 0;
  int surfaceY = 0;

  uint32_t* row(int y) const { return pixels + ptrdiff_t(y) * stride; }
  PixelRect bounds() const { return {0, 0, width, height}; }
  // The part of this canvas at r (clipped to it): painting there paints here, with the part's
  // own (0, 0) at r's clipped top-left corner.
  Canvas part(PixelRect r) const;
};

// Pixels owned: an image read from a file or a resource, or a buffer a control keeps.
struct PixelBitmap {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  void resize(int w, int h);  // zeros (black)
  Canvas canvas();
};

// An image to copy from, not owned: pixels 0x00RRGGBB, rows stride words apart.
struct PixelImage {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  bool empty() const { return !pixels || width <= 0 || height <= 0; }
  static PixelImage of(const PixelBitmap& bitmap) {
    return {bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width};
  }
  static PixelImage of(const Canvas& canvas) {
    return {canvas.pixels, canvas.width, canvas.height, canvas.stride};
  }
};

PixelRect intersectRects(PixelRect a, PixelRect b);  // empty (width or height <= 0) when apart
bool rectIsEmpty(PixelRect r);
PixelRect unionRects(PixelRect a, PixelRect b);  // an empty one counts as nothing

void fillRect(Canvas& canvas, PixelRect r, uint32_t colour);

// A one-pixel line from (x1, y1) towards (x2, y2), the end point excluded: the rule of GDI's
// MoveTo/LineTo, pixel for pixel, for the horizontal and vertical lines the controls draw. A
// slanted line steps as Bresenham's does (GDI's own may differ by a pixel).
void drawLine(Canvas& canvas, PixelLine line, uint32_t colour);

// The focus frames, as four lines: top and left from the corner, bottom and right one pixel
// inside the rectangle's far edges; grey for a button, red for a value box.
void drawButtonFocusFrame(Canvas& canvas, PixelRect r);
void drawValueFocusFrame(Canvas& canvas, PixelRect r);

// Composites a whole width x height skin image at (x, y) (skin_math.h: fading, tint and its
// margins, counted in the image's own columns and rows).
void compositeImage(Canvas& canvas, int x, int y, int width, int height, SkinImage image,
                    int minimumTransparency, uint32_t tint, int tintMarginStyle);
// Composites the width x height block at (sourceX, sourceY) of an image with rows
// imageRowLength pixels long (0: width) at (x, y). No tint.
void compositeImageRect(Canvas& canvas, int x, int y, int width, int height, int sourceX,
                        int sourceY, SkinImage image, int minimumTransparency, int imageRowLength);

// Copies the block `source` of an image to (x, y).
void copyImage(Canvas& canvas, int x, int y, const PixelImage& image, PixelRect source);
// The same, leaving the canvas as it is wherever the image's pixel is keyColour.
void copyColourKeyed(Canvas& canvas, int x, int y, const PixelImage& image, PixelRect source,
                     uint32_t keyColour);
