#include <gtest/gtest.h>

#include "tests/controls/slider_test_host.h"

namespace {

class SliderWindow : public ::testing::Test {
protected:
  void SetUp() override {
    slider = host.create(kSliderClassName, 0, 10005, 81, 142, 130, 20);
    ASSERT_TRUE(slider);
    SendMessageA(slider, SLIDERM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb.data()), 0);
    SendMessageA(slider, SLIDERM_SETTICKSTEP, 5, 0);
    SendMessageA(slider, SLIDERM_SETRANGE, 0, 100);
    SendMessageA(slider, SLIDERM_SETPOS, 50, 1);
    host.pump();
    host.notes().clear();
  }

  int value() { return int(SendMessageA(slider, SLIDERM_GETPOS, 0, 0)); }

  // The slider notifications since the last call, as (message, wParam).
  std::vector<std::pair<UINT, int>> taken() {
    host.pump();
    std::vector<std::pair<UINT, int>> out;
    for (const Note& n : host.notes()) {
      EXPECT_EQ(reinterpret_cast<HWND>(n.lParam), slider);
      out.push_back({n.message, int(n.wParam)});
    }
    host.notes().clear();
    return out;
  }

  void TearDown() override { host.clear(); }

  ControlTestHost& host = ControlTestHost::shared();
  std::vector<uint32_t> thumb = solidImage(29, 16, 255, 255, 255);
  HWND slider = nullptr;
};

using Seq = std::vector<std::pair<UINT, int>>;

TEST_F(SliderWindow, DragIsRelativeWithAndWithoutAcceleration) {
  struct Case {
    bool accelerated;
    int dx;
    int change;
  } cases[] = {{true, 3, 5},   {true, -3, -5}, {true, 1, 1},
               {true, -1, -1}, {false, 3, 3},  {false, -7, -7}};
  for (const Case& c : cases) {
    SendMessageA(slider, SLIDERM_SETACCEL, c.accelerated, 0);
    SendMessageA(slider, SLIDERM_SETPOS, 50, 1);
    taken();
    // Pressed far from the thumb: the thumb does not jump, only the movement counts.
    host.press(slider, 120, 8);
    host.move(slider, 120 + c.dx, 8);
    host.release(slider, 120 + c.dx, 8);
    EXPECT_EQ(value(), 50 + c.change) << c.dx;
    EXPECT_EQ(taken(), (Seq{{SLIDERN_CHANGED, 50 + c.change}, {SLIDERN_ENDCHANGE, 0}})) << c.dx;
  }
}

TEST_F(SliderWindow, DragKeepsGoingPastTheWindowAndClampsWithNotifications) {
  host.press(slider, 60, 8);
  for (int x = 70; x <= 200; x += 10) host.move(slider, x, 8);  // well outside the window
  EXPECT_EQ(value(), 100);
  Seq notes = taken();
  ASSERT_EQ(notes.size(), 14u);
  EXPECT_EQ(notes[4], (std::pair<UINT, int>{SLIDERN_CHANGED, 100}));
  // At the maximum, further movement still reports the (unchanged) value.
  EXPECT_EQ(notes.back(), (std::pair<UINT, int>{SLIDERN_CHANGED, 100}));
  host.move(slider, 150, 8);  // and coming back moves down again at once
  EXPECT_EQ(value(), 50);
  host.release(slider, 150, 8);
  EXPECT_EQ(taken(), (Seq{{SLIDERN_CHANGED, 50}, {SLIDERN_ENDCHANGE, 0}}));
}

TEST_F(SliderWindow, ClickWithoutMovementEndsNothing) {
  POINT before;
  GetCursorPos(&before);
  host.press(slider, 10, 8);
  host.release(slider, 10, 8);
  EXPECT_TRUE(taken().empty());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), slider);
  POINT after;
  GetCursorPos(&after);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

