// The skin primitives on real device contexts: resources, the skin bitmap's palette and RLE8
// paths, compositing into a DC, the colour-keyed blit, focus frames, geometry and the font rule,
// and the paint resources kept for a window's life against those made per paint.
#include <gtest/gtest.h>

#include "controls/control_classes.h"
#include "controls/control_names.h"
#include "controls/push_button.h"
#include "controls/slider.h"
#include "controls/value_edit.h"
#include "skin_test_window.h"

namespace {

constexpr int kRle8TestBitmap = 9001;
constexpr int kFourBitTestBitmap = 9002;

COLORREF testPaletteColour(int i) { return RGB(10 * i, 100 + i, 200 - i); }

struct MemoryDC {
  explicit MemoryDC(HBITMAP bitmap) {
    screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    old = SelectObject(dc, bitmap);
  }
  MemoryDC(int width, int height) {
    screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    owned = CreateCompatibleBitmap(screen, width, height);
    old = SelectObject(dc, owned);
  }
  ~MemoryDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
    if (owned) DeleteObject(owned);
    ReleaseDC(nullptr, screen);
  }
  void fill(COLORREF colour) {
    BITMAP info;
    GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof info, &info);
    RECT all{0, 0, info.bmWidth, info.bmHeight};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  HDC screen, dc;
  HBITMAP owned = nullptr;
  HGDIOBJ old;
};

TEST(SkinResources, EveryControlImageAndBitmapIsInTheModule) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  struct Image {
    int id, width, height;
  };
  const Image images[] = {{118, 40, 21},  {119, 29, 16},  {120, 76, 21}, {121, 15, 21},
                          {122, 61, 21},  {123, 61, 21},  {124, 76, 21}, {125, 15, 21},
                          {128, 12, 120}, {129, 12, 120}, {130, 40, 21}, {134, 40, 21},
                          {135, 50, 21},  {137, 50, 21},  {138, 44, 21}};
  for (const Image& each : images) {
    SkinImage image = FindSkinImage(self, each.id);
    ASSERT_NE(image, nullptr) << each.id;
    HRSRC resource = FindResourceA(self, MAKEINTRESOURCEA(each.id), MAKEINTRESOURCEA(10));
    EXPECT_EQ(SizeofResource(self, resource), DWORD(each.width * each.height * 4)) << each.id;
    const bool meter = each.id == 128 || each.id == 129;
    const uint32_t corner = image[0] >> 24,
                   centre = image[(each.height / 2) * each.width + each.width / 2] >> 24;
    if (meter) {
      for (int i = 0; i < each.width * each.height; ++i) ASSERT_EQ(image[i] >> 24, 0u) << each.id;
    } else if (each.id != 119) {
      EXPECT_GT(corner, 200u) << each.id << ": corners are transparent";
      EXPECT_EQ(centre, 0u) << each.id << ": the face is opaque";
    }
  }
  EXPECT_EQ(FindSkinImage(self, 4321), nullptr);

  struct Bitmap {
    int id, width, height, bits;
  };
  const Bitmap bitmaps[] = {
      {103, 506, 346, 24}, {111, 12, 9, 24}, {112, 12, 9, 24}, {113, 12, 9, 24}, {7500, 7, 11, 4}};
  for (const Bitmap& each : bitmaps) {
    HRSRC resource = FindResourceA(self, MAKEINTRESOURCEA(each.id), MAKEINTRESOURCEA(2));
    ASSERT_NE(resource, nullptr) << each.id;
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(
        LockResource(LoadResource(self, resource)));
    EXPECT_EQ(header->biWidth, each.width) << each.id;
    EXPECT_EQ(header->biHeight, each.height) << each.id;
    EXPECT_EQ(header->biBitCount, each.bits) << each.id;
    EXPECT_EQ(header->biCompression, DWORD(BI_RGB)) << each.id;
  }
  for (int icon : {506, 231, 236, 235}) {
    HICON handle = static_cast<HICON>(
        LoadImageA(self, MAKEINTRESOURCEA(icon), IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(handle, nullptr) << icon;
    if (handle) DestroyIcon(handle);
  }
}

TEST(SkinBitmap, TwentyFourBitSkinHasNoPaletteAndKeepsItsPixels) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HPALETTE palette = reinterpret_cast<HPALETTE>(1);
  HBITMAP skin = LoadSkinBitmap(self, IDB_SKIN, &palette);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(palette, nullptr);
  BITMAP info;
  GetObjectA(skin, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 506);
  EXPECT_EQ(info.bmHeight, 346);
  // the top-left pixel of the resource's bottom-up rows is the last row's first pixel
  HRSRC resource = FindResourceA(self, MAKEINTRESOURCEA(IDB_SKIN), MAKEINTRESOURCEA(2));
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(self, resource)));
  const int stride = (506 * 3 + 3) & ~3;
  const BYTE* topLeft = data + 40 + 345 * stride;
  MemoryDC memory(skin);
  EXPECT_EQ(GetPixel(memory.dc, 0, 0), RGB(topLeft[2], topLeft[1], topLeft[0]));
  DeleteObject(skin);

  HPALETTE untouched = reinterpret_cast<HPALETTE>(7);
  EXPECT_EQ(LoadSkinBitmap(self, 4321, &untouched), nullptr);
  EXPECT_EQ(untouched, reinterpret_cast<HPALETTE>(7));
}

