// Compositing arithmetic: transparency, fading, tint saturation and the tint margin rings.
#include <gtest/gtest.h>

#include <vector>

#include "controls/skin_math.h"

namespace {

uint32_t imagePixel(int r, int g, int b, int t) { return uint32_t(t) << 24 | b << 16 | g << 8 | r; }
uint32_t destPixel(int r, int g, int b) { return uint32_t(r) << 16 | g << 8 | b; }

// Composites a one-pixel image over one destination pixel.
uint32_t compositeOne(uint32_t image, uint32_t dest, int minimum, uint32_t tint) {
  compositePixels(&dest, 1, 1, &image, 0, 0, 0, minimum, tint, kTintEverywhere);
  return dest;
}

TEST(SkinCompositing, FullyTransparentPixelLeavesDestinationWhateverTintOrFade) {
  const uint32_t dest = destPixel(12, 200, 77);
  for (int minimum : {255, 192, 160, 0})
    for (uint32_t tint : {kNoTint, kDefaultTint, 0x01FFFFFFu})
      EXPECT_EQ(compositeOne(imagePixel(250, 3, 99, 255), dest, minimum, tint), dest)
          << "minimum " << minimum << " tint " << std::hex << tint;
}

TEST(SkinCompositing, OpaquePixelAtFullStrengthIsTheImagePixelTintedWhenAsked) {
  const uint32_t dest = destPixel(1, 2, 3);
  EXPECT_EQ(compositeOne(imagePixel(200, 100, 50, 0), dest, 255, kNoTint), destPixel(200, 100, 50));
  // default tint: red * 255 / 235, green * 248 / 235, blue * 120 / 235
  EXPECT_EQ(compositeOne(imagePixel(200, 100, 50, 0), dest, 255, kDefaultTint),
            destPixel(217, 105, 25));
}

TEST(SkinCompositing, MinimumTransparency160FadesWhiteOverBlackTo94) {
  EXPECT_EQ(fadedTransparency(0, 160), 160);
  EXPECT_EQ(blendWeight(160), 161);
  EXPECT_EQ(compositeOne(imagePixel(255, 255, 255, 0), destPixel(0, 0, 0), 160, kNoTint),
            destPixel(94, 94, 94));
  // fading reaches every pixel: half-transparent pixels become more transparent
  EXPECT_EQ(fadedTransparency(128, 160), 160 + 95 * 128 / 255);
  EXPECT_EQ(fadedTransparency(128, 255), 128);
}

TEST(SkinCompositing, BlendAlwaysLiesBetweenImageAndDestination) {
  for (int s = 0; s < 256; s += 5)
    for (int d = 0; d < 256; d += 3)
      for (int t = 0; t < 256; t += 17) {
        const int v = blendChannel(s, d, blendWeight(t));
        ASSERT_GE(v, std::min(s, d)) << s << " " << d << " " << t;
        ASSERT_LE(v, std::max(s, d)) << s << " " << d << " " << t;
      }
  EXPECT_EQ(blendChannel(10, 250, 256), 250);  // weight 256 keeps the destination exactly
  EXPECT_EQ(blendChannel(10, 250, 0), 10);
}

TEST(SkinCompositing, TintSaturatesInsteadOfWrapping) {
  EXPECT_EQ(tintChannel(255, 255, 235), 255);
  EXPECT_EQ(tintChannel(200, 255, 1), 255);
  EXPECT_EQ(tintChannel(100, 120, 235), 51);
  EXPECT_EQ(compositeOne(imagePixel(240, 240, 240, 0), 0, 255, 0x01FFFFFFu),
            destPixel(255, 255, 255));
}

// Which pixels of a width x height image a tint with the margin style leaves alone.
std::vector<std::pair<int, int>> sparedPixels(int style, int width, int height) {
  std::vector<uint32_t> image(width * height, imagePixel(100, 100, 100, 0));
  std::vector<uint32_t> dest(width * height, 0);
  compositePixels(dest.data(), width, height, image.data(), 0, 0, 0, 255, 0x01020202u, style);
  std::vector<std::pair<int, int>> spared;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (dest[r * width + c] == destPixel(100, 100, 100))
        spared.push_back({c, r});
      else
        EXPECT_EQ(dest[r * width + c], destPixel(200, 200, 200));
  return spared;
}

TEST(SkinCompositing, TintMarginRingsOfStylesOneAndTwo) {
  struct Case {
    int style;
    std::vector<int> columns, rows;
  };
  const Case cases[] = {
      {kTintEverywhere, {}, {}},
      {kTintSparesRing, {0, 1, 75}, {0, 1, 20}},
      {kTintSparesTightRing, {0, 74, 75}, {0, 19, 20}},
  };
  for (const Case& each : cases) {
    std::vector<std::pair<int, int>> expected;
    for (int r = 0; r < 21; ++r)
      for (int c = 0; c < 76; ++c) {
        bool ring = false;
        for (int col : each.columns) ring |= c == col;
        for (int row : each.rows) ring |= r == row;
        if (ring) expected.push_back({c, r});
      }
    EXPECT_EQ(sparedPixels(each.style, 76, 21), expected) << "style " << each.style;
  }
}

TEST(SkinCompositing, SubRectangleTakesItsPixelsFromTheSourceOffsetAndRowLength) {
  // a 3 x 4 image whose pixel (c, r) has red 10 * r + c
  std::vector<uint32_t> image;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) image.push_back(imagePixel(10 * r + c, 0, 0, 0));
  std::vector<uint32_t> dest(2 * 2, destPixel(0, 9, 9));
  compositePixels(dest.data(), 2, 2, image.data(), 1, 2, 3, 255, kNoTint, kTintEverywhere);
  EXPECT_EQ(dest, (std::vector<uint32_t>{destPixel(21, 0, 0), destPixel(22, 0, 0),
                                         destPixel(31, 0, 0), destPixel(32, 0, 0)}));
}

TEST(SkinCompositing, NonPositiveSizesDoNothing) {
  uint32_t dest = destPixel(1, 2, 3);
  const uint32_t image = imagePixel(9, 9, 9, 0);
  compositePixels(&dest, 0, 1, &image, 0, 0, 0, 255, kNoTint, 0);
  compositePixels(&dest, 1, -1, &image, 0, 0, 0, 255, kNoTint, 0);
  EXPECT_EQ(dest, destPixel(1, 2, 3));
}

}  // namespace
