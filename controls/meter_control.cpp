// The meter: an unlit image drawn whole, the lit image below the level, a held-peak line, all
// kept in the meter's own pixels.
#include "controls/meter_control.h"

#include <cstring>

namespace {

constexpr int kFrame = 2;  // both images have a 2-pixel frame around the lit area

}  // namespace

MeterControl::MeterControl(bool ballistics) : ballistics(ballistics) {}

int MeterControl::litArea() const { return height() - 2 * kFrame; }

MeterRows MeterControl::wantedRows() const {
  return meterRows(a, minimum, maximum, litArea(), ballistics);
}

void MeterControl::setRange(int32_t minimumLevel, int32_t maximumLevel) {
  minimum = minimumLevel;
  maximum = maximumLevel;
  drawn = false;
}

void MeterControl::setImages(SkinImage unlit, SkinImage lit) {
  unlitImage = unlit;
  litImage = lit;
  drawn = false;
}

void MeterControl::resetMaxima() {
  a.maximum = kMeterSilence;
  b.maximum = kMeterSilence;
}

// Lit-area rows firstRow up to endRow (excluded) of the unlit or the lit image, drawn at the
// same rows.
void MeterControl::drawRows(int firstRow, int endRow, bool lit) {
  if (firstRow >= endRow) return;
  Canvas target = buffer.canvas();
  copyImage(target, 0, firstRow + kFrame, PixelImage::of(images),
            {lit ? width() : 0, firstRow + kFrame, (lit ? width() : 0) + width(), endRow + kFrame});
}

// The lit-area rows of `band` drawn afresh: the unlit image, then the lit rows and the peak
// line where they reach into it, as a whole paint draws them.
void MeterControl::drawBand(int area, MeterRowBand band, MeterRows rows) {
  drawRows(band.first, band.end, false);
  drawRows(rows.litTop > band.first ? rows.litTop : band.first, area < band.end ? area : band.end,
           true);
  if (ballistics && rows.peakTop < area) {
    const int end = rows.peakTop + 2;
    drawRows(rows.peakTop > band.first ? rows.peakTop : band.first, end < band.end ? end : band.end,
             true);
  }
}

// After a level update only the rows where the bar or the peak line moved are drawn and
// invalidated; a bar that stands where it stood costs nothing.
void MeterControl::setLevels(int32_t levelA, int32_t levelB) {
  if (!ballistics) {
    a.level = levelA;
    b.level = levelB;
  } else {
    meterBallisticsStep(a, levelA, decay);
    meterBallisticsStep(b, levelB, decay);
  }
  if (!drawn) {
    site->invalidate();
    return;
  }
  const MeterRows rows = wantedRows();
  const MeterRowBand band = meterChangedRows(shown, rows, litArea());
  if (band.first >= band.end) return;
  drawBand(litArea(), band, rows);
  shown = rows;
  site->invalidate({0, band.first + kFrame, width(), band.end + kFrame});
}

// A drawn buffer is kept current by the level updates: a paint only copies it.
void MeterControl::paint(Canvas& canvas) {
  if (buffer.width != width() || buffer.height != height()) {
    buffer.resize(width(), height());
    images.resize(2 * width(), height());
    drawn = false;
  }
  if (!drawn && unlitImage && litImage) {
    Canvas both = images.canvas();
    compositeImage(both, 0, 0, width(), height(), unlitImage, kOpaqueAsStored, kNoTint,
                   kTintEverywhere);
    compositeImage(both, width(), 0, width(), height(), unlitImage, kOpaqueAsStored, kNoTint,
                   kTintEverywhere);
    compositeImage(both, width(), 0, width(), height(), litImage, kOpaqueAsStored, kNoTint,
                   kTintEverywhere);
    Canvas target = buffer.canvas();
    copyImage(target, 0, 0, PixelImage::of(images), {0, 0, width(), height()});
    const MeterRows rows = wantedRows();
    drawRows(rows.litTop, litArea(), true);
    if (ballistics && rows.peakTop < litArea()) drawRows(rows.peakTop, rows.peakTop + 2, true);
    shown = rows;
    drawn = true;
  }
  copyImage(canvas, 0, 0, PixelImage::of(buffer), {0, 0, width(), height()});
}
