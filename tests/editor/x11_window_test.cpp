// The editor's X11 windows on a private display: what is presented is what the screen shows,
// through shared memory and through XPutImage, a damage rectangle changes only its pixels, an
// idle with nothing arrived makes no X request, double clicks and key repeats come as Windows
// counts them, a popup stands where it was put, and a paste asks the CLIPBOARD's owner (a
// client of the test's) for its text.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct Recorder : X11WindowEvents {
  std::vector<PixelRect> exposures;
  std::vector<PointerEvent> pointers;
  std::vector<KeyEvent> keys;
  std::vector<std::string> pastes;
  void exposed(const PixelRect& r) override { exposures.push_back(r); }
  void pointer(const PointerEvent& e) override { pointers.push_back(e); }
  void key(const KeyEvent& e) override { keys.push_back(e); }
  void focus(bool) override {}
  void clipboardText(const std::string& text) override { pastes.push_back(text); }
};

// The test's own client: it reads the screen, plays input and may own the clipboard.
struct Client {
  Client() : display(XOpenDisplay(nullptr)) {}
  ~Client() {
    if (display) XCloseDisplay(display);
  }
  uint32_t pixel(Window w, int x, int y) {
    XSync(display, False);
    XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t p = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF)
                             : 0xFFFFFFFF;
    if (image) XDestroyImage(image);
    return p;
  }
  Display* display;
};

constexpr int kW = 64, kH = 48;

std::vector<uint32_t> pattern(uint32_t seed) {
  std::vector<uint32_t> p(kW * kH);
  for (int i = 0; i < kW * kH; ++i) p[i] = (seed * 2654435761u + uint32_t(i) * 40503u) & 0xFFFFFF;
  return p;
}

// Lets the server and the window's connection meet: events dispatched until none come.
void settle(X11Connection& c, int ms = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    c.dispatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class X11WindowTest : public ::testing::TestWithParam<bool> {};

TEST_P(X11WindowTest, WhatIsPresentedIsWhatTheScreenShows) {
  X11Connection connection(GetParam());
  ASSERT_TRUE(connection.open());
  Recorder events;
  std::unique_ptr<X11Window> window(X11Window::createChild(connection, 0, kW, kH, &events));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->sharedImage(), GetParam() && connection.shmAvailable());
  window->show();
  settle(connection);
  const std::vector<uint32_t> first = pattern(1), second = pattern(2);
  const PixelRect whole = {0, 0, kW, kH};
  window->present(first.data(), kW, &whole, 1);
  settle(connection);
  Client client;
  for (int y = 0; y < kH; y += 7)
    for (int x = 0; x < kW; x += 5)
      ASSERT_EQ(client.pixel(window->id(), x, y), first[y * kW + x]) << x << "," << y;
  // A rectangle of damage: only its pixels take the new picture.
  const PixelRect part = {10, 5, 30, 20};
  window->present(second.data(), kW, &part, 1);
  while (window->pending()) {
    settle(connection, 5);
    window->present(second.data(), kW, nullptr, 0);
  }
  settle(connection);
  for (int y = 0; y < kH; y += 3)
    for (int x = 0; x < kW; x += 3) {
      const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
      ASSERT_EQ(client.pixel(window->id(), x, y), (inside ? second : first)[y * kW + x])
          << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(SharedMemoryAndPutImage, X11WindowTest, ::testing::Values(true, false));

TEST(X11Window, AnIdleWithNothingArrivedMakesNoRequest) {
  X11Connection connection;
  Recorder events;
  std::unique_ptr<X11Window> window(X11Window::createChild(connection, 0, kW, kH, &events));
  window->show();
  settle(connection, 100);
  const unsigned long before = connection.nextRequest();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(connection.dispatch(), 0);
  EXPECT_EQ(connection.nextRequest(), before);
}

TEST(X11Window, DoubleClicksAndKeyRepeatsAsWindowsCountsThem) {
  X11Connection connection;
  Recorder events;
  std::unique_ptr<X11Window> window(X11Window::createChild(connection, 0, kW, kH, &events));
  window->show();
  settle(connection, 100);
  window->takeFocus();
  Client client;
  Display* d = client.display;
  const PixelPoint origin = window->screenOrigin();
  XTestFakeMotionEvent(d, DefaultScreen(d), origin.x + 20, origin.y + 20, 0);
  for (int i = 0; i < 3; ++i) {
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
  }
  XSync(d, False);
  settle(connection);
  std::vector<bool> doubles;
  for (const PointerEvent& p : events.pointers)
    if (p.kind == PointerEvent::Press) doubles.push_back(p.doubleClick);
  // Down, double click, and the third press a plain one again.
  EXPECT_EQ(doubles, (std::vector<bool>{false, true, false}));
  const KeyCode a = XKeysymToKeycode(d, XK_a);
  // Held past the server's repeat delay: presses that repeat, one release at the end.
  XTestFakeKeyEvent(d, a, True, 0);
  XSync(d, False);
  settle(connection, 900);
  XTestFakeKeyEvent(d, a, False, 0);
  XSync(d, False);
  settle(connection);
  ASSERT_GE(events.keys.size(), 3u);
  EXPECT_TRUE(events.keys.front().down && !events.keys.front().repeat &&
              events.keys.front().text == "a");
  for (size_t i = 1; i + 1 < events.keys.size(); ++i)
    EXPECT_TRUE(events.keys[i].down && events.keys[i].repeat) << i;
  EXPECT_FALSE(events.keys.back().down);
}

TEST(X11Window, APopupStandsWhereItWasPut) {
  X11Connection connection;
  Recorder events;
  ASSERT_TRUE(connection.open());
  std::unique_ptr<X11Window> popup(X11Window::createPopup(connection, 300, 200, 40, 30, &events));
  ASSERT_TRUE(popup);
  settle(connection);
  const PixelPoint at = popup->screenOrigin();
  EXPECT_EQ(at.x, 300);
  EXPECT_EQ(at.y, 200);
}

TEST(X11Window, APasteAsksTheClipboardsOwner) {
  X11Connection connection;
  Recorder events;
  std::unique_ptr<X11Window> window(X11Window::createChild(connection, 0, kW, kH, &events));
  window->show();
  settle(connection);
  // Nobody owns it: an empty paste at once.
  window->requestClipboard();
  ASSERT_EQ(events.pastes, std::vector<std::string>{""});
  Client client;
  Display* d = client.display;
  Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False),
             utf8 = XInternAtom(d, "UTF8_STRING", False);
  XSetSelectionOwner(d, clipboard, owner, CurrentTime);
  XSync(d, False);
  window->requestClipboard();
  const std::string text = "-7.25";
  for (int round = 0; round < 50 && events.pastes.size() < 2; ++round) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != SelectionRequest) continue;
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
      XEvent reply = {};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.property = r.property;
      reply.xselection.time = r.time;
      XSendEvent(d, r.requestor, False, 0, &reply);
      XFlush(d);
    }
    settle(connection, 10);
  }
  ASSERT_EQ(events.pastes.size(), 2u);
  EXPECT_EQ(events.pastes[1], text);
}

}  // namespace
