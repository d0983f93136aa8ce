// What the editor window shows, captured from the screen, against what a fresh full repaint of
// the same state draws (RedrawWindow of the editor and all its children, invalidated, erased
// and painted at once): on the first paint in each kind of parent hosts give, and after every
// step of long random sequences of host changes (from another thread too), user actions,
// setup swaps, undo, reset and meter ticks. A difference names the first control it lies in.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "params/parameters.h"
#include "tests/common/plugin_dll.h"
#include "tools/host/editor_host.h"
#include "tools/host/host_core.h"

using namespace editor_ids;

namespace {

constexpr UINT_PTR kEditorTimerId = 1;

struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

Picture shownPixels(HWND editor) {
  Picture p;
  captureWindow(editor, p.pixels, p.width, p.height);
  return p;
}

Picture freshRepaintPixels(HWND editor) {
  RedrawWindow(editor, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  return shownPixels(editor);
}

// The control under an editor pixel, the last created first (as they overlap on screen).
std::string controlAt(HWND editor, int x, int y) {
  std::string found = "the background";
  for (HWND child = GetWindow(editor, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    POINT corner = {r.left, r.top};
    ScreenToClient(editor, &corner);
    if (x >= corner.x && x < corner.x + (r.right - r.left) && y >= corner.y &&
        y < corner.y + (r.bottom - r.top))
      found = "control " + std::to_string(GetDlgCtrlID(child));
  }
  return found;
}

// Empty when equal; else the first differing pixel, its control and how many differ.
std::string difference(HWND editor, const Picture& shown, const Picture& fresh) {
  if (shown.width != fresh.width || shown.height != fresh.height || shown.pixels.empty())
    return "the captures differ in size or failed";
  size_t count = 0, first = 0;
  for (size_t i = 0; i < shown.pixels.size(); ++i)
    if (shown.pixels[i] != fresh.pixels[i] && count++ == 0) first = i;
  if (count == 0) return "";
  const int x = static_cast<int>(first % shown.width), y = static_cast<int>(first / shown.width);
  char text[160];
  std::snprintf(text, sizeof text,
                "%zu pixels differ; the first at (%d, %d) in %s: shown %06X, "
                "fresh %06X",
                count, x, y, controlAt(editor, x, y).c_str(),
                static_cast<unsigned>(shown.pixels[first]),
                static_cast<unsigned>(fresh.pixels[first]));
  return text;
}

// With QZ_PAINT_PICTURES set to a folder, a failing comparison leaves both pictures there.
void keepPictures(const Picture& shown, const Picture& fresh) {
  const char* folder = std::getenv("QZ_PAINT_PICTURES");
  if (!folder) return;
  writePng(std::string(folder) + "/shown.png", shown.pixels, shown.width, shown.height);
  writePng(std::string(folder) + "/fresh.png", fresh.pixels, fresh.width, fresh.height);
}

void CALLBACK endMenu(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

class Paint : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(pluginModule(), nullptr) << QZ_DLL_PATH;
    hostState() = HostState();
    effect = newEffect();
    ASSERT_NE(effect, nullptr);
  }
  void TearDown() override {
    closeEditorSession(session);
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  void open(const EditorHostOptions& options) {
    std::string error;
    ASSERT_TRUE(openEditorSession(session, effect, options, error)) << error;
    ASSERT_NE(session.editor, nullptr);
  }
  HWND control(int id) { return editorControl(session, id); }
  void idle() { effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f); }

  AEffect* effect = nullptr;
  EditorSession session;
};

}  // namespace

// A host that shows its window before effEditOpen, one that shows it after, and a tool window
// (as some Linux bridges use): the first paint is the whole skin with every control on it.
TEST_F(Paint, FirstPaintIsRightInEveryParent) {
  struct Case {
    const char* name;
    bool toolWindow;
    bool showAfterOpen;
    int settleBeforeOpen;
  };
  const Case cases[] = {
      {"visible parent, opened at once", false, false, 0},
      {"visible parent, settled on the screen before opening", false, false, 300},
      {"hidden parent shown after opening", false, true, 0},
      {"tool-window parent", true, false, 0},
      {"tool-window parent, settled on the screen before opening", true, false, 300},
  };
  for (const Case& c : cases) {
    EditorHostOptions options;
    options.toolWindow = c.toolWindow;
    options.showAfterOpen = c.showAfterOpen;
    options.settleBeforeOpen = c.settleBeforeOpen;
    options.signal = TestSignal::Silence;
    open(options);
    // What the window's own first paints leave, with the host idling meanwhile.
    pumpMessages(300);
    const Picture shown = shownPixels(session.editor);
    const Picture fresh = freshRepaintPixels(session.editor);
    const std::string diff = difference(session.editor, shown, fresh);
    if (!diff.empty()) keepPictures(shown, fresh);
    EXPECT_EQ(diff, "") << c.name;
    closeEditorSession(session);
  }
}

// Long random sequences: after every step and the host's next idle, the window shows exactly
// what a full repaint of that state draws.
TEST_F(Paint, WhatIsShownEqualsAFullRepaintAfterRandomSequences) {
  EditorHostOptions options;
  options.signal = TestSignal::Tone;
  open(options);
  pumpMessages(200);

  const int sliders[] = {kDelaySliderL,  kDelaySliderR,  kFeedbkSliderL, kFeedbkSliderR,
                         kXfeedSliderL,  kXfeedSliderR,  kMixSliderL,    kMixSliderR,
                         kLowFreqSlider, kHighFreqSlider};
  const int boxes[] = {kDelayBoxL,   kFactorBoxL,  kFeedbkBoxL, kXfeedBoxL, kMixBoxL,
                       kDelayBoxR,   kFactorBoxR,  kFeedbkBoxR, kXfeedBoxR, kMixBoxR,
                       kDiffTimeBox, kDiffAmntBox, kLowFreqBox, kLowQBox,   kHighFreqBox,
                       kHighQBox,    kOutputBox,   kTempoBox};
  const int buttons[] = {kLinkButton, kMuteButton,  kTempoModeButton, kBypassButton,
                         kUndoButton, kSetupButton, kResetButton};
  const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};
  const TestSignal signals[] = {TestSignal::Silence, TestSignal::Tone, TestSignal::Loud,
                                TestSignal::Clipping};

