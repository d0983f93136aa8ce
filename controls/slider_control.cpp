// The slider: relative pointer drag with a hidden pointer, speed-dependent wheel, keys.
#include "controls/slider_control.h"

#include "controls/text_painter.h"

namespace {

constexpr uint32_t kGrooveColour = rgbPixel(32, 32, 32);
constexpr uint32_t kDisabledGrooveColour = rgbPixel(160, 160, 160);
constexpr uint32_t kMajorTickColour = rgbPixel(80, 80, 80);
constexpr uint32_t kMinorTickColour = rgbPixel(136, 136, 136);
constexpr int kFirstTickStep = 20;

// A point as a mouse message's lParam carries it: the halves read back as unsigned 16-bit
// values by the grab-zone test, as on Windows.
uint32_t pointWord(PixelPoint at) {
  return uint32_t(uint16_t(at.x)) | uint32_t(uint16_t(at.y)) << 16;
}

}  // namespace

SliderControl::SliderControl(bool vertical, bool trackBitmap)
    : vertical(vertical),
      bitmapStyle(trackBitmap),
      tickStep(kFirstTickStep),
      thumbLength(kSliderDefaultThumbLength),
      bitmapBackColour(rgbPixel(152, 152, 152)) {}

SliderTrack SliderControl::track() const {
  const int length = bitmapStyle ? kSliderBitmapThumbLength : thumbLength;
  return {vertical, width(), height(), length, minimum, range};
}

int16_t SliderControl::along(PixelPoint at) const { return int16_t(vertical ? at.y : at.x); }

void SliderControl::setValue(int32_t value, bool paintNow) {
  if (value == current) return;
  current = value;
  site->invalidate();
  if (paintNow) site->paintNow();
}

void SliderControl::setRange(int32_t minimumValue, int32_t maximumValue) {
  if (minimumValue == minimum && maximumValue == maximum) return;
  minimum = minimumValue;
  maximum = maximumValue;
  range = maximum - minimum;
  if (pageStep == 0) pageStep = sliderDefaultPageStep(range, sliderExtent(track()));
  site->invalidate();
  site->updateNow();
}

// --- Painting -------------------------------------------------------------------------------

// Groove, the repair under a faded thumb, and the ticks.
void SliderControl::paintTrack(Canvas& canvas, const SliderTrack& t) {
  if (!showTrack) return;
  PixelLine groove[2];
  sliderGrooveLines(t, groove);
  const uint32_t grooveColour = enabled() ? kGrooveColour : kDisabledGrooveColour;
  drawLine(canvas, groove[0], grooveColour);
  drawLine(canvas, groove[1], grooveColour);
  if (!enabled()) {
    // Under the thumb as it is drawn now: where it stood at the last paint may be elsewhere
    // after a value change, which would leave the groove showing through the faded thumb.
    const int at = sliderStoredThumbPos(t, sliderPositionOf(t, current));
    site->paintSkin(canvas, sliderGrooveRepairRect(t, at));
  }
  if (tickStep == 0) return;
  for (const SliderTick& tick : sliderTicks(t, maximum, tickStep, tickOffset))
    drawLine(canvas, sliderTickLine(t, tick), tick.major ? kMajorTickColour : kMinorTickColour);
}

void SliderControl::paintTrackBitmap(Canvas& canvas) {
  fillRect(canvas, canvas.bounds(), bitmapBackColour);
  PixelBitmap bitmap;
  if (!site->loadBitmap(trackBitmapId, bitmap)) return;
  copyColourKeyed(canvas, 0, 0, PixelImage::of(bitmap), {0, 0, width(), height()},
                  bitmapBackColour);
}

void SliderControl::paint(Canvas& canvas) {
  const bool lit = enabled() && (dragging || site->hasFocus());
  const SliderTrack t = track();
  if (bitmapStyle) {
    paintTrackBitmap(canvas);
  } else {
    site->paintSkin(canvas, canvas.bounds());
    paintTrack(canvas, t);
  }
  const int p = sliderPositionOf(t, current);
  if (thumbImage) {
    const PixelRect thumb = sliderThumbRect(t, p, showTrack);
    compositeImage(canvas, thumb.left, thumb.top, thumb.width(), thumb.height(), thumbImage,
                   enabled() ? kOpaqueAsStored : kFadedThumb, lit ? kDefaultTint : kNoTint,
                   kTintEverywhere);
  }
  thumbPos = sliderStoredThumbPos(t, p);
}

