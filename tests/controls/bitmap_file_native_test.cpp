// The artwork's bitmap files read as the Linux editor reads them: sizes and pixels of small
// files of each kind, cut or foreign files refused, and under Wine every bitmap of the artwork
// pixel for pixel as GDI loads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/bitmap_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return bytes;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  std::copy(bytes, bytes + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

// A file header and an info header for width x height at bits per pixel, with a palette.
std::vector<uint8_t> bitmapFile(int width, int height, int bits,
                                const std::vector<uint32_t>& palette,
                                const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> b(54 + palette.size() * 4 + rows.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, static_cast<uint32_t>(54 + palette.size() * 4));
  put32(b, 14, 40);
  put32(b, 18, static_cast<uint32_t>(width));
  put32(b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  put32(b, 46, static_cast<uint32_t>(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) put32(b, 54 + 4 * i, palette[i]);
  std::copy(rows.begin(), rows.end(), b.end() - rows.size());
  put32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

TEST(BitmapFile, EachKindOfFileGivesItsPixelsTopDown) {
  // 24 bits, bottom-up, rows padded to 4 bytes: the first row in the file is the bottom one.
  const std::vector<uint8_t> rows24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  PixelBitmap p;
  ASSERT_TRUE(readBitmapFile(bitmapFile(2, 2, 24, {}, rows24).data(),
                             bitmapFile(2, 2, 24, {}, rows24).size(), p));
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{0x090807, 0x0C0B0A, 0x030201, 0x060504}));
  // 4 bits with a palette, top-down (negative height): high nibble first.
  std::vector<uint8_t> four = bitmapFile(3, 1, 4, {0x00FF00FF, 0x00102030}, {0x10, 0x10, 0, 0});
  put32(four, 22, static_cast<uint32_t>(-1));
  ASSERT_TRUE(readBitmapFile(four.data(), four.size(), p));
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{0x102030, 0xFF00FF, 0x102030}));
  // 8 bits run-length coded, bottom-up: the bottom row a literal of three (padded to a word),
  // end of line; the top row a run of three; end of bitmap.
  std::vector<uint8_t> rle = bitmapFile(3, 2, 8, {0x000000, 0x0000FF, 0x00FF00},
                                        {0, 3, 1, 2, 1, 0, 0, 0, 3, 1, 0, 1});
  put32(rle, 30, 1);
  ASSERT_TRUE(readBitmapFile(rle.data(), rle.size(), p));
  EXPECT_EQ(p.pixels,
            (std::vector<uint32_t>{0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x00FF00, 0x0000FF}));
}

TEST(BitmapFile, CutOrForeignFilesAreRefused) {
  const std::vector<uint8_t> rows24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const std::vector<uint8_t> whole = bitmapFile(2, 2, 24, {}, rows24);
  PixelBitmap p;
  for (size_t cut : {size_t(0), size_t(10), size_t(54), whole.size() - 1}) {
    EXPECT_FALSE(readBitmapFile(whole.data(), cut, p)) << cut;
  }
  std::vector<uint8_t> compressed = whole;
  put32(compressed, 30, 1);  // RLE8 of a 24-bit file
  EXPECT_FALSE(readBitmapFile(compressed.data(), compressed.size(), p));
  std::vector<uint8_t> notBitmap = whole;
  notBitmap[0] = 'X';
  EXPECT_FALSE(readBitmapFile(notBitmap.data(), notBitmap.size(), p));
  EXPECT_EQ(p.width, 0) << "nothing set by a refused file";
}

TEST(BitmapFile, TheArtworkReadsAsGdiLoadsIt) {
  struct Art {
    const char* file;
    int width, height;
  };
  const Art art[] = {{"skin.bmp", 506, 346},     {"skin_band.bmp", 506, 35},
                     {"lamp_off.bmp", 12, 9},    {"lamp_dim.bmp", 12, 9},
                     {"lamp_bright.bmp", 12, 9}, {"cycle_glyph.bmp", 7, 11}};
  for (const Art& a : art) {
    const std::string path = std::string(QZ_SOURCE_DIR "/resources/art/") + a.file;
    const std::vector<uint8_t> bytes = readBytes(path);
    PixelBitmap p;
    ASSERT_TRUE(readBitmapFile(bytes.data(), bytes.size(), p)) << a.file;
    EXPECT_EQ(p.width, a.width) << a.file;
    EXPECT_EQ(p.height, a.height) << a.file;
#ifdef _WIN32
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(bitmap, nullptr) << a.file;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = a.width;
    info.bmiHeader.biHeight = -a.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> gdi(size_t(a.width) * a.height);
    HDC dc = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, a.height, gdi.data(), &info, DIB_RGB_COLORS), a.height)
        << a.file;
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    for (uint32_t& word : gdi) word &= 0x00FFFFFF;
    EXPECT_EQ(p.pixels, gdi) << a.file;
#endif
  }
}

}  // namespace
