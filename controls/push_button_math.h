// Arithmetic of "qz:PushButton": the content and caption rectangles, the menu arrow, the glyph
// place, the focus frame and which face and tint a state draws. Plain numbers only.
#pragma once

#include <cstdint>

#include "controls/control_geometry.h"

constexpr int kGlyphWidth = 7;
constexpr int kGlyphHeight = 11;

// Client rectangle inset by 2, moved by (+1, +1) while the button is drawn down.
PixelRect pushButtonContentRect(int width, int height, bool drawnDown);

// The caption's rectangle from the content rectangle: one lower, one more when its height is
// odd; 3 in from the left when an arrow or glyph takes the right side.
PixelRect pushButtonCaptionRect(PixelRect content, bool leftAligned);

// The downward menu triangle: four lines, 7 pixels wide at the top, 1 at the tip.
void pushButtonArrowLines(PixelRect captionRect, PixelLine lines[4]);

// Top-left of the 7 x 11 cycle glyph: 8 in from the caption rectangle's right, 1 below its top.
PixelPoint pushButtonGlyphOrigin(PixelRect captionRect);

// The focus frame: the content rectangle inset by 1, then widened or narrowed by the insets.
PixelRect pushButtonFocusRect(PixelRect content, PixelRect insets);

// Whether a mouse message's client point, read as unsigned 16-bit values, is over the button.
bool pushButtonHit(uint32_t mouseLParam, int width, int height);

// Tint margin style of the face: none unless latched; the tight ring on request.
int pushButtonTintMargin(bool latched, bool tightRing);