  std::mt19937 random(20261223);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  constexpr int kSteps = 240;
  for (int step = 0; step < kSteps; ++step) {
    std::string action;
    switch (pick(9)) {
      case 0: {  // host changes from a thread of the host's own, while the window thread runs
        const int changes = 1 + pick(6);
        std::vector<std::pair<int, float>> values;
        for (int i = 0; i < changes; ++i)
          values.push_back({pick(params::kNumParams), static_cast<float>(pick(1001)) / 1000.0f});
        std::thread host([&] {
          for (const auto& v : values) effect->setParameter(effect, v.first, v.second);
        });
        pumpMessages(10);
        host.join();
        action = std::to_string(changes) + " host changes from another thread";
        break;
      }
      case 1: {
        const int id = sliders[pick(10)];
        const UINT key = keys[pick(8)];
        pressKey(control(id), key);
        action = "key " + std::to_string(key) + " on slider " + std::to_string(id);
        break;
      }
      case 2: {
        const int id = sliders[pick(10)];
        const int dx = pick(41) - 20;
        dragControl(control(id), 40, 8, dx, 0, 4);
        action = "drag by " + std::to_string(dx) + " on slider " + std::to_string(id);
        break;
      }
      case 3: {
        const int id = boxes[pick(18)];
        const UINT key = keys[pick(6)];
        pressKey(control(id), key);
        action = "key " + std::to_string(key) + " on box " + std::to_string(id);
        break;
      }
      case 4: {
        const int id = buttons[pick(7)];
        clickControl(control(id), 10, 10);
        action = "click on button " + std::to_string(id);
        break;
      }
      case 5: {
        const int id = sliders[pick(10)];
        doubleClickControl(control(id), 40, 8);
        action = "double click on slider " + std::to_string(id);
        break;
      }
      case 6: {
        session.signal = signals[pick(4)];
        Sleep(15);
        SendMessageA(session.editor, WM_TIMER, kEditorTimerId, 0);
        action = "meter tick";
        break;
      }
      case 7: {
        const int id = pick(2) ? kPeakText : (pick(2) ? kClipLampL : kClipLampR);
        clickControl(control(id), 3, 3);
        action = "click on level display " + std::to_string(id);
        break;
      }
      default: {
        effect->setParameter(effect, pick(params::kNumParams),
                             static_cast<float>(pick(1001)) / 1000.0f);
        action = "one host change";
        break;
      }
    }
    pumpMessages(20);
    idle();
    pumpMessages(10);
    const Picture shown = shownPixels(session.editor);
    const Picture fresh = freshRepaintPixels(session.editor);
    const std::string diff = difference(session.editor, shown, fresh);
    if (!diff.empty()) keepPictures(shown, fresh);
    ASSERT_EQ(diff, "") << "after step " << step << " (" << action << ")";
  }
}