TEST(SkinBitmap, Rle8BitmapIsExpandedWithRunsLiteralsAndDeltas) {
  HPALETTE palette = nullptr;
  HBITMAP bitmap = LoadSkinBitmap(GetModuleHandleA(nullptr), kRle8TestBitmap, &palette);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
  const int expected[3][5] = {{1, 1, 1, 2, 3}, {4, 0, 0, 0, 5}, {6, 7, 8, 9, 9}};
  MemoryDC memory(bitmap);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(GetPixel(memory.dc, x, y), testPaletteColour(expected[y][x])) << x << "," << y;
  DeleteObject(palette);
  DeleteObject(bitmap);
}

TEST(SkinBitmap, FourBitBitmapGetsASixteenEntryPalette) {
  HPALETTE palette = nullptr;
  HBITMAP bitmap = LoadSkinBitmap(GetModuleHandleA(nullptr), kFourBitTestBitmap, &palette);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 16u);
  PALETTEENTRY entry;
  GetPaletteEntries(palette, 3, 1, &entry);
  EXPECT_EQ(RGB(entry.peRed, entry.peGreen, entry.peBlue), testPaletteColour(3));
  MemoryDC memory(bitmap);
  EXPECT_EQ(GetPixel(memory.dc, 0, 0), testPaletteColour(1));
  EXPECT_EQ(GetPixel(memory.dc, 3, 1), testPaletteColour(8));
  DeleteObject(palette);
  DeleteObject(bitmap);
}

