#include "controls/slider_math.h"

int sliderExtent(const SliderTrack& track) { return track.vertical ? track.height : track.width; }

int sliderTravel(const SliderTrack& track) { return sliderExtent(track) - track.thumbLength; }

static int positionAlong(int64_t offset, int travel, int range) {
  if (range == 0) return 0;
  return static_cast<int>((offset * travel + range / 2) / range);
}

int sliderPositionOf(const SliderTrack& track, int value) {
  return positionAlong(int64_t(value) - track.minimum, sliderTravel(track), track.range);
}

int sliderDefaultPageStep(int range, int extent) {
  int divisor = extent - 4;
  if (divisor <= 0) divisor = 1;
  int step = static_cast<int>(int64_t(range) * 15 / divisor);
  return step <= 0 ? 1 : step;
}

int sliderApplyChange(int value, int64_t change, int minimum, int maximum) {
  int64_t v = int64_t(value) + change;
  if (v < minimum) return minimum;
  if (v > maximum) return maximum;
  return static_cast<int>(v);
}

int64_t sliderAcceleratedDelta(int delta) {
  int64_t square = int64_t(delta) * delta;
  if (delta > 0) return square / 2 + 1;
  if (delta < 0) return -(square / 2) - 1;
  return 0;
}

int64_t sliderWheelChange(int wheelDelta, int32_t millisecondsSincePrevious) {
  int64_t n = wheelNotches(wheelDelta);
  return n * (n < 0 ? -n : n) * wheelSpeedFactor(millisecondsSincePrevious);
}

std::vector<SliderTick> sliderTicks(const SliderTrack& track, int maximum, int tickStep,
                                    int tickOffset) {
  std::vector<SliderTick> ticks;
  if (tickStep <= 0) return ticks;
  int travel = sliderTravel(track);
  auto add = [&](int64_t t) {
    ticks.push_back({positionAlong(t - track.minimum, travel, track.range),
                     t == track.minimum || t == maximum || t == 0});
  };
  int64_t t = track.minimum;
  if (t <= maximum) add(t);
  for (t = int64_t(track.minimum) + tickOffset + tickStep; t <= maximum; t += tickStep) add(t);
  add(maximum);
  return ticks;
}

PixelLine sliderTickLine(const SliderTrack& track, const SliderTick& tick) {
  int at = tick.position + 12;
  if (track.vertical) return {track.width - (tick.major ? 8 : 6), at, track.width - 2, at};
  return {at, track.height - (tick.major ? 10 : 8), at, track.height - 4};
}

void sliderGrooveLines(const SliderTrack& track, PixelLine lines[2]) {
  if (track.vertical) {
    PixelRect work{0, 0, track.width - 4, track.height};
    int m = (work.left + work.right) / 2;
    lines[0] = {m, work.top + 4, m, work.bottom - 4};
    lines[1] = {m + 1, work.top + 4, m + 1, work.bottom - 4};
  } else {
    PixelRect work{0, 0, track.width, track.height - 4};
    int m = (work.top + work.bottom) / 2;
    lines[0] = {work.left + 4, m - 2, work.right - 4, m - 2};
    lines[1] = {work.left + 4, m - 1, work.right - 4, m - 1};
  }
}

PixelRect sliderThumbRect(const SliderTrack& track, int p, bool showTrack) {
  int length = track.thumbLength;
  if (!track.vertical) return {p, 0, p + length, kSliderThumbThickness};
  int y = track.height - length - p;
  int x = showTrack ? 2 : 0;
  int thickness = showTrack ? kSliderThumbThickness : kSliderBareThumbThickness;
  return {x, y, x + thickness, y + length};
}

int sliderStoredThumbPos(const SliderTrack& track, int p) {
  return track.vertical ? track.height - p : p;
}

PixelRect sliderGrooveRepairRect(const SliderTrack& track, int storedThumbPos) {
  int length = track.thumbLength - 3;
  if (track.vertical) {
    int top = storedThumbPos - track.thumbLength;
    return {0, top, track.width, top + length};
  }
  return {storedThumbPos, 0, storedThumbPos + length, track.height};
}

bool sliderInGrabZone(bool vertical, int storedThumbPos, uint32_t mouseLParam) {
  int x = int(mouseLParam & 0xFFFF);
  int y = int(mouseLParam >> 16);
  if (vertical) return storedThumbPos - 29 <= y && y < storedThumbPos - 5;
  return storedThumbPos <= x && x < storedThumbPos + kSliderGrabZoneLength;
}

PixelPoint sliderThumbGrabPoint(bool vertical, PixelRect window, int storedThumbPos) {
  if (vertical) return {(window.left + window.right) / 2 - 2, window.top + storedThumbPos - 16};
  return {window.left + storedThumbPos + 12, (window.top + window.bottom) / 2 - 2};
}

bool sliderPointerAwayFromEdge(PixelRect desktop, PixelPoint screen) {
  return desktop.left < screen.x && screen.x < desktop.right - 1 && desktop.top < screen.y &&
         screen.y < desktop.bottom - 1;
}

PixelPoint sliderDesktopCentre(PixelRect desktop) {
  return {(desktop.left + desktop.right) / 2, (desktop.top + desktop.bottom) / 2};
}
