// Skin images, the skin bitmap and the drawing primitives of the skinned controls.
#include "controls/skin.h"

#include <cstring>
#include <vector>

#include "controls/bitmap_file.h"

BITMAPINFO TopDown32BitmapInfo(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

SkinImage FindSkinImage(HINSTANCE instance, int id) {
  HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_RCDATA);
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(instance, resource);
  if (!loaded) return nullptr;
  return static_cast<SkinImage>(LockResource(loaded));
}

namespace {

int colourTableEntries(const BITMAPINFOHEADER& header) {
  return header.biBitCount <= 8 ? 1 << header.biBitCount : 0;
}

HPALETTE createRealizedPalette(HDC screen, const BITMAPINFOHEADER& header) {
  const int entries = colourTableEntries(header);
  const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(&header) +
                                                          header.biSize);
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = WORD(entries);
  for (int i = 0; i < entries; ++i) {
    logical->palPalEntry[i].peRed = table[i].rgbRed;
    logical->palPalEntry[i].peGreen = table[i].rgbGreen;
    logical->palPalEntry[i].peBlue = table[i].rgbBlue;
    logical->palPalEntry[i].peFlags = 0;
  }
  HPALETTE palette = CreatePalette(logical);
  if (palette) {
    SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
  }
  return palette;
}

}  // namespace

HBITMAP LoadSkinBitmap(HINSTANCE instance, int id, HPALETTE* palette) {
  HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_BITMAP);
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(instance, resource);
  const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  const DWORD size = SizeofResource(instance, resource);
  if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const BITMAPINFOHEADER& header = *reinterpret_cast<const BITMAPINFOHEADER*>(data);
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biBitCount == 0 ||
      header.biSize + colourTableEntries(header) * sizeof(RGBQUAD) > size)
    return nullptr;

  HDC screen = GetDC(nullptr);
  HPALETTE created = nullptr;
  if (header.biBitCount <= 8) created = createRealizedPalette(screen, header);
  if (palette) *palette = created;

  const size_t tableBytes = colourTableEntries(header) * sizeof(RGBQUAD);
  const BYTE* bits = data + header.biSize + tableBytes;
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(data);
  std::vector<BYTE> expandedInfo, expandedBits;
  if (header.biCompression == BI_RLE8 && header.biWidth > 0 && header.biHeight > 0) {
    const int width = header.biWidth, height = header.biHeight;
    const int stride = (width + 3) & ~3;
    expandedBits.assign(size_t(stride) * height, 0);
    const size_t streamEntries = header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount;
    const size_t streamStart = header.biSize + streamEntries * sizeof(RGBQUAD);
    if (streamStart < size)
      expandRle8(data + streamStart, size - streamStart, expandedBits.data(), width, height,
                 stride);  // rows bottom-up, as the bitmap stores them
    expandedInfo.assign(data, data + header.biSize + tableBytes);
    BITMAPINFOHEADER* copy = reinterpret_cast<BITMAPINFOHEADER*>(expandedInfo.data());
    copy->biCompression = BI_RGB;
    copy->biSizeImage = 0;
    info = reinterpret_cast<const BITMAPINFO*>(expandedInfo.data());
    bits = expandedBits.data();
  }

  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

