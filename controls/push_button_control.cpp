// The push button: press, click and latch looks over the skin.
#include "controls/push_button_control.h"

#include "controls/push_button_math.h"
#include "controls/text_painter.h"
#include "resources/resource_ids.h"

namespace {

constexpr uint32_t kCaptionColour = rgbPixel(64, 64, 64);
constexpr uint32_t kDisabledCaptionColour = rgbPixel(128, 128, 128);
constexpr uint32_t kArrowColour = rgbPixel(64, 64, 64);
constexpr uint32_t kGlyphKey = rgbPixel(255, 0, 255);

// A point as a mouse message's lParam carries it, read back unsigned by the hit test.
uint32_t pointWord(PixelPoint at) {
  return uint32_t(uint16_t(at.x)) | uint32_t(uint16_t(at.y)) << 16;
}

// The face a memory DC draws for a button without images: GDI's Rectangle with the default
// pen and brush, a black frame around white.
void plainRectangle(Canvas& canvas, int width, int height) {
  fillRect(canvas, {0, 0, width, height}, rgbPixel(0, 0, 0));
  fillRect(canvas, {1, 1, width - 1, height - 1}, rgbPixel(255, 255, 255));
}

}  // namespace

PushButtonControl::PushButtonControl(bool menuArrow, bool cycleGlyph)
    : menuArrow(menuArrow), cycleGlyph(cycleGlyph), tint(kDefaultTint) {}

bool PushButtonControl::setCaption(const char* caption) {
  if (hasCaption && caption && text == caption) return false;
  hasCaption = caption != nullptr;
  text = caption ? caption : "";
  site->invalidate();  // the next paint shows it
  site->textChanged(caption);
  return true;
}

void PushButtonControl::setLatch(bool latched, bool paintNow) {
  if (latched == isLatched && !paintNow) return;
  isLatched = latched;
  site->invalidate();
  if (paintNow) site->paintNow();
}

void PushButtonControl::redraw(bool paintNow) {
  site->invalidate();
  if (paintNow) site->paintNow();
}

void PushButtonControl::paint(Canvas& canvas) {
  site->paintSkin(canvas, canvas.bounds());
  const SkinImage face = drawnDown && pressedImage ? pressedImage : releasedImage;
  if (face)
    compositeImage(canvas, 0, 0, width(), height(), face,
                   enabled() ? kOpaqueAsStored : kFadedButton, isLatched ? tint : kNoTint,
                   pushButtonTintMargin(isLatched, tightRing));
  else
    plainRectangle(canvas, width(), height());

  const PixelRect content = pushButtonContentRect(width(), height(), drawnDown);
  PixelRect r = content;
  if (hasCaption) {
    r = pushButtonCaptionRect(content, menuArrow || cycleGlyph);
    site->textPainter().drawText(canvas, FontRole::Control, text.c_str(), int(text.size()), r,
                                 enabled() ? kCaptionColour : kDisabledCaptionColour,
                                 menuArrow || cycleGlyph ? TextAlign::Left : TextAlign::Centre);
  }
  if (menuArrow) {
    PixelLine lines[4];
    pushButtonArrowLines(r, lines);
    for (const PixelLine& l : lines) drawLine(canvas, l, kArrowColour);
  }
  if (cycleGlyph) {
    PixelBitmap glyph;
    if (site->loadBitmap(IDB_CYCLE_GLYPH, glyph)) {
      const PixelPoint at = pushButtonGlyphOrigin(r);
      copyColourKeyed(canvas, at.x, at.y, PixelImage::of(glyph), {0, 0, kGlyphWidth, kGlyphHeight},
                      kGlyphKey);
    }
  }
  if (site->hasFocus()) drawButtonFocusFrame(canvas, pushButtonFocusRect(content, focusInsets));
}

void PushButtonControl::buttonDown(bool doubleClick) {
  drawnDown = true;
  site->paintNow();
  if (press == Press::None) press = Press::Pointer;
  pointerInside = true;
  site->capturePointer();
  site->takeFocus();
  site->notify(doubleClick && doubleClicks ? ControlEvent::DoubleClicked : ControlEvent::Pressed, 0,
               {0, 0});
}

void PushButtonControl::buttonUp() {
  if (press == Press::None) return;
  press = Press::None;
  site->releasePointer();
  drawnDown = false;
  site->paintNow();
  if (pointerInside) site->notify(ControlEvent::Clicked, 0, {0, 0});
}

void PushButtonControl::pointerDown(PixelPoint, bool doubleClick) { buttonDown(doubleClick); }

void PushButtonControl::pointerUp(PixelPoint) { buttonUp(); }

void PushButtonControl::pointerMove(PixelPoint at) {
  if (press != Press::Pointer) return;
  const bool inside = pushButtonHit(pointWord(at), width(), height());
  if (inside == pointerInside) return;
  pointerInside = inside;
  drawnDown = inside;
  site->paintNow();
  site->notify(inside ? ControlEvent::PointerEntered : ControlEvent::PointerLeft, 0, {0, 0});
}

intptr_t PushButtonControl::rightPointerDown(PixelPoint at) {
  return site->notify(ControlEvent::RightPressed, 0, at);
}

bool PushButtonControl::keyDown(ControlKey key) {
  if (key != ControlKey::Space) return false;
  press = Press::Key;
  buttonDown(false);
  return true;
}

void PushButtonControl::keyUp(ControlKey key) {
  if (key != ControlKey::Space) pointerInside = false;  // another key ends a press unclicked
  buttonUp();
}

void PushButtonControl::release() {
  buttonUp();
  site->dropPendingPress();
}

void PushButtonControl::focusChanged(bool) { site->paintNow(); }