// --- Input ----------------------------------------------------------------------------------

void SliderControl::applyChange(int64_t change) {
  current = sliderApplyChange(current, change, minimum, maximum);
  site->paintNow();
  site->notify(ControlEvent::SliderChanged, current, {0, 0});
  site->notify(ControlEvent::SliderChangeEnded, 0, {0, 0});
}

bool SliderControl::keyDown(ControlKey key) {
  int64_t change;
  switch (key) {
    case ControlKey::PageUp: change = pageStep; break;
    case ControlKey::PageDown: change = -int64_t(pageStep); break;
    case ControlKey::End: change = int64_t(maximum) - current; break;
    case ControlKey::Home: change = int64_t(minimum) - current; break;
    case ControlKey::Up:
    case ControlKey::Right: applyChange(1); return true;
    case ControlKey::Down:
    case ControlKey::Left: applyChange(-1); return true;
    default: return false;
  }
  if (change == 0) return false;
  applyChange(change);
  return true;
}

void SliderControl::wheel(int wheelDelta, uint32_t timeMs) {
  if (site->textEntryOpen()) return;
  const int32_t dt = int32_t(timeMs - lastWheelTime);
  lastWheelTime = timeMs;
  applyChange(sliderWheelChange(wheelDelta, dt));
}

void SliderControl::focusChanged(bool) { site->paintNow(); }

void SliderControl::pointerDown(PixelPoint at, bool doubleClick) {
  if (doubleClick) {
    site->notify(ControlEvent::SliderDoubleClicked, 0, at);
    return;
  }
  dragging = true;
  site->capturePointer();
  lastCoord = along(at);
  site->paintNow();
  site->hidePointer();
  moved = false;
  grabbedThumb = false;
  downPos = site->toScreen(at);
  site->takeFocus();
  grabbedThumb = sliderInGrabZone(vertical, thumbPos, pointWord(at));
  site->notify(ControlEvent::SliderDragBegan, 0, {0, 0});
}

// At the screen's edge the pointer goes back to the centre so that the drag can go on; the
// move this causes only re-bases lastCoord. Where the pointer cannot be moved (some X servers
// under Wine), the drag simply goes on from the events' own coordinates.
bool SliderControl::recentrePointer() {
  if (!site->warpPointer(sliderDesktopCentre(site->screenRect()))) return false;
  skipNextMove = true;
  return true;
}

void SliderControl::pointerMove(PixelPoint at) {
  if (!dragging) return;
  const PixelPoint screen = site->toScreen(at);
  if (!sliderPointerAwayFromEdge(site->screenRect(), screen) && recentrePointer()) return;
  const int16_t c = along(at);
  int delta = c - lastCoord;
  if (vertical) delta = -delta;
  lastCoord = c;
  moved = true;
  if (skipNextMove) {
    skipNextMove = false;
    return;
  }
  const int64_t change = accelerated ? sliderAcceleratedDelta(delta) : delta;
  current = sliderApplyChange(current, change, minimum, maximum);
  site->paintNow();
  site->notify(ControlEvent::SliderChanged, current, {0, 0});
}

void SliderControl::putPointerBack() {
  if (!grabbedThumb) {
    site->warpPointer(downPos);
    return;
  }
  site->warpPointer(sliderThumbGrabPoint(vertical, site->controlScreenRect(), thumbPos));
}

void SliderControl::pointerUp(PixelPoint) {
  if (!dragging) return;
  site->releasePointer();
  dragging = false;
  site->paintNow();
  if (moved) {
    putPointerBack();
    site->notify(ControlEvent::SliderChangeEnded, 0, {0, 0});
  }
  site->showPointer();
  site->notify(ControlEvent::SliderDragEnded, 0, {0, 0});
}

void SliderControl::abandon() {
  if (dragging) site->showPointer();
}
