// What every portable control shares: its size and enabling, the input it takes as typed calls
// (press, move, release, wheel with its time stamp, keys, focus), painting into a canvas, and
// the site through which it reaches whatever hosts it: a window of its class on Windows
// (controls/win32/), a place on a ControlSurface elsewhere. Window thread only.
#pragma once

#include <cstdint>

#include "controls/canvas.h"
#include "controls/control_geometry.h"

class TextPainter;

// What a control tells its owner. `value` carries, where noted, what the notification says.
enum class ControlEvent {
  // Push button (value 0).
  Clicked,
  Pressed,
  DoubleClicked,   // a double click on a button that takes them (else Pressed)
  PointerEntered,  // during a press
  PointerLeft,
  RightPressed,  // the owner's answer is returned to the pointer's system (Windows' LRESULT)
  // Slider.
  SliderChanged,        // value: the new value
  SliderDoubleClicked,  // asks for the default value
  SliderChangeEnded,    // after a key, a wheel turn or a drag that moved
  SliderDragBegan,      // a pointer drag's press, and its release (moved or not)
  SliderDragEnded,
  // Value box.
  ValueStepped,    // value: a signed step count; 0 asks the owner to show the value again
  ValueJumped,     // value: +1 (to the maximum, Home) or -1 (to the minimum, End)
  TextTyped,       // the box's text was replaced by what the user typed (box.text())
  ValueDragBegan,  // a pointer drag's press, and its end (the release, or the focus lost)
  ValueDragEnded,
  // Static text and static image.
  StaticClicked,
};

// clang-format off
enum class ControlKey { Other, Space, Return, Escape, Tab, Left, Right, Up, Down, PageUp,
                        PageDown, Home, End };
// clang-format on

// A control's way to its host. Coordinates are the control's own (0, 0 at its top-left)
// unless they say screen.
class ControlSite {
public:
  virtual ~ControlSite() = default;

  // Painting. invalidate: paint at the next paint; paintNow: paint the whole control at once;
  // updateNow: paint what is invalid at once. (A surface may paint all three at its next
  // flush: only Windows draws into the window outside a paint.)
  virtual void invalidate() = 0;
  virtual void invalidate(PixelRect part) = 0;
  virtual void paintNow() = 0;
  virtual void updateNow() = 0;
  // Copies the skin under the block r of the control into the canvas at r (black where there
  // is no skin): a control's background, and the repair of a part of it.
  virtual void paintSkin(Canvas& canvas, PixelRect r) = 0;
  virtual TextPainter& textPainter() = 0;
  // The pixels of a BITMAP resource of the plug-in; false when there is none.
  virtual bool loadBitmap(int id, PixelBitmap& bitmap) = 0;

  // Focus, enabling and the text a window of the control carries.
  virtual bool hasFocus() = 0;
  virtual void takeFocus() = 0;
  virtual void enabledChanged(bool enabled) = 0;
  virtual void textChanged(const char* text) = 0;

  // The pointer: held while pressed (events reach the control wherever the pointer goes),
  // hidden during a slider drag, moved back afterwards. Screen coordinates for warping.
  virtual void capturePointer() = 0;
  virtual void releasePointer() = 0;
  virtual void hidePointer() = 0;
  virtual void showPointer() = 0;  // as it was before hidePointer
  virtual PixelPoint toScreen(PixelPoint at) = 0;
  virtual PixelRect screenRect() = 0;  // the whole screen the pointer moves on
  virtual PixelRect controlScreenRect() = 0;
  // Moves the pointer; false when it did not get there (some X servers refuse under Wine).
  virtual bool warpPointer(PixelPoint screen) = 0;
  // Drops one press the system still holds for the control (the click that closed a popup
  // menu over a button); nothing where a press is never queued.
  virtual void dropPendingPress() = 0;

  // Tells the owner; `at` is the pointer for RightPressed and StaticClicked. The owner's
  // answer (0 when it has none).
  virtual intptr_t notify(ControlEvent event, int32_t value, PixelPoint at) = 0;

  // The in-place text entry over a value box: one at a time in the whole process. On opening
  // it shows `text` all selected in `place`; Return commits (ValueBoxControl::commitTypedText),
  // Escape, focus loss and CloseValueEditor discard it.
  virtual void openTextEntry(const char* text, PixelRect place) = 0;
  virtual bool textEntryOpen() = 0;
};

class Control {
public:
  virtual ~Control() = default;

  void attach(ControlSite* site) { this->site = site; }
  int width() const { return size.width(); }
  int height() const { return size.height(); }
  void setSize(int width, int height) { size = {0, 0, width, height}; }
  bool enabled() const { return isEnabled; }
  // Changes the enabling and repaints; the site hears of it (Windows: EnableWindow).
  void setEnabled(bool enabled);
  // Whether the pointer or Tab gives the control the keyboard focus.
  virtual bool takesFocus() const { return false; }
  // The keyboard focus, as its host has it.
  bool hasFocus() const { return site && site->hasFocus(); }
  void takeFocus() {
    if (site) site->takeFocus();
  }

  // Input, in the control's coordinates. A second press within the system's double-click time
  // and distance comes as pointerDown(at, true) instead of a plain press.
  virtual void pointerDown(PixelPoint at, bool doubleClick) {}
  virtual void pointerMove(PixelPoint at) {}
  virtual void pointerUp(PixelPoint at) {}
  virtual intptr_t rightPointerDown(PixelPoint at) { return 0; }
  // wheelDelta in the system's units (120 a notch), timeMs the event's time stamp.
  virtual void wheel(int wheelDelta, uint32_t timeMs) {}
  // True when the key was taken.
  virtual bool keyDown(ControlKey key) { return false; }
  virtual void keyUp(ControlKey key) {}
  virtual void focusChanged(bool focused) {}
  // The control goes (its window or its surface ends), maybe in the middle of a press: it
  // leaves nothing behind (the slider shows the pointer it hid).
  virtual void abandon() {}

  // The whole control into a canvas of its size.
  virtual void paint(Canvas& canvas) = 0;

protected:
  void invalidate() {
    if (site) site->invalidate();
  }

  ControlSite* site = nullptr;
  PixelRect size = {0, 0, 0, 0};
  bool isEnabled = true;

  friend void noteEnabling(Control& control, bool enabled);
};

// The enabling as the system reports it (Windows: WM_ENABLE): noted, not repainted, as a
// window's enabling changed from outside is not.
void noteEnabling(Control& control, bool enabled);
