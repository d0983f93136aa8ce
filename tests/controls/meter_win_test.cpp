// "qz:Meter" on a real window: levels, maxima and reset, and the lit rows it paints.
#include <gtest/gtest.h>

#include "controls/meter.h"
#include "controls/meter_math.h"
#include "skin_test_window.h"

namespace {

class MeterTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(registerMeterClass(host.instance()));
    unlit = FindSkinImage(host.instance(), IDR_METER_UNLIT);
    lit = FindSkinImage(host.instance(), IDR_METER_LIT);
    ASSERT_NE(unlit, nullptr);
    ASSERT_NE(lit, nullptr);
  }
  void TearDown() override {
    host.clear();
    unregisterMeterClass(host.instance());
  }

  // A meter set up as the editor does it.
  HWND makeMeter(DWORD style) {
    HWND meter = host.create(kMeterClassName, style, 10061, 231, 106, 12, 120, nullptr);
    SendMessageA(meter, METERM_SETIMAGES, WPARAM(unlit), LPARAM(lit));
    SendMessageA(meter, METERM_SETRANGE, WPARAM(-600), 0);
    SendMessageA(meter, METERM_SETDECAY, 20, 0);
    meters.push_back(meter);
    return meter;
  }

  // A level update invalidates the rows that moved; the window's next paint draws them.
  static void setLevels(HWND meter, int a, int b) {
    SendMessageA(meter, METERM_SETLEVELS, WPARAM(a), LPARAM(b));
    UpdateWindow(meter);
  }

  static int32_t maxA(HWND meter) {
    int32_t a = 12345;
    SendMessageA(meter, METERM_GETMAX, WPARAM(&a), 0);
    return a;
  }

  // The first row, counted from the top of the image, that shows the lit image (-1: none).
  int firstLitRow(HWND meter) {
    for (int y = 2; y < 118; ++y)
      if (SkinTestWindow::windowPixel(meter, 5, y) == imageColour(lit, 12, 5, y)) {
        if (imageColour(lit, 12, 5, y) != imageColour(unlit, 12, 5, y)) return y;
      }
    return -1;
  }

  SkinTestWindow& host = SkinTestWindow::shared();
  SkinImage unlit = nullptr, lit = nullptr;
  std::vector<HWND> meters;
};

TEST_F(MeterTest, MaximaFollowLevelsWithBallisticsAndResetToSilence) {
  HWND meter = makeMeter(METERS_VERTICAL | METERS_BALLISTICS);
  EXPECT_EQ(maxA(meter), kMeterSilence);
  setLevels(meter, -120, -300);
  setLevels(meter, -200, -100);
  int32_t a = 0, b = 0;
  SendMessageA(meter, METERM_GETMAX, WPARAM(&a), LPARAM(&b));
  EXPECT_EQ(a, -120);
  EXPECT_EQ(b, -100);

  // a null lParam writes only the first maximum
  b = 777;
  SendMessageA(meter, METERM_GETMAX, WPARAM(&a), 0);
  EXPECT_EQ(b, 777);
  SendMessageA(meter, METERM_GETMAX, 0, LPARAM(&b));
  EXPECT_EQ(b, -100);

  SendMessageA(meter, METERM_RESETMAX, 0, 0);
  EXPECT_EQ(maxA(meter), kMeterSilence);
  setLevels(meter, -400, 0);
  EXPECT_EQ(maxA(meter), -400);
}

TEST_F(MeterTest, WithoutBallisticsLevelsAreShownAsGivenAndMaximaStay) {
  HWND meter = makeMeter(METERS_VERTICAL);
  setLevels(meter, -60, 0);
  EXPECT_EQ(firstLitRow(meter), 14);  // n = 104 of 116 rows lit: rows 14 to 117
  setLevels(meter, -600, 0);
  EXPECT_EQ(firstLitRow(meter), -1);
  setLevels(meter, 0, 0);
  EXPECT_EQ(firstLitRow(meter), 2);
  EXPECT_EQ(maxA(meter), kMeterSilence);
}

TEST_F(MeterTest, PaintShowsTheFallingBarAndTheHeldPeakLine) {
  HWND meter = makeMeter(METERS_VERTICAL | METERS_BALLISTICS);
  setLevels(meter, -60, 0);
  EXPECT_EQ(firstLitRow(meter), 14);
  // the bar falls 20 per update: after 5 silent updates it stands at -160
  for (int i = 0; i < 5; ++i) setLevels(meter, kMeterSilence, 0);
  const int barTop = 2 + meterLitTop(-160, -600, 0, 116);
  // the held peak line stays at -60 (rows 14 and 15), the bar is lower
  EXPECT_EQ(SkinTestWindow::windowPixel(meter, 5, 14), imageColour(lit, 12, 5, 14));
  EXPECT_EQ(SkinTestWindow::windowPixel(meter, 5, 15), imageColour(lit, 12, 5, 15));
  EXPECT_EQ(SkinTestWindow::windowPixel(meter, 5, 16), imageColour(unlit, 12, 5, 16));
  EXPECT_EQ(SkinTestWindow::windowPixel(meter, 5, barTop - 1),
            imageColour(unlit, 12, 5, barTop - 1));
  EXPECT_EQ(SkinTestWindow::windowPixel(meter, 5, barTop), imageColour(lit, 12, 5, barTop));
  // the frame is the image's own
  EXPECT_EQ(SkinTestWindow::windowPixel(meter, 0, 60), imageColour(unlit, 12, 0, 60));

  // a WM_PAINT repaints the same from the kept buffer
  InvalidateRect(meter, nullptr, FALSE);
  UpdateWindow(meter);
  EXPECT_EQ(SkinTestWindow::windowPixel(meter, 5, barTop), imageColour(lit, 12, 5, barTop));
}

// After any run of level updates, the rows each update repainted leave exactly the bar a whole
// paint of the same state draws (the second meter is repainted whole before every look).
TEST_F(MeterTest, PartialPaintsLeaveWhatAWholePaintDraws) {
  HWND partial = makeMeter(METERS_VERTICAL | METERS_BALLISTICS);
  HWND whole = makeMeter(METERS_VERTICAL | METERS_BALLISTICS);
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, int((seed >> 16) % 700); };
  for (int update = 0; update < 120; ++update) {
    const int level = update % 9 == 8 ? kMeterSilence : -next();
    setLevels(partial, level, 0);
    setLevels(whole, level, 0);
    SendMessageA(whole, METERM_SETIMAGES, WPARAM(unlit), LPARAM(lit));  // forget the buffer
    InvalidateRect(whole, nullptr, FALSE);
    UpdateWindow(whole);
    for (int y = 0; y < 120; ++y)
      for (int x : {0, 5, 11})
        ASSERT_EQ(SkinTestWindow::windowPixel(partial, x, y),
                  SkinTestWindow::windowPixel(whole, x, y))
            << "update " << update << " (level " << level << "), pixel " << x << "," << y;
  }
}

}  // namespace
