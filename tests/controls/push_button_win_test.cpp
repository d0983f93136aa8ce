#include <gtest/gtest.h>

#include "tests/controls/slider_test_host.h"

namespace {

using Codes = std::vector<int>;

class PushButtonWindow : public ::testing::Test {
protected:
  void SetUp() override {
    button = host.create(kPushButtonClassName, 0, 10100, 16, 16, 76, 21);
    ASSERT_TRUE(button);
    SendMessageA(button, PUSHBTNM_SETIMAGES, reinterpret_cast<WPARAM>(released.data()),
                 reinterpret_cast<LPARAM>(pressed.data()));
    host.pump();
    host.notes().clear();
  }
  void TearDown() override { host.clear(); }

  // WM_COMMAND notification codes from the button since the last call.
  Codes taken() {
    host.pump();
    Codes out;
    for (const Note& n : host.notes()) {
      EXPECT_EQ(n.message, UINT(WM_COMMAND));
      EXPECT_EQ(LOWORD(n.wParam), 10100);
      EXPECT_EQ(reinterpret_cast<HWND>(n.lParam), button);
      out.push_back(HIWORD(n.wParam));
    }
    host.notes().clear();
    return out;
  }

  uint32_t pixel(int x, int y) {
    int width = 0;
    std::vector<uint32_t> p = ControlTestHost::capture(button, &width);
    return p[size_t(y) * width + x];
  }

  ControlTestHost& host = ControlTestHost::shared();
  std::vector<uint32_t> released = solidImage(76, 21, 200, 200, 200);
  std::vector<uint32_t> pressed = solidImage(76, 21, 100, 100, 100);
  HWND button = nullptr;
};

TEST_F(PushButtonWindow, PressLeaveEnterAndRelease) {
  host.press(button, 10, 10);
  EXPECT_EQ(GetCapture(), button);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(pixel(40, 10), rgbWord(100, 100, 100));  // pressed face
  host.move(button, 20, 10);                         // still inside: nothing
  host.move(button, 80, 10);
  EXPECT_EQ(pixel(40, 10), rgbWord(200, 200, 200));  // released face while outside
  host.move(button, -1, 10);                         // still outside (negative reads as far right)
  host.move(button, 75, 20);
  EXPECT_EQ(pixel(40, 10), rgbWord(100, 100, 100));
  host.release(button, 75, 20);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(taken(), (Codes{PUSHBTNN_PRESSED, PUSHBTNN_LEAVE, PUSHBTNN_ENTER, PUSHBTNN_CLICKED}));
  host.press(button, 10, 10);
  host.move(button, 10, 21);
  host.release(button, 10, 21);
  EXPECT_EQ(taken(), (Codes{PUSHBTNN_PRESSED, PUSHBTNN_LEAVE}));  // released outside: no click
}

TEST_F(PushButtonWindow, DoubleClicks) {
  auto doubleClick = [&] {
    host.press(button, 10, 10);
    host.release(button, 10, 10);
    SendMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, host.at(10, 10));
    host.release(button, 10, 10);
  };
  doubleClick();
  EXPECT_EQ(taken(),
            (Codes{PUSHBTNN_PRESSED, PUSHBTNN_CLICKED, PUSHBTNN_PRESSED, PUSHBTNN_CLICKED}));
  SendMessageA(button, PUSHBTNM_ENABLEDBLCLK, 1, 0);
  doubleClick();
  EXPECT_EQ(taken(),
            (Codes{PUSHBTNN_PRESSED, PUSHBTNN_CLICKED, PUSHBTNN_DBLCLK, PUSHBTNN_CLICKED}));
}

TEST_F(PushButtonWindow, SpaceBarPressesRepeatsAndClicksOnce) {
  SetFocus(button);
  host.key(button, VK_SPACE);
  host.move(button, 200, 200);  // mouse moves do not count during a key press
  host.key(button, VK_SPACE);
  host.key(button, VK_SPACE);
  EXPECT_EQ(pixel(40, 10), rgbWord(100, 100, 100));
  host.keyUp(button, VK_SPACE);
  EXPECT_EQ(taken(),
            (Codes{PUSHBTNN_PRESSED, PUSHBTNN_PRESSED, PUSHBTNN_PRESSED, PUSHBTNN_CLICKED}));
  EXPECT_EQ(GetCapture(), nullptr);
  // Another key's release ends a press without a click.
  host.key(button, VK_SPACE);
  host.keyUp(button, VK_SHIFT);
  host.keyUp(button, VK_SPACE);
  EXPECT_EQ(taken(), (Codes{PUSHBTNN_PRESSED}));
}

