// BMP files read into pixels, as Windows' loaders read the same files.
#include "controls/bitmap_file.h"

#include <cstring>
#include <vector>

namespace {

uint32_t word32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t word16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Header {
  int width;
  int height;  // rows, whatever their order
  bool topDown;
  int bitCount;
  uint32_t compression;
  size_t paletteStart;
  int paletteEntries;
  size_t bitsStart;
};

constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr uint32_t kRle8 = 1;          // BI_RLE8

bool readHeader(const uint8_t* bytes, size_t size, Header& h) {
  if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t headerSize = word32(bytes + 14);
  if (headerSize < 40 || 14 + size_t(headerSize) > size) return false;
  const int32_t width = int32_t(word32(bytes + 18));
  const int32_t height = int32_t(word32(bytes + 22));
  h.bitCount = word16(bytes + 28);
  h.compression = word32(bytes + 30);
  const uint32_t used = word32(bytes + 46);
  if (width <= 0 || height == 0 || width > 65536 || height > 65536 || height < -65536) return false;
  h.width = width;
  h.topDown = height < 0;
  h.height = h.topDown ? -height : height;
  h.paletteStart = 14 + headerSize;
  h.paletteEntries = h.bitCount <= 8 ? int(used ? used : 1u << h.bitCount) : 0;
  h.bitsStart = word32(bytes + 10);
  const bool known = (h.compression == kUncompressed &&
                      (h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24 ||
                       h.bitCount == 32)) ||
                     (h.compression == kRle8 && h.bitCount == 8);
  return known && h.paletteEntries <= 256 &&
         h.paletteStart + size_t(h.paletteEntries) * 4 <= size && h.bitsStart <= size;
}

uint32_t paletteColour(const uint8_t* bytes, const Header& h, int index) {
  if (index >= h.paletteEntries) return 0;
  const uint8_t* entry = bytes + h.paletteStart + size_t(index) * 4;  // blue, green, red, 0
  return uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
}

}  // namespace

void expandRle8(const uint8_t* stream, size_t streamBytes, uint8_t* bits, int width, int height,
                int stride) {
  int x = 0, y = 0;
  size_t i = 0;
  auto put = [&](uint8_t value) {
    if (x < width && y < height) bits[size_t(y) * stride + x] = value;
    ++x;
  };
  while (i + 1 < streamBytes && y < height) {
    const uint8_t count = stream[i], value = stream[i + 1];
    i += 2;
    if (count > 0) {
      for (int n = 0; n < count; ++n) put(value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= streamBytes) break;
      x += stream[i];
      y += stream[i + 1];
      i += 2;
    } else {
      for (int n = 0; n < value && i < streamBytes; ++n) put(stream[i++]);
      if (value & 1) ++i;
    }
  }
}

bool readBitmapFile(const uint8_t* bytes, size_t size, PixelBitmap& bitmap) {
  bitmap = PixelBitmap();
  Header h;
  if (!bytes || !readHeader(bytes, size, h)) return false;
  const uint8_t* bits = bytes + h.bitsStart;
  size_t stride = (size_t(h.width) * h.bitCount + 31) / 32 * 4;
  std::vector<uint8_t> expanded;
  if (h.compression == kRle8) {
    stride = (size_t(h.width) + 3) & ~size_t(3);
    expanded.assign(stride * h.height, 0);
    expandRle8(bits, size - h.bitsStart, expanded.data(), h.width, h.height, int(stride));
    bits = expanded.data();
  } else if (h.bitsStart + stride * h.height > size) {
    return false;
  }
  bitmap.resize(h.width, h.height);
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* in = bits + stride * size_t(h.topDown ? y : h.height - 1 - y);
    uint32_t* out = bitmap.pixels.data() + size_t(y) * h.width;
    for (int x = 0; x < h.width; ++x) {
      switch (h.bitCount) {
        case 1: out[x] = paletteColour(bytes, h, (in[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: out[x] = paletteColour(bytes, h, (in[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
        case 8: out[x] = paletteColour(bytes, h, in[x]); break;
        case 24:
          out[x] = uint32_t(in[3 * x + 2]) << 16 | uint32_t(in[3 * x + 1]) << 8 | in[3 * x];
          break;
        default: out[x] = word32(in + 4 * x) & 0xFFFFFF; break;
      }
    }
  }
  return true;
}
