// The meter: a vertical level bar from an unlit and a lit skin image, with optional falling
// ballistics, a held-peak line and a running maximum. No pointer, no notifications. It keeps
// its own pixels: a level update draws only the rows where the bar or the held-peak line moved,
// into them, and invalidates those rows; a paint copies them. Its arithmetic is meter_math.h.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/meter_math.h"

class MeterControl : public Control {
public:
  // `ballistics`: the falling bar and the held peak (the style bit METERS_BALLISTICS).
  explicit MeterControl(bool ballistics);

  // Levels in the range's units; channel b is tracked like a, never drawn. Invalidates the
  // rows that moved.
  void setLevels(int32_t a, int32_t b);
  // Since the last reset (kMeterSilence after it, until a level arrives).
  int32_t maximumA() const { return a.maximum; }
  int32_t maximumB() const { return b.maximum; }
  void resetMaxima();
  // These three take effect at the next whole paint; they invalidate nothing themselves.
  void setRange(int32_t minimum, int32_t maximum);
  void setImages(SkinImage unlit, SkinImage lit);
  void setDecay(int32_t unitsPerUpdate) { decay = unitsPerUpdate; }

  void paint(Canvas& canvas) override;

private:
  void drawRows(int firstRow, int endRow, bool lit);
  void drawBand(int litArea, MeterRowBand band, MeterRows rows);
  MeterRows wantedRows() const;
  int litArea() const;

  MeterChannel a;
  MeterChannel b;
  int32_t minimum = 0;
  int32_t maximum = 100;
  bool ballistics;
  int32_t decay = 20;
  SkinImage unlitImage = nullptr;
  SkinImage litImage = nullptr;
  // What the control shows, and beside it the unlit image with the lit one composited over
  // it: the rows of the bar are copied from there, composited once per set of images.
  PixelBitmap buffer;
  PixelBitmap images;
  bool drawn = false;        // the buffer holds a whole paint of both images
  MeterRows shown = {0, 0};  // what that paint left, kept up to date by the partial ones
};
