#include "bitmap_file.h"

namespace {

uint32_t word32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr uint32_t kRle8 = 1;

// The standard RLE8 stream into bottom-up rows of width bytes padded to 4: runs (n, v),
// escapes 0 end of line, 1 end of bitmap, 2 a move right and down, n >= 3 literal bytes (padded
// to a word). False when the stream ends before its end of bitmap or writes past the rows.
bool expandRle8(const uint8_t* data, size_t size, int width, int height, std::vector<uint8_t>& out) {
  const size_t rowBytes = (size_t(width) + 3) & ~size_t(3);
  out.assign(rowBytes * height, 0);
  size_t at = 0;
  int x = 0, y = 0;
  auto put = [&](uint8_t v) {
    if (x < width && y < height) out[size_t(y) * rowBytes + x] = v;
    ++x;
  };
  while (at + 1 < size) {
    const uint8_t n = data[at], v = data[at + 1];
    at += 2;
    if (n > 0) {
      for (int i = 0; i < n; ++i) put(v);
      continue;
    }
    if (v == 0) {
      x = 0;
      if (++y >= height) return true;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (at + 1 >= size) return false;
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      if (at + v > size) return false;
      for (int i = 0; i < v; ++i) put(data[at + i]);
      at += v + (v & 1);
    }
  }
  return false;
}

}  // namespace

bool readBitmapFile(const uint8_t* bytes, size_t size, PixelBitmap& out) {
  out.pixels.clear();
  out.width = out.height = 0;
  if (!bytes || size < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint8_t* info = bytes + kFileHeader;
  const uint32_t headerSize = word32(info);
  const int32_t width = static_cast<int32_t>(word32(info + 4));
  const int32_t signedHeight = static_cast<int32_t>(word32(info + 8));
  const int bits = word16(info + 14);
  const uint32_t compression = word32(info + 16);
  uint32_t colours = word32(info + 32);
  const uint32_t offset = word32(bytes + 10);
  const bool rle8 = compression == kRle8 && bits == 8;
  if (headerSize < kInfoHeader || width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN ||
      (compression != 0 && !rle8) || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return false;
  const bool topDown = signedHeight < 0;
  const int32_t height = topDown ? -signedHeight : signedHeight;
  if (width > 16384 || height > 16384) return false;
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  if (bits > 8) colours = 0;
  const size_t paletteAt = kFileHeader + headerSize;
  if (paletteAt + size_t(colours) * 4 > size) return false;
  size_t rowBytes = ((size_t(width) * bits + 31) / 32) * 4;
  if (rle8 && topDown) return false;
  std::vector<uint8_t> expanded;
  const uint8_t* bits8 = bytes + offset;
  if (offset > size) return false;
  if (rle8) {
    if (!expandRle8(bytes + offset, size - offset, width, height, expanded)) return false;
    bits8 = expanded.data();
  } else if (size - offset < rowBytes * height) {
    return false;
  }
  std::vector<uint32_t> palette(colours);
  for (uint32_t c = 0; c < colours; ++c) {
    const uint8_t* e = bytes + paletteAt + c * 4;  // blue, green, red, reserved
    palette[c] = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
  }
  std::vector<uint32_t> pixels(size_t(width) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bits8 + rowBytes * (topDown ? y : height - 1 - y);
    uint32_t* dest = &pixels[size_t(y) * width];
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 32) {
        dest[x] = word32(row + x * 4) & 0x00FFFFFF;
        continue;
      }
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
  out.pixels.swap(pixels);
  out.width = width;
  out.height = height;
  return true;
}
