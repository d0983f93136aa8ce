// The control surface with controls of one colour each: later controls lie over earlier ones
// wherever something is painted, presses go to the topmost enabled control, a held press ends
// when the window loses the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/control_surface.h"
#include "controls/text_painter.h"

namespace {

class Plain : public Control {
public:
  explicit Plain(uint32_t colour) : colour(colour) {}
  void paint(Canvas& canvas) override { fillRect(canvas, canvas.bounds(), colour); }
  void pointerDown(PixelPoint at, bool) override {
    presses.push_back(at);
    site->capturePointer();
  }
  void pointerUp(PixelPoint) override {
    ++releases;
    site->releasePointer();
  }
  // A new colour, but only a part of the control asked to be painted (as the meter asks for
  // the rows that moved): the control still paints itself whole.
  void setColour(uint32_t c, PixelRect part) {
    colour = c;
    site->invalidate(part);
  }

  uint32_t colour;
  std::vector<PixelPoint> presses;
  int releases = 0;
};

class NoText : public TextPainter {
public:
  int textWidth(FontRole, const char*, int) override { return 0; }
  void drawText(Canvas&, FontRole, const char*, int, PixelRect, uint32_t, TextAlign) override {}
};

class Host : public SurfaceHost {
public:
  void grabPointer() override { grabbed = true; }
  void ungrabPointer() override { grabbed = false; }
  void hidePointer() override {}
  void showPointer() override {}
  PixelPoint surfaceToScreen(PixelPoint at) override { return at; }
  PixelRect screenRect() override { return {0, 0, 100, 100}; }
  bool warpPointer(PixelPoint) override { return true; }
  TextPainter& textPainter() override { return text; }
  bool loadBitmap(int, PixelBitmap&) override { return false; }
  intptr_t controlEvent(int, ControlEvent, int32_t, PixelPoint) override { return 0; }
  void backgroundPressed(PixelPoint) override { ++backgroundPresses; }
  void openTextEntry(ValueBoxControl&, const char*, PixelRect) override {}
  bool textEntryOpen() override { return false; }

  NoText text;
  bool grabbed = false;
  int backgroundPresses = 0;
};

uint32_t pixelAt(const ControlSurface& surface, int x, int y) { return surface.canvas().row(y)[x]; }

struct Overlapping : ::testing::Test {
  Overlapping() {
    under = static_cast<Plain*>(
        surface.add(std::make_unique<Plain>(0x111111), 1, {10, 10, 30, 20}));
    over = static_cast<Plain*>(surface.add(std::make_unique<Plain>(0x222222), 2, {28, 10, 40, 20}));
    surface.paintDamage();
  }
  Host host;
  ControlSurface surface{host, 50, 30};
  Plain* under;
  Plain* over;
};

}  // namespace

TEST_F(Overlapping, AControlPaintedAgainLeavesTheLaterOneOnTop) {
  EXPECT_EQ(pixelAt(surface, 29, 15), 0x222222u);
  under->setColour(0x333333, {0, 0, 4, 4});
  const std::vector<PixelRect> painted = surface.paintDamage();
  EXPECT_EQ(pixelAt(surface, 20, 15), 0x333333u);
  EXPECT_EQ(pixelAt(surface, 29, 15), 0x222222u) << "the overlap is the later control's";
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].right, 40) << "the area painted grew to the later control";
}

TEST_F(Overlapping, PressesGoToTheTopmostEnabledControlAndEndWhenThePointerIsLost) {
  surface.pointerDown({29, 12}, false);
  ASSERT_EQ(over->presses.size(), 1u);
  EXPECT_EQ(over->presses[0].x, 1);  // in its own coordinates
  EXPECT_TRUE(host.grabbed);
  surface.pointerLost();
  EXPECT_EQ(over->releases, 1);
  EXPECT_FALSE(host.grabbed);

  over->setEnabled(false);
  surface.pointerDown({29, 12}, false);
  EXPECT_EQ(over->presses.size(), 1u);
  EXPECT_TRUE(under->presses.empty()) << "a disabled control does not pass the press below";
  EXPECT_EQ(host.backgroundPresses, 1);
}