TEST_F(PushButtonWindow, ReleaseAfterAMenuEndsThePressAndDropsOneQueuedClick) {
  host.press(button, 10, 10);
  PostMessageA(button, WM_LBUTTONUP, 0, host.at(10, 10));
  PostMessageA(button, WM_LBUTTONDOWN, 0, host.at(10, 10));
  SendMessageA(button, PUSHBTNM_RELEASE, 0, 0);
  MSG left;
  ASSERT_TRUE(PeekMessageA(&left, button, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE));
  EXPECT_EQ(left.message, UINT(WM_LBUTTONDOWN));  // only the first queued one went
  EXPECT_FALSE(PeekMessageA(&left, button, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE));
  EXPECT_EQ(taken(), (Codes{PUSHBTNN_PRESSED, PUSHBTNN_CLICKED}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PushButtonWindow, RightButtonReturnsTheParentsAnswer) {
  EXPECT_EQ(SendMessageA(button, WM_RBUTTONDOWN, MK_RBUTTON, host.at(7, 9)), 77);
  ASSERT_EQ(host.notes().size(), 1u);
  EXPECT_EQ(host.notes()[0].message, PUSHBTNN_RBUTTONDOWN);
  EXPECT_EQ(host.notes()[0].wParam, 10100u);
  EXPECT_EQ(host.notes()[0].lParam, host.at(7, 9));
  host.notes().clear();
}

TEST_F(PushButtonWindow, SameCaptionAndSameLatchDoNotRepaint) {
  SetWindowTextA(button, "Bypass");
  ValidateRect(button, nullptr);
  SetWindowTextA(button, "Bypass");
  EXPECT_FALSE(GetUpdateRect(button, nullptr, FALSE));
  SendMessageA(button, PUSHBTNM_SETLATCH, 0, 0);
  EXPECT_FALSE(GetUpdateRect(button, nullptr, FALSE));
  SendMessageA(button, PUSHBTNM_SETLATCH, 1, 0);
  EXPECT_TRUE(GetUpdateRect(button, nullptr, FALSE));
  EXPECT_EQ(SendMessageA(button, PUSHBTNM_GETLATCH, 0, 0), 1);
  SetWindowTextA(button, "Bypassed");
  char text[32];
  GetWindowTextA(button, text, sizeof text);
  EXPECT_STREQ(text, "Bypassed");
}

TEST_F(PushButtonWindow, LatchedTintSparesTheRing) {
  // Tint 0xEB78F8FF on 200: red 200 * 255 / 235 = 217, green 200 * 248 / 235 = 211,
  // blue 200 * 120 / 235 = 102.
  const uint32_t tinted = rgbWord(217, 211, 102);
  const uint32_t plain = rgbWord(200, 200, 200);
  SendMessageA(button, PUSHBTNM_SETLATCH, 1, 1);
  struct Probe {
    int x, y;
    bool tinted;
  } ring[] = {{0, 10, false}, {1, 10, false}, {2, 10, true}, {74, 10, true}, {75, 10, false},
              {40, 0, false}, {40, 1, false}, {40, 2, true}, {40, 19, true}, {40, 20, false}};
  for (const Probe& p : ring)
    EXPECT_EQ(pixel(p.x, p.y), p.tinted ? tinted : plain) << p.x << "," << p.y;
  RECT none{0, 0, 0, 0};
  SendMessageA(button, PUSHBTNM_SETFOCUSINSETS, reinterpret_cast<WPARAM>(&none), 1);
  SendMessageA(button, PUSHBTNM_REDRAW, 0, 1);
  Probe tight[] = {{0, 10, false}, {1, 10, true}, {73, 10, true}, {74, 10, false},
                   {40, 0, false}, {40, 1, true}, {40, 18, true}, {40, 19, false}};
  for (const Probe& p : tight)
    EXPECT_EQ(pixel(p.x, p.y), p.tinted ? tinted : plain) << p.x << "," << p.y;
  // Disabled and latched: faded (160) and tinted. 217 + ((0 - 217) * 161 >> 8) = 80.
  EnableWindow(button, FALSE);
  SendMessageA(button, PUSHBTNM_REDRAW, 0, 1);
  EXPECT_EQ(pixel(40, 10) >> 16, 80u);
  EXPECT_EQ(pixel(0, 10), rgbWord(74, 74, 74));  // the ring fades untinted: 200 - 126
}

TEST_F(PushButtonWindow, FocusFrameWithInsetsAndTheMenuArrow) {
  HWND arrow = host.create(kPushButtonClassName, PUSHBTNS_MENUARROW, 10103, 235, 16, 15, 21);
  SendMessageA(arrow, PUSHBTNM_SETIMAGES, reinterpret_cast<WPARAM>(released.data()),
               reinterpret_cast<LPARAM>(pressed.data()));
  RECT insets{-2, 0, 0, 0};
  SendMessageA(arrow, PUSHBTNM_SETFOCUSINSETS, reinterpret_cast<WPARAM>(&insets), 0);
  SetWindowTextA(arrow, "");
  SetFocus(arrow);
  int width = 0;
  std::vector<uint32_t> p = ControlTestHost::capture(arrow, &width);
  auto at = [&](int x, int y) { return p[size_t(y) * width + x]; };
  const uint32_t grey = rgbWord(144, 144, 144);
  const uint32_t ink = rgbWord(64, 64, 64);
  EXPECT_EQ(at(1, 3), grey);    // frame from (1, 3): content (2, 2) inset 1, left -2
  EXPECT_EQ(at(11, 17), grey);  // to (12, 18), end excluded
  // Triangle: caption rect right 13, e = 6, b = 4 + 8 = 12 -> tip (6, 12), top row y = 9.
  EXPECT_EQ(at(6, 12), ink);
  EXPECT_EQ(at(5, 12), rgbWord(200, 200, 200));
  EXPECT_EQ(at(3, 9), ink);
  EXPECT_EQ(at(9, 9), ink);
  EXPECT_EQ(at(10, 9), rgbWord(200, 200, 200));
}

TEST_F(PushButtonWindow, WithoutImagesAPlainRectangle) {
  HWND bare = host.create(kPushButtonClassName, 0, 10101, 95, 16, 76, 21);
  UpdateWindow(bare);
  int width = 0;
  std::vector<uint32_t> p = ControlTestHost::capture(bare, &width);
  EXPECT_EQ(p[0], rgbWord(0, 0, 0));
  EXPECT_EQ(p[size_t(10) * width + 40], rgbWord(255, 255, 255));
}

}  // namespace
