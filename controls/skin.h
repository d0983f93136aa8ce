// Skin images and the GDI drawing primitives on Windows: resource lookup, the skin bitmap,
// compositing into a device context, colour-keyed blits, lines, focus frames, the control font
// and the paint resources kept for an editor window's life. The controls themselves paint into
// a canvas (canvas.h); these serve the editor's window and draw as the canvas does. Window
// thread only.
#pragma once

#include <windows.h>

#include "controls/skin_math.h"
#include "resources/resource_ids.h"

constexpr COLORREF kGlyphKeyColour = RGB(255, 0, 255);

// The format of a 32-bit top-down DIB of width x height: rows of 0x00RRGGBB words, as the
// canvas lays them out.
BITMAPINFO TopDown32BitmapInfo(int width, int height);

// First pixel of RCDATA image `id` in the module, or null when it is missing.
SkinImage FindSkinImage(HINSTANCE instance, int id);

// A screen-compatible bitmap from BITMAP resource `id`, or null when it is missing (then
// *palette is left untouched). *palette receives a realized palette for skins of 8 bits or
// fewer, else null. The caller deletes both.
HBITMAP LoadSkinBitmap(HINSTANCE instance, int id, HPALETTE* palette);

// Composites a whole width x height image at (x, y) of dc.
void CompositeImage(HDC dc, int x, int y, int width, int height, SkinImage image,
                    int minimumTransparency, uint32_t tint, int tintMarginStyle);

// Composites the width x height block at (sourceX, sourceY) of an image with rows
// imageRowLength pixels long (0: width) at (x, y) of dc. No tint.
void CompositeImageRect(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                        SkinImage image, int minimumTransparency, int imageRowLength);

// Copies a block of bitmap to (x, y) of dc, keeping the destination where the source is keyColour.
void BlitColorKeyed(HDC dc, int x, int y, HBITMAP bitmap, int sourceX, int sourceY, int width,
                    int height, COLORREF keyColour);

// One-pixel line, end point excluded.
void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);

void DrawButtonFocusFrame(HDC dc, const RECT& rect);  // grey
void DrawValueFocusFrame(HDC dc, const RECT& rect);   // red

// The window's rectangle in its parent's client coordinates.
void GetChildRectInParent(HWND window, RECT* rect);

// The caption and value font: the stock GUI font at 96 dpi, else Arial 14. Pass the result to
// ReleaseControlFont when done (it deletes only a created font).
HFONT CreateControlFont(HDC dc);
void ReleaseControlFont(HFONT font);

// Paint resources kept for an editor window's life instead of made at every paint (making
// and selecting bitmaps is what a paint spends most of its time on): a memory DC holding the
// skin and a paint buffer (a 32-bit DIB section) of the largest control's size. The editor
// keeps them from before it creates its controls (`compatible`: a DC of its window) until
// before it deletes the skin. A paint on another thread, of a larger control or while the kept
// buffer is in use makes its own, as without them.
bool KeepSkinPaintResources(HBITMAP skin, HDC compatible);
void ReleaseSkinPaintResources(HBITMAP skin);

// The kept buffer for one paint of a control over `skin`: its DC and pixels (rows `stride`
// words apart). False when there is none to take; give it back after the paint.
struct KeptPaintBuffer {
  HDC dc;
  uint32_t* bits;
  int stride;
};
bool TakeKeptPaintBuffer(HBITMAP skin, int width, int height, KeptPaintBuffer* buffer);
void GiveBackKeptPaintBuffer(HBITMAP skin);

// Copies the block (sourceX, sourceY, width, height) of the skin to (x, y) of dc, through the
// kept skin DC when there is one.
void CopySkinBlockTo(HDC dc, int x, int y, int width, int height, HBITMAP skin, int sourceX,
                     int sourceY);

// Copies the block (x, y, width, height) of the skin to the same place of dc (the editor's
// background).
void CopySkinRect(HDC dc, HBITMAP skin, int x, int y, int width, int height);
