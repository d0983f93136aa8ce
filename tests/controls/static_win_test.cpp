// The static controls on real windows, and the registration of all seven control classes.
#include <gtest/gtest.h>

#include "controls/control_classes.h"
#include "controls/meter.h"
#include "controls/push_button.h"
#include "controls/slider.h"
#include "controls/static_image.h"
#include "controls/static_text.h"
#include "controls/value_edit.h"
#include "skin_test_window.h"

namespace {

const char* const kAllClasses[] = {kPushButtonClassName,  kSliderClassName,
                                   kValueEditClassName,   kStaticTextClassName,
                                   kStaticImageClassName, kStaticNoHitImageClassName,
                                   kMeterClassName};

bool registered(HINSTANCE instance, const char* name) {
  WNDCLASSA info;
  return GetClassInfoA(instance, name, &info) != 0;
}

TEST(ControlClasses, RegisteringTwiceKeepsTheClassesAndOneUnregisterRemovesThem) {
  SkinTestWindow& host = SkinTestWindow::shared();
  HINSTANCE self = host.instance();
  ASSERT_TRUE(RegisterControlClasses(self));
  ASSERT_TRUE(RegisterControlClasses(self));  // a second editor opening
  for (const char* name : kAllClasses) {
    WNDCLASSA info;
    ASSERT_TRUE(GetClassInfoA(self, name, &info)) << name;
    EXPECT_EQ(info.style, UINT(CS_DBLCLKS | CS_PARENTDC)) << name;
    EXPECT_EQ(info.cbWndExtra, int(sizeof(void*))) << name;  // room for the state record's address
    HWND window = host.create(name, 0, 100, 0, 0, 20, 20, host.skin());
    EXPECT_NE(window, nullptr) << name;
    DestroyWindow(window);
  }
  UnregisterControlClasses(self);
  for (const char* name : kAllClasses) EXPECT_FALSE(registered(self, name)) << name;
  ASSERT_TRUE(RegisterControlClasses(self));  // opening again after the last close
  for (const char* name : kAllClasses) EXPECT_TRUE(registered(self, name)) << name;
  UnregisterControlClasses(self);
}

class StaticTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(RegisterControlClasses(host.instance())); }
  void TearDown() override {
    host.clear();
    UnregisterControlClasses(host.instance());
  }
  SkinTestWindow& host = SkinTestWindow::shared();
};

TEST_F(StaticTest, TextClickReachesTheParentAsCommandWithCodeZero) {
  HWND text = host.create(kStaticTextClassName, SS_CENTER | SS_NOTIFY, 10063, 226, 85, 52, 11,
                          host.skin());
  ASSERT_NE(text, nullptr);
  SendMessageA(text, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  SendMessageA(text, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
  SendMessageA(text, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4));
  EXPECT_TRUE(SkinTestWindow::posted().empty()) << "the click is posted, not sent";
  SkinTestWindow::pump();
  ASSERT_EQ(SkinTestWindow::posted().size(), 2u);
  for (const Posted& each : SkinTestWindow::posted()) {
    EXPECT_EQ(each.message, UINT(WM_COMMAND));
    EXPECT_EQ(each.wParam, MAKEWPARAM(10063, 0));
    EXPECT_EQ(each.lParam, LPARAM(text));
  }
}

TEST_F(StaticTest, TextPaintsOverTheSkinUnderItself) {
  HWND text = host.create(kStaticTextClassName, SS_CENTER | SS_NOTIFY, 10063, 226, 85, 52, 11,
                          host.skin());
  SetWindowTextA(text, "");
  UpdateWindow(text);
  SkinTestWindow::pump();
  // without text the control shows exactly the skin at its place in the parent
  for (POINT p : {POINT{0, 0}, POINT{51, 10}, POINT{20, 5}})
    EXPECT_EQ(SkinTestWindow::windowPixel(text, p.x, p.y), host.skinPixel(226 + p.x, 85 + p.y))
        << p.x << "," << p.y;
  SetWindowTextA(text, "-Inf     -Inf");
  UpdateWindow(text);
  int dark = 0;
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 52; ++x)
      if (GetRValue(SkinTestWindow::windowPixel(text, x, y)) < 60) ++dark;
  EXPECT_GT(dark, 10) << "the text is drawn in black";
}

TEST_F(StaticTest, ImageReportsClicksAndNoHitImageIgnoresThem) {
  HWND image = host.create(kStaticImageClassName, 0, 1020, 231, 97, 12, 9, nullptr);
  HWND noHit = host.create(kStaticNoHitImageClassName, 0, 1021, 261, 97, 12, 9, nullptr);
  SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  SendMessageA(noHit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  SendMessageA(noHit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
  SkinTestWindow::pump();
  ASSERT_EQ(SkinTestWindow::posted().size(), 1u);
  EXPECT_EQ(SkinTestWindow::posted()[0].message, UINT(STATICIMGN_CLICKED));
  EXPECT_EQ(SkinTestWindow::posted()[0].wParam, WPARAM(1020));
  EXPECT_EQ(SkinTestWindow::posted()[0].lParam, MAKELPARAM(5, 6));
}

TEST_F(StaticTest, ImageShowsTheBitmapResourceItIsGiven) {
  HWND image = host.create(kStaticNoHitImageClassName, 0, 1020, 231, 97, 12, 9, nullptr);
  SendMessageA(image, STATICIMGM_SETBITMAP, IDB_CLIP_LAMP_LIT, 0);
  UpdateWindow(image);
  HBITMAP lamp = LoadBitmapA(host.instance(), MAKEINTRESOURCEA(IDB_CLIP_LAMP_LIT));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, lamp);
  for (POINT p : {POINT{0, 0}, POINT{6, 4}, POINT{11, 8}})
    EXPECT_EQ(SkinTestWindow::windowPixel(image, p.x, p.y), GetPixel(dc, p.x, p.y));
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DeleteObject(lamp);
}

}  // namespace