TEST(SkinDrawing, CompositeImageBlendsIntoTheDeviceContext) {
  // a 2 x 1 image: opaque red, then half-transparent white
  const uint32_t image[2] = {0x000000FFu, 0x80FFFFFFu};
  MemoryDC memory(4, 2);
  memory.fill(RGB(0, 0, 0));
  CompositeImage(memory.dc, 1, 1, 2, 1, image, 255, kNoTint, kTintEverywhere);
  EXPECT_EQ(GetPixel(memory.dc, 1, 1), RGB(255, 0, 0));
  // T 128: u 129, 255 + ((0 - 255) * 129 >> 8) = 126
  EXPECT_EQ(GetPixel(memory.dc, 2, 1), RGB(126, 126, 126));
  EXPECT_EQ(GetPixel(memory.dc, 0, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(memory.dc, 1, 0), RGB(0, 0, 0));

  // the meter's use: rows 1 and 2 of a 1 x 3 image drawn at the same rows
  const uint32_t column[3] = {0x00000011u, 0x00000022u, 0x00000033u};
  MemoryDC strip(1, 3);
  strip.fill(RGB(0, 0, 0));
  CompositeImageRect(strip.dc, 0, 1, 1, 2, 0, 1, column, 255, 1);
  EXPECT_EQ(GetPixel(strip.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(strip.dc, 0, 1), RGB(0x22, 0, 0));
  EXPECT_EQ(GetPixel(strip.dc, 0, 2), RGB(0x33, 0, 0));
}

TEST(SkinDrawing, ColourKeyedBlitKeepsTheDestinationUnderTheKey) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HBITMAP glyph = LoadBitmapA(self, MAKEINTRESOURCEA(IDB_CYCLE_GLYPH));
  ASSERT_NE(glyph, nullptr);
  MemoryDC memory(7, 11);
  memory.fill(RGB(10, 200, 30));
  BlitColorKeyed(memory.dc, 0, 0, glyph, 0, 0, 7, 11, kGlyphKeyColour);
  MemoryDC source(glyph);
  int drawn = 0;
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 7; ++x) {
      const COLORREF s = GetPixel(source.dc, x, y);
      const COLORREF d = GetPixel(memory.dc, x, y);
      if (s == kGlyphKeyColour) {
        ASSERT_EQ(d, RGB(10, 200, 30)) << x << "," << y;
      } else {
        ASSERT_EQ(d, s) << x << "," << y;
        ++drawn;
      }
    }
  EXPECT_GT(drawn, 10);

  // a bitmap made only of the key leaves the destination alone; a null bitmap does nothing
  HDC screen = GetDC(nullptr);
  HBITMAP keyOnly = CreateCompatibleBitmap(screen, 3, 3);
  ReleaseDC(nullptr, screen);
  {
    MemoryDC painter(keyOnly);
    painter.fill(kGlyphKeyColour);
  }
  MemoryDC target(3, 3);
  target.fill(RGB(1, 2, 3));
  BlitColorKeyed(target.dc, 0, 0, keyOnly, 0, 0, 3, 3, kGlyphKeyColour);
  DeleteObject(keyOnly);
  BlitColorKeyed(target.dc, 0, 0, nullptr, 0, 0, 3, 3, kGlyphKeyColour);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(target.dc, x, y), RGB(1, 2, 3));
  DeleteObject(glyph);
}

TEST(SkinDrawing, FocusFramesAndLinesFollowTheEndPointRule) {
  MemoryDC memory(10, 8);
  memory.fill(RGB(255, 255, 255));
  DrawValueFocusFrame(memory.dc, RECT{2, 2, 8, 6});
  EXPECT_EQ(GetPixel(memory.dc, 2, 2), RGB(225, 0, 0));  // top-left corner
  EXPECT_EQ(GetPixel(memory.dc, 6, 2), RGB(225, 0, 0));  // top runs to right - 1,
  EXPECT_EQ(GetPixel(memory.dc, 7, 2),
            RGB(200, 0, 0));  // where the right line, drawn last, meets it
  EXPECT_EQ(GetPixel(memory.dc, 4, 5), RGB(200, 0, 0));  // bottom at bottom - 1
  EXPECT_EQ(GetPixel(memory.dc, 7, 4), RGB(200, 0, 0));  // right at right - 1
  EXPECT_EQ(GetPixel(memory.dc, 8, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(memory.dc, 4, 6), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(memory.dc, 4, 4), RGB(255, 255, 255));
  DrawButtonFocusFrame(memory.dc, RECT{0, 0, 3, 3});
  EXPECT_EQ(GetPixel(memory.dc, 0, 0), RGB(144, 144, 144));
  EXPECT_EQ(GetPixel(memory.dc, 1, 1), RGB(255, 255, 255));
}

TEST(SkinDrawing, ChildRectIsInParentClientCoordinatesAndFontFollowsTheResolution) {
  SkinTestWindow& host = SkinTestWindow::shared();
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 231, 97, 12, 9,
                               host.parent(), nullptr, host.instance(), nullptr);
  RECT place;
  GetChildRectInParent(child, &place);
  EXPECT_EQ(place.left, 231);
  EXPECT_EQ(place.top, 97);
  EXPECT_EQ(place.right, 243);
  EXPECT_EQ(place.bottom, 106);

  HDC dc = GetDC(child);
  HFONT font = CreateControlFont(dc);
  ASSERT_NE(font, nullptr);
  if (GetDeviceCaps(dc, LOGPIXELSY) == 96) {
    EXPECT_EQ(font, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  } else {
    LOGFONTA info;
    GetObjectA(font, sizeof info, &info);
    EXPECT_EQ(info.lfHeight, 14);
    EXPECT_STREQ(info.lfFaceName, "Arial");
  }
  ReleaseControlFont(font);
  ReleaseDC(child, dc);
  host.clear();
}

}  // namespace

