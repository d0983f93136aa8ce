// A bitmap file's pixels (the skin, the lamps, the glyph of the artwork) as top-down
// 0x00RRGGBB words: what GDI makes of the BITMAP resources on Windows, for a system without
// them. Uncompressed files of 1, 4, 8 and 24 bits per pixel, bottom-up or top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BitmapPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, rows top to bottom
};

// False (and nothing set) for bytes that are no such file or are cut short.
bool decodeBitmapFile(const uint8_t* bytes, size_t size, BitmapPixels& out);
