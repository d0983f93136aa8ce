// The controls' texts on Linux: faces found by fontconfig, glyphs rendered by FreeType in grey
// levels and blended into a canvas of 0x00RRGGBB words. Two roles, sized to the Windows
// editor's metrics: the control font (the Windows GUI font of the captions and values, 11 pixels
// to the em) and the peak text's font (Arial of cell height 11). Both are Liberation Sans, the
// face Wine gives for both, whose widths are Arial's; DejaVu Sans stands in where Liberation
// Sans is missing. Text is placed as GDI places it: by its
// cell's top, whole-pixel advances, no kerning. Byte texts are read as Windows-1252, the code
// page of preset names written on Windows.
//
// One set of faces and glyphs per editor, on its window thread; nothing is shared with the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/control_geometry.h"
#include "controls/text_painter.h"

constexpr int kFontRoles = 3;  // the roles of FontRole

struct FontMetrics {
  int ascent;  // cell top to baseline, as the Windows font has it
  int height;  // the cell
};

class FreeTypeText : public TextPainter {
public:
  FreeTypeText();
  ~FreeTypeText();
  FreeTypeText(const FreeTypeText&) = delete;
  FreeTypeText& operator=(const FreeTypeText&) = delete;

  // False when no face could be loaded for the role; its texts then measure 0 and draw nothing.
  bool ready(FontRole role) const;
  // The face's family name, or empty.
  std::string family(FontRole role) const;
  FontMetrics metrics(FontRole role) const;

  int width(FontRole role, const char* text, int length = -1);
  // The text cut at its end with "..." until it fits width pixels (DT_END_ELLIPSIS).
  std::string fitted(FontRole role, const std::string& text, int width);
  // The text with its cell's top-left at (x, y), in colour, clipped to clip and the canvas.
  void draw(Canvas& canvas, FontRole role, int x, int y, const char* text, uint32_t colour,
            const PixelRect& clip, int length = -1);

  // TextPainter.
  int textWidth(FontRole role, const char* text, int length) override {
    return width(role, text, length);
  }
  void drawText(Canvas& canvas, FontRole role, const char* text, int length, PixelRect box,
                uint32_t colour, TextAlign align) override;

private:
  struct Face;
  std::unique_ptr<Face> faces[kFontRoles];
  void* library = nullptr;  // FT_Library
};

// A byte of a text (Windows-1252) as the Unicode character it stands for.
uint32_t windows1252ToUnicode(unsigned char byte);
