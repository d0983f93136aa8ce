// The room each text of the editor has, as its control lays it out, and how a text that does
// not fit is told: shared by the text-fit tests of both systems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/control_names.h"
#include "controls/push_button_math.h"
#include "controls/value_edit_math.h"

struct TextBox {
  int left, right;  // the pixels a text may cover, in the control's client coordinates
  int height;       // rows available from the text's top
};

inline TextBox valueBoxText(int width, int height) {
  const PixelRect r = valueBoxTextRect(width, height);
  return {r.left, r.right, r.bottom - r.top};
}

// A push button's caption rectangle as the button lays it out (released; pressed moves it, not
// its size). Beside the menu arrow or the cycle glyph, a caption keeps one blank column before
// the arrow's widest line or the glyph.
inline TextBox buttonCaption(int width, int height, uint32_t style) {
  const bool beside = (style & (PUSHBTNS_MENUARROW | PUSHBTNS_CYCLEGLYPH)) != 0;
  const PixelRect r = pushButtonCaptionRect(pushButtonContentRect(width, height, false), beside);
  int right = r.right;
  if (style & PUSHBTNS_MENUARROW) {
    PixelLine lines[4];
    pushButtonArrowLines(r, lines);
    right = lines[3].x1 - 1;
  }
  if (style & PUSHBTNS_CYCLEGLYPH) right = pushButtonGlyphOrigin(r).x - 1;
  return {r.left, right, r.bottom - r.top};
}

struct Misfit {
  int control;
  std::string text;
  int width;
  int room;
};

inline std::string describeMisfits(const std::vector<Misfit>& misfits, const std::string& face) {
  std::string out = "in " + face + ", " + std::to_string(misfits.size()) +
                    " texts do not fit, the first ones:";
  for (size_t i = 0; i < misfits.size() && i < 8; ++i)
    out += "\n  control " + std::to_string(misfits[i].control) + " \"" + misfits[i].text +
           "\": " + std::to_string(misfits[i].width) + " px in " + std::to_string(misfits[i].room);
  return out;
}