TEST_F(SliderWindow, VerticalSliderGrowsUpwards) {
  HWND vertical = host.create(kSliderClassName, SLIDERS_VERTICAL, 10090, 10, 200, 20, 130);
  SendMessageA(vertical, SLIDERM_SETRANGE, 0, 100);
  SendMessageA(vertical, SLIDERM_SETPOS, 50, 1);
  host.press(vertical, 5, 60);
  host.move(vertical, 5, 56);
  host.move(vertical, 5, 59);
  host.release(vertical, 5, 59);
  EXPECT_EQ(SendMessageA(vertical, SLIDERM_GETPOS, 0, 0), 51);
  host.pump();
  host.notes().clear();
}

TEST_F(SliderWindow, KeysStepPageAndJump) {
  struct Case {
    WPARAM key;
    int expected;
  } cases[] = {
      {VK_RIGHT, 51}, {VK_UP, 52},    {VK_LEFT, 51},
      {VK_DOWN, 50},  {VK_PRIOR, 61},  // page step 100 * 15 / 126 = 11, derived from the first range
      {VK_NEXT, 50},  {VK_END, 100},  {VK_HOME, 0}};
  for (const Case& c : cases) {
    host.key(slider, c.key);
    EXPECT_EQ(value(), c.expected) << c.key;
    EXPECT_EQ(taken(), (Seq{{SLIDERN_CHANGED, c.expected}, {SLIDERN_ENDCHANGE, 0}})) << c.key;
  }
  host.key(slider, VK_HOME);  // already there: nothing at all
  EXPECT_TRUE(taken().empty());
  host.key(slider, VK_DOWN);  // an arrow at the end still reports
  EXPECT_EQ(taken(), (Seq{{SLIDERN_CHANGED, 0}, {SLIDERN_ENDCHANGE, 0}}));
  // A later range keeps the page step.
  SendMessageA(slider, SLIDERM_SETRANGE, 0, 1000);
  host.key(slider, VK_PRIOR);
  EXPECT_EQ(value(), 11);
  taken();
}

TEST_F(SliderWindow, DoubleClickReportsTheId) {
  SendMessageA(slider, WM_LBUTTONDBLCLK, MK_LBUTTON, host.at(10, 8));
  EXPECT_EQ(taken(), (Seq{{SLIDERN_DBLCLK, 10005}}));
}

// Wheel messages come through the input queue, stamped with the times given here, to the
// focused slider.
void sendWheel(int delta, DWORD time) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = DWORD(delta);
  in.mi.time = time;
  SendInput(1, &in, sizeof in);
}

TEST_F(SliderWindow, WheelSpeedsUpWhenTurnedFast) {
  // Wine sends wheel input to the focused window of the window under the pointer.
  SetFocus(slider);
  RECT place;
  GetWindowRect(slider, &place);
  SetCursorPos(place.left + 10, place.top + 5);
  SendMessageA(slider, SLIDERM_SETRANGE, 0, 1000);
  SendMessageA(slider, SLIDERM_SETPOS, 100, 1);
  taken();
  DWORD t = GetTickCount() + 100000;  // a long pause since the last wheel message
  sendWheel(120, t);
  sendWheel(120, t + 50);     // 500 / 50 = 10
  sendWheel(240, t + 5000);   // long pause, two notches: 2 x 2
  sendWheel(-120, t + 5500);  // 500 / 500 = 1
  sendWheel(-120, t + 5500);  // same millisecond: 500
  Seq notes = taken();
  Seq expected{{SLIDERN_CHANGED, 101}, {SLIDERN_ENDCHANGE, 0}, {SLIDERN_CHANGED, 111},
               {SLIDERN_ENDCHANGE, 0}, {SLIDERN_CHANGED, 115}, {SLIDERN_ENDCHANGE, 0},
               {SLIDERN_CHANGED, 114}, {SLIDERN_ENDCHANGE, 0}, {SLIDERN_CHANGED, 0},
               {SLIDERN_ENDCHANGE, 0}};
  EXPECT_EQ(notes, expected);
}

TEST_F(SliderWindow, WheelIsIgnoredWhileAValueEditorIsOpen) {
  HWND box = host.create(kValueEditClassName, 0, 10004, 26, 142, 40, 21);
  SetFocus(box);
  host.key(box, VK_SPACE);
  ASSERT_TRUE(IsValueEditorOpen());
  SendMessageA(slider, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), host.at(300, 300));
  host.pump();
  EXPECT_EQ(value(), 50);
  CloseValueEditor();
  host.pump();
  host.notes().clear();
  SendMessageA(slider, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), host.at(300, 300));
  EXPECT_GT(value(), 50);
  host.notes().clear();
}

