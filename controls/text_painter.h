// How the controls measure and draw their texts: in a font role, not a font, so that each
// system picks its own faces (Windows: GDI fonts drawn into the DIB section under the canvas;
// Linux: FreeType faces drawn into the pixels). Window thread.
#pragma once

#include <cstdint>

#include "controls/canvas.h"

enum class FontRole {
  // Captions and values of push buttons and value boxes, and the in-place text entry. Windows:
  // the stock GUI font at 96 dpi, else Arial 14 (the control font rule).
  Control,
  // The peak-level text above the meters. Windows: Arial 11.
  PeakText,
  // A static text given no font of its own. Windows: the stock GUI font.
  Gui,
};

enum class TextAlign { Left, Centre, Right };

class TextPainter {
public:
  virtual ~TextPainter() = default;

  // The width in pixels of the first `length` characters of text (ANSI, as the controls keep
  // their texts).
  virtual int textWidth(FontRole role, const char* text, int length) = 0;

  // Draws one line of text in `colour` (0x00RRGGBB) over what the canvas holds, in the box
  // (canvas coordinates), as the Windows controls draw theirs with DrawText and the flags
  // DT_END_ELLIPSIS | DT_VCENTER and the alignment (without DT_SINGLELINE, so the line starts
  // at the box's top): aligned across the box, its end replaced by "..." where it is wider
  // than the box, nothing drawn outside the box or the canvas. Antialiased edges blend into
  // the pixels beneath.
  virtual void drawText(Canvas& canvas, FontRole role, const char* text, int length, PixelRect box,
                        uint32_t colour, TextAlign align) = 0;
};