namespace {

constexpr int kKeptWidth = 256;  // the largest control: a 186 x 20 slider, a 12 x 120 meter
constexpr int kKeptHeight = 128;
constexpr int kKeptSets = 4;  // editor windows open on one thread

struct KeptResources {
  HBITMAP skin;
  HDC skinDC;
  HGDIOBJ skinPrevious;
  HDC bufferDC;
  HBITMAP buffer;  // a top-down 32-bit DIB section: the controls paint into its pixels
  HGDIOBJ bufferPrevious;
  uint32_t* bufferBits;
  bool bufferInUse;
};

// Each thread's own: the editor and its controls paint on its window's thread.
thread_local KeptResources keptSets[kKeptSets];

KeptResources* keptForSkin(HBITMAP skin) {
  if (!skin) return nullptr;
  for (KeptResources& k : keptSets)
    if (k.skin == skin) return &k;
  return nullptr;
}

void releaseKept(KeptResources& k) {
  if (k.skinDC) SelectObject(k.skinDC, k.skinPrevious);
  if (k.bufferDC) SelectObject(k.bufferDC, k.bufferPrevious);
  for (HDC dc : {k.skinDC, k.bufferDC})
    if (dc) DeleteDC(dc);
  if (k.buffer) DeleteObject(k.buffer);
  std::memset(&k, 0, sizeof k);
}

// Reads the block at (x, y) of dc as top-down 0x00RRGGBB words, lets `change` work on them,
// and writes the block back.
template <typename Change>
void changeBlock(HDC dc, int x, int y, int width, int height, Change change) {
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP block = CreateCompatibleBitmap(dc, width, height);
  if (!memory || !block) {
    if (block) DeleteObject(block);
    if (memory) DeleteDC(memory);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, block);
  BitBlt(memory, 0, 0, width, height, dc, x, y, SRCCOPY);

  BITMAPINFO info = TopDown32BitmapInfo(width, height);
  std::vector<uint32_t> pixels(size_t(width) * height);
  SelectObject(memory, previous);  // GetDIBits wants the bitmap out of any DC
  if (GetDIBits(memory, block, 0, height, pixels.data(), &info, DIB_RGB_COLORS)) {
    change(pixels.data());
    SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, pixels.data(), &info,
                      DIB_RGB_COLORS);
  }
  DeleteObject(block);
  DeleteDC(memory);
}

}  // namespace

void CompositeImage(HDC dc, int x, int y, int width, int height, SkinImage image,
                    int minimumTransparency, uint32_t tint, int tintMarginStyle) {
  if (width <= 0 || height <= 0 || !image) return;
  changeBlock(dc, x, y, width, height, [&](uint32_t* pixels) {
    compositePixels(pixels, width, height, image, 0, 0, width, minimumTransparency, tint,
                    tintMarginStyle);
  });
}

void CompositeImageRect(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                        SkinImage image, int minimumTransparency, int imageRowLength) {
  if (width <= 0 || height <= 0 || !image) return;
  changeBlock(dc, x, y, width, height, [&](uint32_t* pixels) {
    compositePixels(pixels, width, height, image, sourceX, sourceY, imageRowLength,
                    minimumTransparency, kNoTint, kTintEverywhere);
  });
}

void BlitColorKeyed(HDC dc, int x, int y, HBITMAP bitmap, int sourceX, int sourceY, int width,
                    int height, COLORREF keyColour) {
  if (!bitmap || width <= 0 || height <= 0) return;
  HDC source = CreateCompatibleDC(dc);
  HDC imageDC = CreateCompatibleDC(dc);
  HDC maskDC = CreateCompatibleDC(dc);
  HDC workDC = CreateCompatibleDC(dc);
  HBITMAP image = CreateCompatibleBitmap(dc, width, height);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HBITMAP work = CreateCompatibleBitmap(dc, width, height);
  if (source && imageDC && maskDC && workDC && image && mask && work) {
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldImage = SelectObject(imageDC, image);
    HGDIOBJ oldMask = SelectObject(maskDC, mask);
    HGDIOBJ oldWork = SelectObject(workDC, work);

    BitBlt(imageDC, 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    SetBkColor(imageDC, keyColour);
    BitBlt(maskDC, 0, 0, width, height, imageDC, 0, 0, SRCCOPY);  // key -> 1, others -> 0
    BitBlt(workDC, 0, 0, width, height, dc, x, y, SRCCOPY);

    for (HDC each : {workDC, imageDC}) {
      SetTextColor(each, RGB(0, 0, 0));
      SetBkColor(each, RGB(255, 255, 255));
    }
    BitBlt(workDC, 0, 0, width, height, maskDC, 0, 0, SRCAND);  // keep background at the key
    BitBlt(maskDC, 0, 0, width, height, nullptr, 0, 0, DSTINVERT);
    BitBlt(imageDC, 0, 0, width, height, maskDC, 0, 0, SRCAND);  // key pixels become black
    BitBlt(workDC, 0, 0, width, height, imageDC, 0, 0, SRCPAINT);
    BitBlt(dc, x, y, width, height, workDC, 0, 0, SRCCOPY);

    SelectObject(source, oldSource);
    SelectObject(imageDC, oldImage);
    SelectObject(maskDC, oldMask);
    SelectObject(workDC, oldWork);
  }
  for (HBITMAP each : {image, mask, work})
    if (each) DeleteObject(each);
  for (HDC each : {source, imageDC, maskDC, workDC})
    if (each) DeleteDC(each);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 0, colour);
  if (!pen) return;
  HGDIOBJ previous = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

namespace {

void drawFrame(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  DrawLine(dc, r.left, r.top, r.right, r.top, topLeft);
  DrawLine(dc, r.left, r.top, r.left, r.bottom, topLeft);
  DrawLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, bottomRight);
  DrawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, bottomRight);
}

}  // namespace

