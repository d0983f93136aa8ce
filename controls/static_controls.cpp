// The static text over the skin and the static bitmap.
#include "controls/static_controls.h"

#include <cstring>

void StaticTextControl::setText(const char* text) {
  if (!text) text = "";
  std::strncpy(shown, text, kTextChars);
  shown[kTextChars] = '\0';
  site->invalidate();
  site->textChanged(text);
}

void StaticTextControl::pointerDown(PixelPoint at, bool) {
  site->notify(ControlEvent::StaticClicked, 0, at);
}

void StaticTextControl::paint(Canvas& canvas) {
  site->paintSkin(canvas, canvas.bounds());
  site->textPainter().drawText(canvas, font, shown, int(std::strlen(shown)), canvas.bounds(),
                               rgbPixel(0, 0, 0), TextAlign::Centre);
}

void StaticImageControl::setBitmap(int bitmapId) {
  bitmap = bitmapId;
  site->invalidate();
}

void StaticImageControl::pointerDown(PixelPoint at, bool) {
  if (reportsClicks) site->notify(ControlEvent::StaticClicked, 0, at);
}

// Where the bitmap is smaller than the control, or none is set, the background shows.
void StaticImageControl::paint(Canvas& canvas) {
  fillRect(canvas, canvas.bounds(), background);
  if (bitmap < 0) return;
  if (loadedId != bitmap) {
    loadedId = bitmap;
    if (!site->loadBitmap(bitmap, loaded)) loaded = PixelBitmap();
  }
  copyImage(canvas, 0, 0, PixelImage::of(loaded), {0, 0, width(), height()});
}