namespace {

std::vector<COLORREF> clientPixels(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(window);
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return pixels;
}

}  // namespace

// The paint resources kept for a window's life draw exactly what a paint that makes its own
// draws: the skin under each control, composited faces, faded and tinted looks, text, the
// slider's repair under a faded thumb.
TEST(SkinPaint, KeptResourcesDrawWhatPerPaintResourcesDraw) {
  SkinTestWindow& host = SkinTestWindow::shared();
  ASSERT_TRUE(RegisterControlClasses(host.instance()));
  HBITMAP skin = host.skin();
  HWND box = host.create(kValueEditClassName, 0x0003, 10004, 26, 142, 40, 21, skin);
  HWND button = host.create(kPushButtonClassName, 0, 10100, 16, 16, 76, 21, skin);
  HWND slider = host.create(kSliderClassName, 0, 10005, 81, 142, 130, 20, skin);
  SendMessageA(box, VALBOXM_SETIMAGE, WPARAM(FindSkinImage(host.instance(), IDR_VALUE_BOX_FACE)),
               0);
  SetWindowTextA(box, "-13.5");
  SendMessageA(button, PUSHBTNM_SETIMAGES,
               WPARAM(FindSkinImage(host.instance(), IDR_WIDE_BUTTON_UP)),
               LPARAM(FindSkinImage(host.instance(), IDR_WIDE_BUTTON_DOWN)));
  SetWindowTextA(button, "Bypass");
  SendMessageA(button, PUSHBTNM_SETLATCH, 1, 0);
  SendMessageA(slider, SLIDERM_SETTHUMBIMAGE,
               WPARAM(FindSkinImage(host.instance(), IDR_SLIDER_THUMB)), 0);
  SendMessageA(slider, SLIDERM_SETRANGE, 0, 100);
  SendMessageA(slider, SLIDERM_SETPOS, 40, 0);
  EnableWindow(slider, FALSE);
  auto paintAll = [&] {
    std::vector<std::vector<COLORREF>> shown;
    for (HWND control : {box, button, slider}) {
      RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      shown.push_back(clientPixels(control));
    }
    return shown;
  };
  const auto own = paintAll();
  HDC dc = GetDC(host.parent());
  ASSERT_TRUE(KeepSkinPaintResources(skin, dc));
  ReleaseDC(host.parent(), dc);
  const auto kept = paintAll();
  ReleaseSkinPaintResources(skin);
  const char* names[] = {"value box", "push button", "slider"};
  for (int i = 0; i < 3; ++i) {
    size_t first = 0;
    while (first < own[i].size() && own[i][first] == kept[i][first]) ++first;
    EXPECT_EQ(first, own[i].size())
        << names[i] << ": first pixel that differs, of " << own[i].size();
  }
  host.clear();
  UnregisterControlClasses(host.instance());
}
