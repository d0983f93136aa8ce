/*
 * Reads and writes PNG files with libpng's simplified API, passing pixels as 32-bit words whose
 * top byte is zero in a bitmap and 0xFF in a written file.
 */
#include "png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

bool readPng(const std::string& path, PixelBitmap& bitmap) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  // A row stride of 0 means tightly packed rows, which is how pixels is sized. The bitmap is
  // filled after this succeeds, so a failed read leaves the caller's one as it was.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  for (uint32_t& p : pixels) p &= 0x00FFFFFF;
  bitmap.pixels = std::move(pixels);
  bitmap.width = static_cast<int>(image.width);
  bitmap.height = static_cast<int>(image.height);
  return true;
}

bool writePng(const std::string& path, const PixelBitmap& bitmap) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> opaque(bitmap.pixels);
  // With its zero top byte a pixel would be written as fully transparent: 0x00102030 goes out as
  // 0xFF102030.
  for (uint32_t& p : opaque) p |= 0xFF000000u;
  return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}
