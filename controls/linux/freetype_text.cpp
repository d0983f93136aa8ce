#include "freetype_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

namespace {

// What each role asks for: the family, its whole pixels to the em, and the cell of the Windows
// font it stands for (the GUI font, which Wine gives as Liberation Sans of 11 pixels to the em:
// ascent 10, descent 2; the peak text: Arial of cell height 11, which GDI draws at the nearest
// whole em, 10 pixels: ascent 9, descent 2).
struct RoleFont {
  const char* family;
  int pixelsPerEm;
  FontMetrics cell;
};
constexpr RoleFont kRoleFonts[kFontRoles] = {
    {"Liberation Sans", 11, {10, 12}},  // Control
    {"Liberation Sans", 10, {9, 11}},   // PeakText
    {"Liberation Sans", 11, {10, 12}},  // Gui
};
constexpr const char* kStandInFamily = "DejaVu Sans";

// Windows-1252's characters for the bytes 0x80 to 0x9F (0 where it has none).
constexpr uint16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                                           0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
                                           0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D,
                                           0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                                           0x0153, 0,      0x017E, 0x0178};

// The file of the best match for a family, when fontconfig's match is that family.
bool findFace(FcConfig* config, const char* family, std::string& file, int& index) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return false;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  FcChar8* matched = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
               FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
               std::strcmp(reinterpret_cast<const char*>(matched), family) == 0;
  if (found) {
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

uint32_t windows1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0)
    return kWindows1252High[byte - 0x80] ? kWindows1252High[byte - 0x80] : '?';
  return byte;
}

struct FreeTypeText::Face {
  struct Glyph {
    bool loaded = false;
    int advance = 0;
    int left = 0, top = 0;  // bitmap origin from the pen on the baseline
    int columns = 0, rows = 0;
    std::vector<uint8_t> coverage;
  };
  FT_Face face = nullptr;
  std::string family;
  FontMetrics cell;
  Glyph glyphs[256];

  ~Face() {
    if (face) FT_Done_Face(face);
  }
  const Glyph& glyph(unsigned char byte) {
    Glyph& g = glyphs[byte];
    if (g.loaded) return g;
    g.loaded = true;
    const FT_UInt index = FT_Get_Char_Index(face, windows1252ToUnicode(byte));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.columns = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.coverage.resize(static_cast<size_t>(g.columns) * g.rows);
    for (int r = 0; r < g.rows; ++r)
      std::memcpy(&g.coverage[static_cast<size_t>(r) * g.columns], bitmap.buffer + r * bitmap.pitch,
                  g.columns);
    return g;
  }
};

FreeTypeText::FreeTypeText() {
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return;
  library = ft;
  // A configuration of our own, let go once the faces are found: fontconfig's shared one would
  // live on in the host's process after the editor (and its module) are gone.
  FcConfig* config = FcInitLoadConfigAndFonts();
  for (int role = 0; role < kFontRoles; ++role) {
    const RoleFont& want = kRoleFonts[role];
    std::string file;
    int index = 0;
    const char* family = want.family;
    if (!findFace(config, family, file, index)) {
      family = kStandInFamily;
      if (!findFace(config, family, file, index)) continue;
    }
    auto face = std::make_unique<Face>();
    if (FT_New_Face(ft, file.c_str(), index, &face->face) != 0) continue;
    if (FT_Set_Pixel_Sizes(face->face, 0, want.pixelsPerEm) != 0) continue;
    face->family = family;
    face->cell = want.cell;
    faces[role] = std::move(face);
  }
  if (config) FcConfigDestroy(config);
}

FreeTypeText::~FreeTypeText() {
  for (auto& face : faces) face.reset();
  if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

bool FreeTypeText::ready(FontRole role) const { return faces[static_cast<int>(role)] != nullptr; }

std::string FreeTypeText::family(FontRole role) const {
  return ready(role) ? faces[static_cast<int>(role)]->family : std::string();
}

FontMetrics FreeTypeText::metrics(FontRole role) const {
  return kRoleFonts[static_cast<int>(role)].cell;
}

int FreeTypeText::width(FontRole role, const char* text, int length) {
  Face* face = faces[static_cast<int>(role)].get();
  if (!face || !text) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  int w = 0;
  for (int i = 0; i < length; ++i) w += face->glyph(static_cast<unsigned char>(text[i])).advance;
  return w;
}

std::string FreeTypeText::fitted(FontRole role, const std::string& text, int room) {
  if (width(role, text.c_str(), static_cast<int>(text.size())) <= room) return text;
  const int dots = width(role, "...", 3);
  size_t keep = text.size();
  while (keep > 0 && width(role, text.c_str(), static_cast<int>(keep)) + dots > room) --keep;
  return text.substr(0, keep) + "...";
}

void FreeTypeText::draw(Canvas& target, FontRole role, int x, int y, const char* text,
                        uint32_t colour, const PixelRect& clip, int length) {
  Face* face = faces[static_cast<int>(role)].get();
  if (!face || !text) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  const int left = clip.left > 0 ? clip.left : 0, top = clip.top > 0 ? clip.top : 0;
  const int right = clip.right < target.width ? clip.right : target.width;
  const int bottom = clip.bottom < target.height ? clip.bottom : target.height;
  const int baseline = y + face->cell.ascent;
  const int fr = (colour >> 16) & 0xFF, fg = (colour >> 8) & 0xFF, fb = colour & 0xFF;
  int pen = x;
  for (int i = 0; i < length; ++i) {
    const Face::Glyph& g = face->glyph(static_cast<unsigned char>(text[i]));
    const int gx = pen + g.left, gy = baseline - g.top;
    for (int r = 0; r < g.rows; ++r) {
      const int py = gy + r;
      if (py < top || py >= bottom) continue;
      uint32_t* row = target.row(py);
      const uint8_t* cover = &g.coverage[static_cast<size_t>(r) * g.columns];
      for (int c = 0; c < g.columns; ++c) {
        const int px = gx + c;
        const int a = cover[c];
        if (px < left || px >= right || a == 0) continue;
        const uint32_t d = row[px];
        const int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        // Grey coverage as the weight of the text's colour over what lies under it.
        const int r8 = dr + ((fr - dr) * a + 127) / 255, g8 = dg + ((fg - dg) * a + 127) / 255,
                  b8 = db + ((fb - db) * a + 127) / 255;
        row[px] = static_cast<uint32_t>((r8 << 16) | (g8 << 8) | b8);
      }
    }
    pen += g.advance;
  }
}

void FreeTypeText::drawText(Canvas& canvas, FontRole role, const char* text, int length,
                            PixelRect box, uint32_t colour, TextAlign align) {
  if (!text || box.right <= box.left) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  const std::string shown = fitted(role, std::string(text, static_cast<size_t>(length)),
                                   box.width());
  const int w = width(role, shown.c_str(), static_cast<int>(shown.size()));
  int x = box.left;
  if (align == TextAlign::Right)
    x = box.right - w;
  else if (align == TextAlign::Centre)
    x = box.left + (box.width() - w) / 2;
  draw(canvas, role, x, box.top, shown.c_str(), colour, box, static_cast<int>(shown.size()));
}