void DrawButtonFocusFrame(HDC dc, const RECT& rect) {
  drawFrame(dc, rect, RGB(144, 144, 144), RGB(144, 144, 144));
}

void DrawValueFocusFrame(HDC dc, const RECT& rect) {
  drawFrame(dc, rect, RGB(225, 0, 0), RGB(200, 0, 0));
}

void GetChildRectInParent(HWND window, RECT* rect) {
  GetWindowRect(window, rect);
  POINT corner = {rect->left, rect->top};
  HWND parent = GetParent(window);
  if (parent) ScreenToClient(parent, &corner);
  OffsetRect(rect, corner.x - rect->left, corner.y - rect->top);
}

HFONT CreateControlFont(HDC dc) {
  if (GetDeviceCaps(dc, LOGPIXELSY) == 96)
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

void ReleaseControlFont(HFONT font) {
  if (font && font != static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) DeleteObject(font);
}

bool KeepSkinPaintResources(HBITMAP skin, HDC compatible) {
  if (!skin || !compatible || keptForSkin(skin)) return false;
  KeptResources* k = nullptr;
  for (KeptResources& each : keptSets)
    if (!each.skin && !k) k = &each;
  if (!k) return false;
  BITMAPINFO info = TopDown32BitmapInfo(kKeptWidth, kKeptHeight);
  void* bits = nullptr;
  k->skinDC = CreateCompatibleDC(compatible);
  k->bufferDC = CreateCompatibleDC(compatible);
  k->buffer = CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  k->bufferBits = static_cast<uint32_t*>(bits);
  if (!k->skinDC || !k->bufferDC || !k->buffer || !bits) {
    releaseKept(*k);
    return false;
  }
  k->skinPrevious = SelectObject(k->skinDC, skin);
  k->bufferPrevious = SelectObject(k->bufferDC, k->buffer);
  k->skin = skin;
  return true;
}

void ReleaseSkinPaintResources(HBITMAP skin) {
  if (KeptResources* k = keptForSkin(skin)) releaseKept(*k);
}

bool TakeKeptPaintBuffer(HBITMAP skin, int width, int height, KeptPaintBuffer* buffer) {
  KeptResources* k = keptForSkin(skin);
  if (!k || k->bufferInUse || width > kKeptWidth || height > kKeptHeight) return false;
  k->bufferInUse = true;
  *buffer = {k->bufferDC, k->bufferBits, kKeptWidth};
  return true;
}

void GiveBackKeptPaintBuffer(HBITMAP skin) {
  if (KeptResources* k = keptForSkin(skin)) k->bufferInUse = false;
}

void CopySkinRect(HDC dc, HBITMAP skin, int x, int y, int width, int height) {
  CopySkinBlockTo(dc, x, y, width, height, skin, x, y);
}

void CopySkinBlockTo(HDC dc, int x, int y, int width, int height, HBITMAP skin, int sourceX,
                     int sourceY) {
  if (!skin || width <= 0 || height <= 0) return;
  if (KeptResources* k = keptForSkin(skin)) {
    BitBlt(dc, x, y, width, height, k->skinDC, sourceX, sourceY, SRCCOPY);
    return;
  }
  HDC skinDC = CreateCompatibleDC(dc);
  if (!skinDC) return;
  HGDIOBJ previous = SelectObject(skinDC, skin);
  BitBlt(dc, x, y, width, height, skinDC, sourceX, sourceY, SRCCOPY);
  SelectObject(skinDC, previous);
  DeleteDC(skinDC);
}
