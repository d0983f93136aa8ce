#include "controls/push_button_math.h"

#include "controls/skin_math.h"

PixelRect pushButtonContentRect(int width, int height, bool drawnDown) {
  PixelRect r = insetRect({0, 0, width, height}, 2);
  if (drawnDown) r = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  return r;
}

PixelRect pushButtonCaptionRect(PixelRect content, bool leftAligned) {
  PixelRect r = content;
  bool oddHeight = r.height() % 2 != 0;
  r.top += oddHeight ? 2 : 1;
  if (leftAligned) r.left += 3;
  return r;
}

void pushButtonArrowLines(PixelRect captionRect, PixelLine lines[4]) {
  int e = captionRect.right - 7;
  int b = captionRect.top + 8;
  for (int i = 0; i < 4; ++i) lines[i] = {e - i, b - i, e + i + 1, b - i};
}

// Two columns further right than the caption rectangle's right - 10, so that the longest tempo
// caption ("Host") keeps clear of the glyph in the GUI fonts of Windows and Wine.
PixelPoint pushButtonGlyphOrigin(PixelRect captionRect) {
  return {captionRect.right - 8, captionRect.top + 1};
}

PixelRect pushButtonFocusRect(PixelRect content, PixelRect insets) {
  PixelRect r = insetRect(content, 1);
  return {r.left + insets.left, r.top + insets.top, r.right + insets.right,
          r.bottom + insets.bottom};
}

bool pushButtonHit(uint32_t mouseLParam, int width, int height) {
  int x = int(mouseLParam & 0xFFFF);
  int y = int(mouseLParam >> 16);
  return x < width && y < height;
}

int pushButtonTintMargin(bool latched, bool tightRing) {
  if (!latched) return kTintEverywhere;
  return tightRing ? kTintSparesTightRing : kTintSparesRing;
}
