// PNG files of 0x00RRGGBB pixels for the harnesses' screenshots, on every system.
#include "png_writer.h"

#include <cstdio>

namespace {

// Builds a whole PNG in memory and writes it to disk in one go. writePng lays the pixels out as
// scanlines, wraps them in a zlib stream of stored blocks and frames header, data and end as
// chunks. putChunk does the framing, with putBigEndian for lengths and checksums and crc32 for the
// check value.
void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t crc32(const std::string& data, size_t from) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < data.size(); ++i)
    c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putChunk(std::string& png, const char* type, const std::string& body) {
  putBigEndian(png, static_cast<uint32_t>(body.size()));
  // Taken after the length, because a chunk's CRC covers its type and body only.
  size_t start = png.size();
  png += type;
  png += body;
  putBigEndian(png, crc32(png, start));
}

}  // namespace

// Uncompressed (stored) deflate blocks: large files, but no library needed.
bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter type 0 (none), hence width * 3 + 1 bytes a row.
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      uint32_t px = pixels[static_cast<size_t>(y) * width + x];
      raw += static_cast<char>((px >> 16) & 0xFF);
      raw += static_cast<char>((px >> 8) & 0xFF);
      raw += static_cast<char>(px & 0xFF);
    }
  }
  std::string z = "\x78\x01";
  // A stored block's length has 16 bits, so 800x600 pixels (1440600 bytes) take 21 full blocks and
  // a last one of 64365. The at == 0 test gives empty data its one final block.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = raw.size() - at > 65535 ? 65535 : raw.size() - at;
    bool last = at + n >= raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
    if (last) break;
  }
  // Adler-32 of the uncompressed bytes, which ends the zlib stream.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  // The length is explicit because the zero bytes would end the literal early.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", "");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose comes first so that the file is closed even after a short write.
  return std::fclose(file) == 0 && ok;
}