uint32_t pixel(HWND w, int x, int y) {
  int width = 0;
  std::vector<uint32_t> p = ControlTestHost::capture(w, &width);
  return p[size_t(y) * width + x];
}

TEST_F(SliderWindow, ThumbIsLitWhenFocusedAndFadedOverARepairedGrooveWhenDisabled) {
  SetFocus(GetParent(slider));
  UpdateWindow(slider);
  // Value 50 of 0..100 over a travel of 101: the thumb's left edge is at 51.
  const int thumbX = 51 + 5;
  EXPECT_EQ(pixel(slider, thumbX, 6), rgbWord(255, 255, 255));
  EXPECT_EQ(pixel(slider, 10, 6), rgbWord(32, 32, 32));   // the groove beside the thumb
  EXPECT_EQ(pixel(slider, 12, 14), rgbWord(80, 80, 80));  // major tick at the minimum
  SetFocus(slider);
  EXPECT_EQ(pixel(slider, thumbX, 6), rgbWord(255, 255, 130));  // warm tint: blue 255*120/235

  EnableWindow(slider, FALSE);
  InvalidateRect(slider, nullptr, FALSE);
  UpdateWindow(slider);
  // 192 minimum transparency over the black skin: 255 - 193 = 62, with no groove showing through.
  EXPECT_EQ(pixel(slider, thumbX, 6), rgbWord(62, 62, 62));
  EXPECT_EQ(pixel(slider, thumbX, 2), rgbWord(62, 62, 62));
  EXPECT_EQ(pixel(slider, 10, 6), rgbWord(160, 160, 160));
}

TEST_F(SliderWindow, FirstPaintOfADisabledSliderAlreadyRepairsTheGroove) {
  HWND fresh = host.create(kSliderClassName, WS_DISABLED, 10091, 81, 220, 130, 20);
  SendMessageA(fresh, SLIDERM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(thumb.data()), 0);
  SendMessageA(fresh, SLIDERM_SETRANGE, 0, 100);
  SendMessageA(fresh, SLIDERM_SETPOS, 50, 0);
  InvalidateRect(fresh, nullptr, FALSE);
  UpdateWindow(fresh);
  EXPECT_EQ(pixel(fresh, 51 + 5, 7), rgbWord(62, 62, 62));
}

}  // namespace

namespace {

// Real pointer input through the input queue, in screen pixels.
void pointerInput(DWORD flags, int x, int y) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = (x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN);
  in.mi.dy = (y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN);
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
  ControlTestHost::pump();
}

TEST_F(SliderWindow, RealPointerDragOnTheThumbPutsThePointerBackOntoIt) {
  SendMessageA(slider, SLIDERM_SETACCEL, 0, 0);
  RECT r;
  GetWindowRect(slider, &r);
  int thumbX = r.left + 51 + 10;  // value 50: thumb from 51
  pointerInput(0, thumbX, r.top + 8);
  pointerInput(MOUSEEVENTF_LEFTDOWN, thumbX, r.top + 8);
  pointerInput(0, thumbX + 10, r.top + 8);
  pointerInput(0, thumbX + 30, r.top + 30);  // off the window: only x counts
  pointerInput(MOUSEEVENTF_LEFTUP, thumbX + 30, r.top + 30);
  EXPECT_EQ(value(), 80);
  Seq notes = taken();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), (std::pair<UINT, int>{SLIDERN_ENDCHANGE, 0}));
  POINT now;
  GetCursorPos(&now);
  // Back onto the thumb at its new place: left + thumbPos + 12, the middle row - 2.
  int thumbPos = (80 * 101 + 50) / 100;
  EXPECT_EQ(now.x, r.left + thumbPos + 12);
  EXPECT_EQ(now.y, (r.top + r.bottom) / 2 - 2);
}

}  // namespace
