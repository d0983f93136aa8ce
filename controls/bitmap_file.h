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

// Expands an RLE8 stream into rows of `stride` bytes, in the stream's own row order: runs and
// literals that would leave the buffer are cut off, a stream ending early leaves zeros.
void expandRle8(const uint8_t* stream, size_t streamBytes, uint8_t* bits, int width, int height,
                int stride);
