#include <gtest/gtest.h>

#include <string>

#include "controls/value_edit_math.h"
#include "tests/controls/slider_test_host.h"

namespace {

struct Posted {
  UINT message;  // VALBOXN_STEP, VALBOXN_JUMP or WM_COMMAND
  int id;
  int count;  // step, jump direction or notification code
  bool operator==(const Posted& o) const {
    return message == o.message && id == o.id && count == o.count;
  }
};

std::ostream& operator<<(std::ostream& os, const Posted& p) {
  return os << "{" << p.message << ", " << p.id << ", " << p.count << "}";
}

using Seq = std::vector<Posted>;

Posted step(int id, int s) { return {VALBOXN_STEP, id, s}; }
Posted textEntered(int id) { return {WM_COMMAND, id, EN_CHANGE}; }

class ValueEditWindow : public ::testing::Test {
protected:
  void SetUp() override {
    box = makeBox(10004, 0, 26);
    other = makeBox(10006, VALBOXS_LINEAR, 80);
    SetWindowTextA(box, "40");
    SetWindowTextA(other, "10");
    host.pump();
    host.notes().clear();
  }
  void TearDown() override { host.clear(); }

  HWND makeBox(int id, DWORD style, int x) {
    HWND w = host.create(kValueEditClassName, VALBOXS_RIGHT | style, id, x, 142, 40, 21);
    SendMessageA(w, VALBOXM_SETIMAGE, reinterpret_cast<WPARAM>(face.data()), 0);
    return w;
  }

  Seq taken() {
    host.pump();
    Seq out;
    for (const Note& n : host.notes()) {
      int count = n.message == WM_COMMAND ? HIWORD(n.wParam) : valueBoxNotifiedCount(n.wParam);
      out.push_back({n.message, LOWORD(n.wParam), count});
    }
    host.notes().clear();
    return out;
  }

  std::string text(HWND w) {
    char t[256];
    GetWindowTextA(w, t, sizeof t);
    return t;
  }

  HWND editorOf(HWND w) { return GetDlgItem(w, kValueEditorId); }

