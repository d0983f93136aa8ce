// Arithmetic of "qz:Slider": thumb and tick positions, page step, drag acceleration, wheel
// changes, the grab zone and where the pointer goes back after a drag. Plain numbers only.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/control_geometry.h"

constexpr int kSliderDefaultThumbLength = 29;
constexpr int kSliderBitmapThumbLength = 11;
constexpr int kSliderThumbThickness = 16;      // thumb image height (horizontal)
constexpr int kSliderBareThumbThickness = 18;  // vertical thumb without a track
constexpr int kSliderGrabZoneLength = 26;

// The numbers that place the thumb: client size, orientation, range and thumb length.
struct SliderTrack {
  bool vertical;
  int width;   // client width
  int height;  // client height
  int thumbLength;
  int minimum;
  int range;  // maximum - minimum
};

int sliderExtent(const SliderTrack& track);  // height when vertical, else width
int sliderTravel(const SliderTrack& track);  // extent - thumb length

// Pixel position of value v along the travel (unclamped value; 0 for an empty range).
int sliderPositionOf(const SliderTrack& track, int value);

// Page step a range gets when none was set: range * 15 / (extent - 4), at least 1.
int sliderDefaultPageStep(int range, int extent);

// value + change, limited to [minimum, maximum] (minimum checked first).
int sliderApplyChange(int value, int64_t change, int minimum, int maximum);

// Accelerated drag response: d*d/2 + 1 with the sign of d; 0 stays 0.
int64_t sliderAcceleratedDelta(int delta);

// Change of one wheel message: n * |n| * speed factor.
int64_t sliderWheelChange(int wheelDelta, int32_t millisecondsSincePrevious);

struct SliderTick {
  int position;  // pixels along the travel
  bool major;    // minimum, maximum or 0
};

// Ticks at minimum, minimum + offset + step, then every step up to maximum, and at maximum.
// A step of 0 or below has no ticks.
std::vector<SliderTick> sliderTicks(const SliderTrack& track, int maximum, int tickStep,
                                    int tickOffset);

// The line of one tick: across the track's lower (or right) edge.
PixelLine sliderTickLine(const SliderTrack& track, const SliderTick& tick);

// The two groove lines along the track's middle (the working rectangle is 4 pixels short of
// the client on the side the ticks use).
void sliderGrooveLines(const SliderTrack& track, PixelLine lines[2]);

// Where the thumb image goes for thumb position p.
PixelRect sliderThumbRect(const SliderTrack& track, int p, bool showTrack);

// The stored thumb position after a paint: horizontal its left edge, vertical its lower edge.
int sliderStoredThumbPos(const SliderTrack& track, int p);

// The block of skin that covers the groove where the thumb stood (disabled look).
PixelRect sliderGrooveRepairRect(const SliderTrack& track, int storedThumbPos);

// Whether a press at client (x, y), read as unsigned 16-bit values, lands on the thumb.
bool sliderInGrabZone(bool vertical, int storedThumbPos, uint32_t mouseLParam);

// Where the pointer goes back onto the thumb after a drag; window in screen coordinates.
PixelPoint sliderThumbGrabPoint(bool vertical, PixelRect window, int storedThumbPos);

// Whether a screen point lies strictly inside the desktop, shrunk by one pixel right and bottom;
// outside, a drag re-centres the pointer.
bool sliderPointerAwayFromEdge(PixelRect desktop, PixelPoint screen);
PixelPoint sliderDesktopCentre(PixelRect desktop);
