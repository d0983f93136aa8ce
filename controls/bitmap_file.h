// Bitmap files as pixels: the skin, its band, the clip lamps and the cycle glyph are BMP files
// (resources/art/), which Windows loads as BITMAP resources and other systems read here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/canvas.h"

// The pixels of a BMP file (a BITMAPINFOHEADER; 1, 4, 8, 24 or 32 bits per pixel uncompressed,
// or 8 bits RLE-compressed), as 0x00RRGGBB top-down. False, with the bitmap emptied, for
// anything else or a file cut short.
bool readBitmapFile(const uint8_t* bytes, size_t size, PixelBitmap& bitmap);