// Whatever covered the editor is painted again when it goes: a host's window closed over it,
// and a popup menu (the Presets menu's kind) dismissed over it.
TEST_F(Paint, NothingIsLeftWhereSomethingCoveredTheEditor) {
  EditorHostOptions options;
  options.signal = TestSignal::Silence;
  open(options);
  pumpMessages(200);
  RECT editor;
  GetWindowRect(session.editor, &editor);
  struct Case {
    const char* name;
    int x, y, width, height;  // relative to the editor; a menu opens at (x, y)
    bool menu;
  };
  const Case cases[] = {
      {"a window over the top left", 40, 30, 200, 150, false},
      {"a window across the middle", 150, 120, 260, 120, false},
      {"a window reaching below the editor", 300, 250, 150, 200, false},
      {"a popup menu", 100, 60, 0, 0, true},
  };
  for (const Case& c : cases) {
    if (c.menu) {
      HMENU menu = CreatePopupMenu();
      for (const char* item : {"Add Preset...", "Preset Manager...", "Far", "Near", "Wide"})
        AppendMenuA(menu, MF_STRING, 1, item);
      // The menu's own loop runs the timer that ends it.
      const UINT_PTR timer = SetTimer(nullptr, 0, 300, endMenu);
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, editor.left + c.x,
                     editor.top + c.y, 0, session.top, nullptr);
      KillTimer(nullptr, timer);
      DestroyMenu(menu);
    } else {
      HWND cover = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                   editor.left + c.x, editor.top + c.y, c.width, c.height, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
      ASSERT_NE(cover, nullptr);
      pumpMessages(150);
      DestroyWindow(cover);
    }
    pumpMessages(150);
    const Picture shown = shownPixels(session.editor);
    const Picture fresh = freshRepaintPixels(session.editor);
    const std::string diff = difference(session.editor, shown, fresh);
    if (!diff.empty()) keepPictures(shown, fresh);
    EXPECT_EQ(diff, "") << c.name;
  }
}

// A host change repaints only the controls bound to the parameter, by invalidation that the
// window's next paint serves; an idle with nothing pending leaves nothing to paint.
TEST_F(Paint, AHostChangeInvalidatesOnlyItsOwnControls) {
  EditorHostOptions options;
  options.signal = TestSignal::Silence;
  options.playAudio = false;  // no meter movement, no host-tempo rewrite
  open(options);
  pumpMessages(300);
  auto invalid = [this] {
    std::vector<int> ids;
    for (HWND child = GetWindow(session.editor, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
      if (GetUpdateRect(child, nullptr, FALSE)) ids.push_back(GetDlgCtrlID(child));
    return ids;
  };
  struct Case {
    const char* what;
    int32_t index, step;
    std::vector<int> controls;  // in creation order
  };
  const Case cases[] = {
      {"FeedbkL", params::kFeedbkL, 70, {kFeedbkBoxL, kFeedbkSliderL}},
      {"the same FeedbkL again", params::kFeedbkL, 70, {}},
      {"MixR", params::kMixR, 55, {kMixBoxR, kMixSliderR}},
      {"LowQ", params::kLowQ, 120, {kLowQBox}},
      {"Output", params::kOutput, -60, {kOutputBox}},
      {"Link off", params::kLink, 0, {kLinkButton}},
      // Tempo off: the mode button's caption, the delays enabled, the factors and the tempo box
      // disabled.
      {"tempo off",
       params::kUseTempo,
       0,
       {kDelayBoxL, kDelaySliderL, kFactorBoxL, kFactorArrowL, kDelayBoxR, kDelaySliderR,
        kFactorBoxR, kFactorArrowR, kTempoModeButton, kTempoBox}},
  };
  for (const Case& c : cases) {
    effect->setParameter(effect, c.index, params::stepToValue(c.index, c.step));
    idle();
    EXPECT_EQ(invalid(), c.controls) << c.what;
    pumpMessages(50);
    EXPECT_EQ(invalid(), std::vector<int>()) << c.what << ": the next paint serves them all";
  }
  idle();
  EXPECT_EQ(invalid(), std::vector<int>()) << "an idle with nothing pending";
}