  ControlTestHost& host = ControlTestHost::shared();
  std::vector<uint32_t> face = solidImage(40, 21, 220, 220, 220);
  HWND box = nullptr;
  HWND other = nullptr;
};

TEST_F(ValueEditWindow, DragStepsFollowTheAxisWithHysteresis) {
  SetFocus(box);
  host.press(box, 20, 10);
  host.move(box, 23, 10);  // 3 right: 3 x |3|
  host.move(box, 23, 7);   // 3 up
  host.move(box, 23, 10);  // 3 down
  host.move(box, 25, 6);   // (2, 4): stays on y, 4 x 4
  host.move(box, 25, 6);   // no movement
  host.release(box, 25, 6);
  EXPECT_EQ(taken(), (Seq{step(10004, 9), step(10004, 9), step(10004, -9), step(10004, 16),
                          step(10004, 0)}));
  // The axis (now y) carries over to the next drag: (2, 1) does not switch back; (5, 2) does.
  host.press(box, 20, 10);
  host.move(box, 22, 9);
  host.move(box, 27, 7);
  host.release(box, 27, 7);
  EXPECT_EQ(taken(), (Seq{step(10004, 1), step(10004, 25)}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ValueEditWindow, LinearAndReversedDrags) {
  SetFocus(other);
  host.press(other, 20, 10);
  host.move(other, 23, 10);
  host.move(other, 25, 6);  // (2, 4) while following x: stays on x
  host.move(other, 26, 3);  // (1, 3): switches to y
  host.release(other, 26, 3);
  EXPECT_EQ(taken(), (Seq{step(10006, 3), step(10006, 2), step(10006, 3)}));
  SendMessageA(other, VALBOXM_SETFLAGS, VALBOXF_REVERSED, 0);
  host.press(other, 20, 10);
  host.move(other, 20, 7);
  host.release(other, 20, 7);
  EXPECT_EQ(taken(), (Seq{step(10006, -3)}));
}

TEST_F(ValueEditWindow, AVeryFastDragIsClampedToSixteenBits) {
  SetFocus(box);
  host.press(box, 0, 10);
  host.move(box, 200, 10);
  host.move(box, 0, 10);
  host.release(box, 0, 10);
  EXPECT_EQ(taken(), (Seq{step(10004, 32767), step(10004, -32768)}));
}

TEST_F(ValueEditWindow, RightButtonIsSwallowedDuringADrag) {
  SetFocus(box);
  host.press(box, 20, 10);
  EXPECT_EQ(SendMessageA(box, WM_RBUTTONDOWN, MK_RBUTTON, host.at(20, 10)), 0);
  EXPECT_EQ(GetCapture(), box);
  host.release(box, 20, 10);
  taken();
}

// clang-format off
TEST_F(ValueEditWindow, KeysPostStepsAndJumps) {
  SetFocus(box);
  taken();
  for (WPARAM k : {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END})
    host.key(box, k);
  EXPECT_EQ(taken(), (Seq{step(10004, 1), step(10004, 1), step(10004, -1), step(10004, -1),
                          step(10004, 10), step(10004, -10), {VALBOXN_JUMP, 10004, 1},
                          {VALBOXN_JUMP, 10004, -1}}));
}
// clang-format on

TEST_F(ValueEditWindow, FocusLossAsksForTheValueAgain) {
  SetFocus(box);
  taken();
  SetFocus(other);
  EXPECT_EQ(taken(), (Seq{step(10004, 0)}));
}

TEST_F(ValueEditWindow, SameTextDoesNotInvalidate) {
  ValidateRect(box, nullptr);
  SetWindowTextA(box, "40");
  EXPECT_FALSE(GetUpdateRect(box, nullptr, FALSE));
  SetWindowTextA(box, "41");
  EXPECT_TRUE(GetUpdateRect(box, nullptr, FALSE));
}

void sendWheel(int delta, DWORD time) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = DWORD(delta);
  in.mi.time = time;
  SendInput(1, &in, sizeof in);
}

TEST_F(ValueEditWindow, WheelStepsFromTheTurningSpeed) {
  SetFocus(box);
  RECT place;
  GetWindowRect(box, &place);
  SetCursorPos(place.left + 10, place.top + 5);
  taken();
  DWORD t = GetTickCount() + 100000;
  sendWheel(120, t);
  sendWheel(120, t + 50);
  sendWheel(-240, t + 5000);
  EXPECT_EQ(taken(), (Seq{step(10004, 1), step(10004, 10), step(10004, -4)}));
  SendMessageA(box, VALBOXM_SETFLAGS, VALBOXF_REVERSED, 0);
  sendWheel(120, t + 10000);
  EXPECT_EQ(taken(), (Seq{step(10004, -1)}));
}

TEST_F(ValueEditWindow, SpaceOpensTheEditorWithAllTextSelectedAndEnterCommits) {
  SetFocus(box);
  taken();
  host.key(box, VK_SPACE);
  HWND editor = editorOf(box);
  ASSERT_TRUE(editor);
  EXPECT_TRUE(IsValueEditorOpen());
  EXPECT_EQ(GetFocus(), editor);
  EXPECT_EQ(text(editor), "40");
  DWORD from = 0, to = 0;
  SendMessageA(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 2u);
  for (char c : std::string("123")) SendMessageA(editor, WM_CHAR, c, 1);
  EXPECT_EQ(text(editor), "123");
  host.key(editor, VK_RETURN);
  EXPECT_FALSE(IsWindow(editor));
  EXPECT_FALSE(IsValueEditorOpen());
  EXPECT_EQ(text(box), "123");
  // The box lost the focus to its editor (step 0), then the entry and its step 0.
  EXPECT_EQ(taken(), (Seq{step(10004, 0), textEntered(10004), step(10004, 0)}));
}

TEST_F(ValueEditWindow, EnterWithUnchangedTextStillNotifies) {
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, host.at(10, 10));
  SendMessageA(box, WM_LBUTTONUP, 0, host.at(10, 10));
  SendMessageA(box, WM_LBUTTONDBLCLK, MK_LBUTTON, host.at(10, 10));
  SendMessageA(box, WM_LBUTTONUP, 0, host.at(10, 10));
  HWND editor = editorOf(box);
  ASSERT_TRUE(editor);
  taken();
  host.key(editor, VK_RETURN);
  EXPECT_EQ(text(box), "40");
  EXPECT_EQ(taken(), (Seq{textEntered(10004), step(10004, 0)}));
}

TEST_F(ValueEditWindow, EscapeFocusLossAndCloseValueEditorDiscardTheEntry) {
  enum Way { kEscape, kOtherControl, kBackgroundClose };
  for (Way way : {kEscape, kOtherControl, kBackgroundClose}) {
    SetFocus(box);
    host.key(box, VK_SPACE);
    HWND editor = editorOf(box);
    ASSERT_TRUE(editor) << way;
    SendMessageA(editor, WM_CHAR, '9', 1);
    taken();
    if (way == kEscape) host.key(editor, VK_ESCAPE);
    if (way == kOtherControl) host.press(other, 5, 5), host.release(other, 5, 5);
    if (way == kBackgroundClose) CloseValueEditor();
    EXPECT_FALSE(IsWindow(editor)) << way;
    EXPECT_FALSE(IsValueEditorOpen()) << way;
    EXPECT_EQ(text(box), "40") << way;
    for (const Posted& p : taken()) EXPECT_NE(p.message, UINT(WM_COMMAND)) << way;
    SetFocus(host.parent());
    taken();
  }
}

TEST_F(ValueEditWindow, OnlyOneEditorIsOpenAtATime) {
  SetFocus(box);
  host.key(box, VK_SPACE);
  HWND first = editorOf(box);
  ASSERT_TRUE(first);
  // A double click on another box: its first click takes the focus, which closes the first
  // editor, and the double click opens the second.
  SendMessageA(other, WM_LBUTTONDOWN, MK_LBUTTON, host.at(10, 10));
  SendMessageA(other, WM_LBUTTONUP, 0, host.at(10, 10));
  SendMessageA(other, WM_LBUTTONDBLCLK, MK_LBUTTON, host.at(10, 10));
  SendMessageA(other, WM_LBUTTONUP, 0, host.at(10, 10));
  EXPECT_FALSE(IsWindow(first));
  HWND second = editorOf(other);
  ASSERT_TRUE(second);
  EXPECT_EQ(text(second), "10");
  // Opening again straight from code while one is open still leaves a single working editor.
  SendMessageA(box, WM_LBUTTONDBLCLK, MK_LBUTTON, host.at(10, 10));
  EXPECT_FALSE(IsWindow(second));
  HWND third = editorOf(box);
  ASSERT_TRUE(third);
  EXPECT_TRUE(IsValueEditorOpen());
  host.key(third, VK_RETURN);
  EXPECT_FALSE(IsValueEditorOpen());
  host.pump();
  // Wheel turns do nothing while an editor is open.
  SetFocus(box);
  host.key(box, VK_SPACE);
  taken();
  SendMessageA(box, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  SendMessageA(other, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_TRUE(taken().empty());
}

// The entry of a 40-pixel box is 36 pixels wide: longer texts than fit must still be taken,
// typed or pasted, scrolling so that the end stays in view.
TEST_F(ValueEditWindow, EntryTakesTextsWiderThanItself) {
  struct Case {
    const char* text;
    bool paste;
  } cases[] = {{"1000", false}, {"1000", true}, {"-1234.56", false}, {"20000.5", true}};
  for (const Case& c : cases) {
    SetFocus(box);
    host.key(box, VK_SPACE);
    HWND editor = editorOf(box);
    ASSERT_TRUE(editor) << c.text;
    RECT client;
    GetClientRect(editor, &client);
    if (c.paste)
      SendMessageA(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.text));
    else
      for (char ch : std::string(c.text)) SendMessageA(editor, WM_CHAR, ch, 1);
    EXPECT_EQ(text(editor), c.text) << c.paste;
    EXPECT_EQ(SendMessageA(editor, EM_GETLINECOUNT, 0, 0), 1) << c.text;
    // The last character is drawn inside the entry.
    LRESULT last = SendMessageA(editor, EM_POSFROMCHAR, std::string(c.text).size() - 1, 0);
    EXPECT_GE(short(LOWORD(last)), 0) << c.text;
    EXPECT_LT(short(LOWORD(last)), client.right) << c.text;
    EXPECT_NE(GetWindowLongA(editor, GWL_STYLE) & ES_RIGHT, 0) << c.text;
    taken();
    host.key(editor, VK_RETURN);
    EXPECT_EQ(text(box), c.text) << c.paste;
    EXPECT_EQ(taken(), (Seq{textEntered(10004), step(10004, 0)})) << c.text;
    SetWindowTextA(box, "40");
  }
}

uint32_t pixelOf(HWND w, int x, int y) {
  int width = 0;
  std::vector<uint32_t> p = ControlTestHost::capture(w, &width);
  return p[size_t(y) * width + x];
}

TEST_F(ValueEditWindow, FaceFadesWhenDisabledAndFocusShowsARedFrame) {
  SetWindowTextA(box, "");
  SetFocus(box);
  UpdateWindow(box);
  EXPECT_EQ(pixelOf(box, 10, 2), rgbWord(225, 0, 0));   // top of the frame
  EXPECT_EQ(pixelOf(box, 37, 10), rgbWord(200, 0, 0));  // right side
  EXPECT_EQ(pixelOf(box, 10, 10), rgbWord(220, 220, 220));
  SetFocus(host.parent());
  EnableWindow(box, FALSE);
  InvalidateRect(box, nullptr, FALSE);
  UpdateWindow(box);
  // 160 over black: 220 + ((0 - 220) * 161 >> 8) = 81
  EXPECT_EQ(pixelOf(box, 10, 10), rgbWord(81, 81, 81));
  EXPECT_EQ(pixelOf(box, 10, 2), rgbWord(81, 81, 81));
}

}  // namespace
