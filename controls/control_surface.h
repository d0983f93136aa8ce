// Controls hosted in one canvas, for systems without child windows (X11 here): each control at
// its place, later ones over earlier ones; the pointer routed by hitting (or to the control
// holding it during a press), the keys to the focused control, Tab and Shift+Tab through the
// controls that take the focus; damage kept as rectangles and painted into the surface's own
// pixels when the window asks, so that only what changed is put on the screen. It behaves as
// the Windows child windows do, message for message. Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/canvas.h"
#include "controls/control.h"

class TextPainter;
class ValueBoxControl;

// What the window system gives a surface.
class SurfaceHost {
public:
  virtual ~SurfaceHost() = default;

  // The window's pointer events wherever the pointer goes, while a control holds the pointer.
  virtual void grabPointer() = 0;
  virtual void ungrabPointer() = 0;
  virtual void hidePointer() = 0;
  virtual void showPointer() = 0;
  virtual PixelPoint surfaceToScreen(PixelPoint at) = 0;
  virtual PixelRect screenRect() = 0;
  // False when the pointer did not get there.
  virtual bool warpPointer(PixelPoint screen) = 0;

  virtual TextPainter& textPainter() = 0;
  // The pixels of a BITMAP resource of the plug-in; false when there is none.
  virtual bool loadBitmap(int id, PixelBitmap& bitmap) = 0;

  // A control's notification, with the id it was added with; the owner's answer.
  virtual intptr_t controlEvent(int id, ControlEvent event, int32_t value, PixelPoint at) = 0;
  // A press on no control, or on a disabled one (Windows closes an open text entry then).
  virtual void backgroundPressed(PixelPoint at) {}

  // The in-place text entry over a value box (`place` in surface coordinates), one at a time.
  // It shows `text` all selected and takes the keyboard: the surface's focus goes to none
  // meanwhile (the box hears of the loss, as on Windows). Return commits with
  // box.commitTypedText; Escape, a press elsewhere and the box's end discard it.
  virtual void openTextEntry(ValueBoxControl& box, const char* text, PixelRect place) = 0;
  virtual bool textEntryOpen() = 0;

  // There is damage to paint (the window may schedule a paint; paintDamage gives it).
  virtual void damaged() {}
};

class ControlSurface {
public:
  ControlSurface(SurfaceHost& host, int width, int height);
  ~ControlSurface();
  ControlSurface(const ControlSurface&) = delete;
  ControlSurface& operator=(const ControlSurface&) = delete;

  // What lies under the controls, the size of the surface (the skin and the band below it):
  // painted as the background and what a control takes as the skin under itself.
  void setBackground(const PixelImage& background);

  // Adds a control at `place`; the surface owns it. Null when control is.
  Control* add(std::unique_ptr<Control> control, int id, PixelRect place);
  Control* control(int id) const;
  PixelRect placeOf(int id) const;

  // Input from the window, in surface coordinates. A second press within the double-click
  // time and distance comes as pointerDown(at, true).
  void pointerDown(PixelPoint at, bool doubleClick);
  void pointerMove(PixelPoint at);
  void pointerUp(PixelPoint at);
  intptr_t rightPointerDown(PixelPoint at);
  // To the control under the pointer when it takes the focus and is enabled, else to the
  // focused one.
  void wheel(PixelPoint at, int wheelDelta, uint32_t timeMs);
  // To the focused control; a Tab it does not take moves the focus (backwards with shift).
  bool keyDown(ControlKey key, bool shift = false);
  void keyUp(ControlKey key);
  // The window lost the pointer to another one: a held press ends where it is.
  void pointerLost();

  // The keyboard focus within the surface (null: none).
  void focus(Control* control);
  Control* focused() const { return focusedControl; }
  void focusNext(bool backwards);

  // Damage: what the controls invalidated, and what the window asks to have again (an expose).
  bool hasDamage() const { return !damage.empty(); }
  void invalidate(PixelRect r);
  // Paints the damage into the surface's pixels: the background, then every control that meets
  // it, whole, in order (with whatever overlaps those, so that each keeps its own pixels).
  // Returns the rectangles painted, to be put on the screen.
  std::vector<PixelRect> paintDamage();
  // Paints into pixels the window gives instead of the surface's own (a shared-memory image, a
  // DIB section whose DC a GDI text painter draws into): the surface's size, alive while used.
  // The whole surface is damaged.
  void paintInto(const Canvas& target);
  // Where the surface paints.
  const Canvas& canvas() const { return target; }
  int width() const { return target.width; }
  int height() const { return target.height; }

private:
  struct Placed;
  class Site;
  Placed* placedAt(PixelPoint at, bool enabledOnly) const;
  Placed* placedOf(const Control* control) const;
  PixelRect paintArea(PixelRect area);

  SurfaceHost& host;
  PixelBitmap ownPixels;
  Canvas target;
  PixelBitmap background;
  std::vector<std::unique_ptr<Placed>> placed;
  std::vector<PixelRect> damage;
  Control* focusedControl = nullptr;
  Control* pointerHolder = nullptr;
};
