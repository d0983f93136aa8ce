// The slider: a skinned track with an image thumb holding one integer in an integer range.
// Dragging is relative (the pointer hides while the value follows the movement and goes back
// onto the thumb afterwards), the wheel speeds up when turned fast, and the keys step, page and
// jump to the ends. Every change is told at once (SliderChanged, then SliderChangeEnded after
// a key or wheel turn, or after a drag that moved). Its geometry is slider_math.h.
#pragma once

#include <cstdint>

#include "controls/control.h"
#include "controls/slider_math.h"

class SliderControl : public Control {
public:
  // `vertical`: the value grows upwards; `trackBitmap`: a colour-keyed track bitmap replaces
  // the skin (the style bits SLIDERS_VERTICAL and SLIDERS_BITMAP).
  SliderControl(bool vertical, bool trackBitmap);

  int32_t value() const { return current; }
  // A new value, invalidated (and painted at once with paintNow); the same value does nothing.
  void setValue(int32_t value, bool paintNow = false);
  // Unchanged bounds do nothing; the first range also gives the page step when none was set.
  void setRange(int32_t minimum, int32_t maximum);
  void setAccelerated(bool on) { accelerated = on; }   // quadratic drag response
  void setTickStep(int32_t step) { tickStep = step; }  // 0: no ticks
  void setPageStep(int32_t step) { pageStep = step; }
  void setTickOffset(int32_t offset) { tickOffset = offset; }
  void setTrackBitmap(int bitmapId) { trackBitmapId = bitmapId; }
  void setThumbImage(SkinImage image) { thumbImage = image; }
  void setShowTrack(bool on) { showTrack = on; }  // groove and ticks
  void setThumbLength(int pixels) { thumbLength = pixels; }
  // The track bitmap's background and colour key (grey; darker on 8-bit screens).
  void setBitmapBackColour(uint32_t colour) { bitmapBackColour = colour; }

  bool takesFocus() const override { return true; }
  void pointerDown(PixelPoint at, bool doubleClick) override;
  void pointerMove(PixelPoint at) override;
  void pointerUp(PixelPoint at) override;
  void wheel(int wheelDelta, uint32_t timeMs) override;
  bool keyDown(ControlKey key) override;
  void focusChanged(bool focused) override;
  void paint(Canvas& canvas) override;
  // Never leaves the pointer hidden.
  void abandon() override;

private:
  void applyChange(int64_t change);
  void paintTrack(Canvas& canvas, const SliderTrack& track);
  void paintTrackBitmap(Canvas& canvas);
  SliderTrack track() const;
  int16_t along(PixelPoint at) const;
  bool recentrePointer();
  void putPointerBack();

  bool vertical;
  bool bitmapStyle;
  bool dragging = false;
  bool moved = false;         // the pointer moved during this drag
  bool skipNextMove = false;  // the next move only follows a re-centred pointer
  bool grabbedThumb = false;
  bool accelerated = false;
  bool showTrack = true;
  int16_t lastCoord = 0;        // along the track, control coordinates
  PixelPoint downPos = {0, 0};  // screen
  SkinImage thumbImage = nullptr;
  int trackBitmapId = 0;
  int32_t thumbPos = 0;  // from the last paint: left edge, or lower edge when vertical
  int32_t current = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t range = 0;
  int32_t tickStep;
  int32_t tickOffset = 0;
  uint32_t lastWheelTime = 0;
  int32_t pageStep = 0;  // 0 until set or derived from the first range
  int32_t thumbLength;
  uint32_t bitmapBackColour;
};
