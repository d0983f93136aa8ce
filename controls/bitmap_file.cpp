#include "bitmap_file.h"

namespace {

uint32_t word32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

}  // namespace

bool decodeBitmapFile(const uint8_t* bytes, size_t size, BitmapPixels& out) {
  if (!bytes || size < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint8_t* info = bytes + kFileHeader;
  const uint32_t headerSize = word32(info);
  const int32_t width = static_cast<int32_t>(word32(info + 4));
  const int32_t signedHeight = static_cast<int32_t>(word32(info + 8));
  const int bits = word16(info + 14);
  const uint32_t compression = word32(info + 16);
  uint32_t colours = word32(info + 32);
  const uint32_t offset = word32(bytes + 10);
  if (headerSize < kInfoHeader || width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN ||
      compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
    return false;
  const bool topDown = signedHeight < 0;
  const int32_t height = topDown ? -signedHeight : signedHeight;
  if (width > 16384 || height > 16384) return false;
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  if (bits > 8) colours = 0;
  const size_t paletteAt = kFileHeader + headerSize;
  if (paletteAt + size_t(colours) * 4 > size) return false;
  const size_t rowBytes = ((size_t(width) * bits + 31) / 32) * 4;
  if (offset > size || size - offset < rowBytes * height) return false;
  std::vector<uint32_t> palette(colours);
  for (uint32_t c = 0; c < colours; ++c) {
    const uint8_t* e = bytes + paletteAt + c * 4;  // blue, green, red, reserved
    palette[c] = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
  }
  out.width = width;
  out.height = height;
  out.pixels.assign(size_t(width) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bytes + offset + rowBytes * (topDown ? y : height - 1 - y);
    uint32_t* dest = &out.pixels[size_t(y) * width];
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 24) {
        const uint8_t* p = row + x * 3;
        dest[x] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        continue;
      }
      const size_t bit = size_t(x) * bits;
      const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      dest[x] = index < colours ? palette[index] : 0;
    }
  }
  return true;
}
