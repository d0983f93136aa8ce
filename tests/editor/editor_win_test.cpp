// The real DLL's editor in real windows under Wine: opened the way hosts open it, driven by the
// messages a user's input produces, and read back from the controls and the effect.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/meter.h"
#include "controls/push_button.h"
#include "controls/slider.h"
#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "resources/resource_ids.h"
#include "tests/common/plugin_dll.h"
#include "tools/host/editor_host.h"
#include "tools/host/host_core.h"
#include "vst2/delay_effect.h"

using namespace editor_ids;

namespace {


// The effect object as the DLL built it, from the same headers: read-only views of the state
// the editor keeps in the effect.
DelayEffect* effectObject(AEffect* effect) { return static_cast<DelayEffect*>(effect->object); }

// Looks the class up under the DLL's own module handle, the instance it belongs to, so a class of
// the same name in the test program would not count. Non-zero means it is still registered.
bool editorClassRegistered() {
  WNDCLASSA wc;
  return GetClassInfoA(pluginModule(), "qzDelayWindowClass", &wc) != 0;
}

// The buffer starts zeroed, so a window without text, or one that cannot be read, gives an empty
// string. Longer texts are cut to 255 characters.
std::string textOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Gives each test a fresh effect and recorded host state. The session is closed in TearDown even
// when the test has closed it already, so closing has to tolerate a second call.
class Editor : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(pluginModule(), nullptr) << QZ_DLL_PATH;
    // Cleared before the effect is created, so automation recorded by an earlier test cannot
    // satisfy a check in this one.
    hostState() = HostState();
    effect = newEffect();
    ASSERT_NE(effect, nullptr);
    delay = effectObject(effect);
  }
  void TearDown() override {
    // The editor goes before the effect: its window works on state kept inside the effect object,
    // which effClose ends.
    closeEditorSession(session);
    // TearDown also runs after a failed assertion in SetUp, when there may be no effect to close.
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  void open(EditorHostOptions options = EditorHostOptions()) {
    std::string error;
    ASSERT_TRUE(openEditorSession(session, effect, options, error)) << error;
    ASSERT_NE(session.editor, nullptr);
  }
  HWND control(int id) { return editorControl(session, id); }
  std::string text(int id) { return textOf(control(id)); }
  int32_t step(int32_t index) { return delay->getParameterStep(index); }
  // Writes take the host's route, as a normalised value through setParameter, while step() reads
  // the resulting whole step straight from the effect object. A test thus covers the conversion in
  // both directions.
  void setStep(int32_t index, int32_t step) {
    effect->setParameter(effect, index, params::stepToValue(index, step));
  }
  // Host changes reach the controls at the next idle.
  void idleNow() { effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f); }
  void type(int box, const char* typed) {
    typeIntoBox(control(box), typed);
    pumpMessages(30);
  }

  AEffect* effect = nullptr;
  DelayEffect* delay = nullptr;
  EditorSession session;
};

// The slot for the answer travels with the window handle, because a thread procedure takes a
// single pointer. The struct must outlive the thread, which the test ensures by waiting for it.
struct DataRequest {
  HWND editor;
  char* line;
};

// SendMessage to a window of another thread blocks until that thread handles the message, so the
// owner of the editor has to keep pumping while this runs.
DWORD WINAPI requestFromAnotherThread(void* parameter) {
  auto* request = static_cast<DataRequest*>(parameter);
  SendMessageA(request->editor, 10900, reinterpret_cast<WPARAM>(&request->line), 0);
  return 0;
}

}  // namespace

// The second round reopens the editor on the same effect after the window class was unregistered,
// so everything the first close tore down has to be built again. The size must be the same before
// and after opening.
TEST_F(Editor, OpensLikeHostsExpectAndClosesTwice) {
  for (int round = 0; round < 2; ++round) {
    open();
    EXPECT_TRUE(session.openResult);
    EXPECT_EQ(session.rectBefore.right, 506);
    EXPECT_EQ(session.rectBefore.bottom, 381);
    EXPECT_EQ(session.rectAfter.right, 506);
    EXPECT_EQ(session.rectAfter.bottom, 381);
    char className[64] = {};
    GetClassNameA(session.editor, className, sizeof className);
    EXPECT_STREQ(className, "qzDelayWindowClass");
    RECT r;
    GetClientRect(session.editor, &r);
    EXPECT_EQ(r.right, 506);
    EXPECT_EQ(r.bottom, 381);
    // All 45 controls, in table order.
    HWND child = GetWindow(session.editor, GW_CHILD);
    // Walks the sibling windows in step with the table. The null expected after the last row shows
    // that the editor has no child beyond those the table lists.
    for (const LayoutRow& row : kLayout) {
      ASSERT_NE(child, nullptr) << row.id;
      EXPECT_EQ(GetDlgCtrlID(child), row.id);
      child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(text(kMuteButton), "Mix");
    EXPECT_EQ(text(kTempoModeButton), "Host");
    EXPECT_EQ(text(kDelayBoxL), "500.0");
    EXPECT_EQ(text(kHighFreqBox), "OFF");
    EXPECT_EQ(text(kOutputBox), "0.0");
    // The slider counts in tenths of what the box shows: position 5000 is the text 500.0.
    EXPECT_EQ(SendMessageA(control(kDelaySliderL), SLIDERM_GETPOS, 0, 0), 5000);
    EXPECT_EQ(SendMessageA(control(kLinkButton), PUSHBTNM_GETLATCH, 0, 0), 1);
    closeEditorSession(session);
    EXPECT_FALSE(editorClassRegistered());
  }
}

// Two effects open editors from the same DLL and share its window classes. Closing the first must
// leave the classes registered, closing the last removes them, and a later open registers them
// again.
TEST_F(Editor, ClassesLiveWhileAnyEditorIsOpen) {
  AEffect* second = newEffect();
  ASSERT_NE(second, nullptr);
  open();
  EditorSession other;
  std::string error;
  ASSERT_TRUE(openEditorSession(other, second, EditorHostOptions(), error));
  pumpMessages(100);
  closeEditorSession(session);
  EXPECT_TRUE(editorClassRegistered());
  WNDCLASSA wc;
  EXPECT_TRUE(GetClassInfoA(pluginModule(), "qz:Slider", &wc));
  // The remaining editor keeps working.
  SendMessageA(editorControl(other, kFeedbkSliderL), WM_KEYDOWN, VK_RIGHT, 1);
  pumpMessages(20);
  // The default is 40 and one right-arrow key adds one step.
  EXPECT_EQ(effectObject(second)->getParameterStep(params::kFeedbkL), 41);
  closeEditorSession(other);
  EXPECT_FALSE(editorClassRegistered());
  EXPECT_FALSE(GetClassInfoA(pluginModule(), "qz:Slider", &wc));
  open();
  EXPECT_TRUE(editorClassRegistered());
  // The fixture closes only its own effect, so this one is closed by hand. The session reopened
  // above is left to TearDown.
  second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
}

// An open that makes no window (no parent, a destroyed one, a handle that is none) answers 0
// and leaves nothing behind, for the host may never call effEditClose: no classes when no other
// editor is open, and no open count that would keep them past the last real editor. A close
// without an open takes nothing from another editor either.
TEST_F(Editor, AnOpenWithoutAWindowAnswersZeroAndLeavesNothing) {
  HWND destroyed = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(destroyed, nullptr);
  DestroyWindow(destroyed);
  HWND garbage = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ffe1230));
  ASSERT_FALSE(IsWindow(garbage));
  WNDCLASSA wc;
  for (HWND parent : {HWND(nullptr), destroyed, garbage}) {
    EXPECT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, parent, 0.0f), 0) << parent;
    EXPECT_FALSE(editorClassRegistered()) << parent;
    EXPECT_FALSE(GetClassInfoA(pluginModule(), "qz:Slider", &wc)) << parent;
  }
  AEffect* second = newEffect();
  ASSERT_NE(second, nullptr);
  open();
  for (HWND parent : {HWND(nullptr), destroyed, garbage})
    EXPECT_EQ(second->dispatcher(second, effEditOpen, 0, 0, parent, 0.0f), 0) << parent;
  second->dispatcher(second, effEditClose, 0, 0, nullptr, 0.0f);
  EXPECT_TRUE(editorClassRegistered());
  EXPECT_TRUE(GetClassInfoA(pluginModule(), "qz:Slider", &wc));
  closeEditorSession(session);
  EXPECT_FALSE(editorClassRegistered());
  EXPECT_FALSE(GetClassInfoA(pluginModule(), "qz:Slider", &wc));
  // Both effects still open their editors as ever.
  open();
  EXPECT_TRUE(session.openResult);
  second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
}

// The first tick copies the current steps into the undo and other-setup stores and moves the focus
// to the FeedbkL slider. Whether it has run is remembered beyond the window: after reopening, MixL
// is 66 but both stores keep 55.
TEST_F(Editor, FirstTickRunsOnceInTheEffectsLife) {
  setStep(params::kMixL, 55);
  EXPECT_EQ(delay->editorState.undoSteps[params::kMixL], 0);
  open();
  // The focus is put elsewhere first, so that a move made by the tick can be told from one that
  // was there before.
  SetFocus(control(kBypassButton));
  pumpMessages(200);
  EXPECT_EQ(GetFocus(), control(kFeedbkSliderL));
  EXPECT_EQ(delay->editorState.undoControlId, -2);
  EXPECT_EQ(delay->editorState.undoSteps[params::kMixL], 55);
  EXPECT_EQ(delay->editorState.otherSetupSteps[params::kMixL], 55);
  closeEditorSession(session);

  setStep(params::kMixL, 66);
  open();
  SetFocus(control(kBypassButton));
  pumpMessages(200);
  EXPECT_EQ(GetFocus(), control(kBypassButton));  // stays: the rule is for the first tick
  EXPECT_EQ(delay->editorState.undoSteps[params::kMixL], 55);
  EXPECT_EQ(delay->editorState.otherSetupSteps[params::kMixL], 55);
}

TEST_F(Editor, ToolWindowParentGetsOneMorePaint) {
  for (bool tool : {false, true}) {
    EditorHostOptions options;
    options.toolWindow = tool;
    open(options);
    // The first erase has run inside the host's first update (UpdateWindow of its window).
    RECT pending;
    // FALSE keeps the query from sending an erase itself, which would disturb the very count of
    // erases this test depends on.
    EXPECT_EQ(GetUpdateRect(session.editor, &pending, FALSE) != 0, tool) << tool;
    pumpMessages(50);
    // Later erases do not ask again.
    RedrawWindow(session.editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_FALSE(GetUpdateRect(session.editor, &pending, FALSE)) << tool;
    closeEditorSession(session);
  }
}

// Double-clicking a value box creates a child window with id 4321 for typing. A click on the
// background destroys it and drops the typed 9, so the step and the text both stay at 40.
TEST_F(Editor, BackgroundClickClosesTheInPlaceEntry) {
  open();
  HWND box = control(kFeedbkBoxL);
  SendMessageA(box, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
  HWND entry = GetDlgItem(box, 4321);
  ASSERT_NE(entry, nullptr);
  SendMessageA(entry, WM_CHAR, '9', 1);
  SendMessageA(session.editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 360));
  pumpMessages(30);
  EXPECT_FALSE(IsWindow(entry));
  EXPECT_EQ(step(params::kFeedbkL), 40);
  EXPECT_EQ(text(kFeedbkBoxL), "40");
}

TEST_F(Editor, LinkedSlidersAndBoxesThroughRealInput) {
  // With the tempo off the delay controls are enabled, which the arrow key on the DelayR box
  // further down relies on.
  setStep(params::kUseTempo, 0);
  open();
  pumpMessages(100);
  // Link is on by default: a drag on FeedbkL moves FeedbkR by the same amount.
  dragControl(control(kFeedbkSliderL), 60, 8, 20, 0, 20);
  pumpMessages(30);
  // FeedbkL starts at 40 and a drag of 20 pixels makes it 60, one step for each pixel. FeedbkR
  // starts at 40 too, so the same amount brings it to 60.
  EXPECT_EQ(step(params::kFeedbkL), 60);
  EXPECT_EQ(step(params::kFeedbkR), 60);
  EXPECT_EQ(text(kFeedbkBoxR), "60");
  EXPECT_EQ(SendMessageA(control(kFeedbkSliderR), SLIDERM_GETPOS, 0, 0), 60);
  // Value-box steps: arrow keys on the DelayR box keep the delays' ratio (1:1 here).
  pressKey(control(kDelayBoxR), VK_UP);
  pumpMessages(30);
  EXPECT_EQ(step(params::kDelayR), 5001);
  EXPECT_EQ(step(params::kDelayL), 5001);
  EXPECT_EQ(text(kDelayBoxL), "500.1");
  // Home asks for the top of the range.
  pressKey(control(kMixBoxL), VK_HOME);
  pumpMessages(30);
  EXPECT_EQ(step(params::kMixL), 100);
  // The automation reached the host.
  bool sawFeedbkR = false;
  // FeedbkR was never dragged itself. Finding it among the events shows that the host is told
  // about the linked parameter as well.
  for (const AutomationEvent& e : hostState().automation) sawFeedbkR |= e.index == params::kFeedbkR;
  EXPECT_TRUE(sawFeedbkR);
}

TEST_F(Editor, TypedValues) {
  setStep(params::kUseTempo, 0);
  setStep(params::kLink, 0);
  open();
  pumpMessages(100);
  // Typed text is converted to a step and shown again from that step. Digits beyond the resolution
  // are dropped (1.234 becomes 123, -7.25 becomes -72), values out of range go to the limit (250
  // becomes 100), and text without a number counts as zero. The two frequency scales lie one step
  // apart: 1000 gives 171 on one and 170 on the other, both shown as 1002.
  struct Case {
    int box;
    const char* typed;
    int32_t index;
    int32_t step;
    const char* shown;
  } cases[] = {
      {kDelayBoxL, "250.0", params::kDelayL, 2500, "250.0"},
      {kFactorBoxL, "3/4", params::kFactorL, 11, "3/4"},
      {kFactorBoxL, "0.75", params::kFactorL, 11, "3/4"},
      {kFactorBoxL, " 3/4", params::kFactorL, 11, "3/4"},
      {kOutputBox, "-7.25", params::kOutput, -72, "-7.2"},
      {kOutputBox, "-40", params::kOutput, -361, "-Inf."},
      {kLowQBox, "1.234", params::kLowQ, 123, "1.23"},
      {kHighQBox, "0.2", params::kHighQ, 30, "0.30"},
      {kHighQBox, "abc", params::kHighQ, 30, "0.30"},
      {kLowFreqBox, "1000", params::kLowFreq, 171, "1002"},
      {kHighFreqBox, "1000", params::kHighFreq, 170, "1002"},
      {kFeedbkBoxR, "77", params::kFeedbkR, 77, "77"},
      {kXfeedBoxL, "abc", params::kXfeedL, 0, "0"},
      {kDiffTimeBox, "250", params::kDiffTime, 100, "100"},
      {kTempoBox, "90.5", params::kTempo, 905, "90.5"},
  };
  for (const Case& c : cases) {
    type(c.box, c.typed);
    EXPECT_EQ(step(c.index), c.step) << c.typed;
    EXPECT_EQ(text(c.box), c.shown) << c.typed;
  }
  EXPECT_EQ(step(params::kDelayR), 5000);  // Link off: nothing else moved
  EXPECT_EQ(delay->editorState.undoControlId, -2);
}

TEST_F(Editor, TempoAndLinkDecideWhatIsEnabled) {
  open();
  struct Case {
    int32_t useTempo, link;
    bool delays, factors, tempoBox;
  } cases[] = {{1, 0, false, true, true},
               {0, 0, true, false, false},
               {0, 1, true, true, false},
               {2, 1, false, true, true}};
  for (const Case& c : cases) {
    setStep(params::kUseTempo, c.useTempo);
    setStep(params::kLink, c.link);
    idleNow();
    for (int id : {kDelayBoxL, kDelaySliderL, kDelayBoxR, kDelaySliderR})
      EXPECT_EQ(IsWindowEnabled(control(id)) != 0, c.delays) << id << " " << c.useTempo;
    for (int id : {kFactorBoxL, kFactorArrowL, kFactorBoxR, kFactorArrowR})
      EXPECT_EQ(IsWindowEnabled(control(id)) != 0, c.factors) << id << " " << c.useTempo;
    EXPECT_EQ(IsWindowEnabled(control(kTempoBox)) != 0, c.tempoBox) << c.useTempo;
  }
  // With a manual tempo a factor step derives the delay.
  setStep(params::kUseTempo, 1);
  setStep(params::kTempo, 1200);
  setStep(params::kFactorL, 10);
  idleNow();
  pressKey(control(kFactorBoxL), VK_DOWN);
  pumpMessages(30);
  EXPECT_EQ(step(params::kFactorL), 9);
  EXPECT_EQ(step(params::kDelayL), 2500);
  EXPECT_EQ(text(kDelayBoxL), "250.0");
  EXPECT_EQ(text(kFactorBoxL), "1/2");
}

TEST_F(Editor, LevelDisplayFollowsTheAudio) {
  // Dry signal only, so that silence in is silence out at once, without echoes.
  setStep(params::kMixL, 0);
  setStep(params::kMixR, 0);
  EditorHostOptions options;
  options.signal = TestSignal::Silence;
  open(options);
  pumpMessages(200);
  EXPECT_EQ(text(kPeakText).substr(0, 4), "-Inf");
  HWND lamp = control(kClipLampL);
  // The lamp's states are told apart by bitmap handle, so this one, taken before any clip, is the
  // reference for "off" later.
  HANDLE off = reinterpret_cast<HANDLE>(SendMessageA(lamp, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(off, nullptr);

  session.signal = TestSignal::Loud;
  pumpMessages(300);
  std::string loud = text(kPeakText);
  EXPECT_NE(loud.substr(0, 4), "-Inf") << loud;
  EXPECT_EQ(loud.find("-Inf"), std::string::npos) << loud;

  // A clip: bright while the engine's hold counts down, then dim, until a click.
  session.signal = TestSignal::Clipping;
  pumpMessages(200);
  session.signal = TestSignal::Silence;
  // Kept short so that the bright image is read before the hold has counted down. The longer wait
  // below lets it run out.
  pumpMessages(40);
  HANDLE bright = reinterpret_cast<HANDLE>(SendMessageA(lamp, STM_GETIMAGE, IMAGE_BITMAP, 0));
  EXPECT_NE(bright, off);
  pumpMessages(600);
  HANDLE dim = reinterpret_cast<HANDLE>(SendMessageA(lamp, STM_GETIMAGE, IMAGE_BITMAP, 0));
  EXPECT_NE(dim, off);
  EXPECT_NE(dim, bright);
  // The count stops at 1 instead of 0, which is what keeps the lamp dim until somebody clicks.
  EXPECT_EQ(delay->engine.clipHoldL.load(), 1);
  // The click goes to the right lamp while the left one is watched: one click clears both holds.
  clickControl(control(kClipLampR), 3, 3);
  pumpMessages(200);
  EXPECT_EQ(reinterpret_cast<HANDLE>(SendMessageA(lamp, STM_GETIMAGE, IMAGE_BITMAP, 0)), off);
  EXPECT_EQ(delay->engine.clipHoldR.load(), 0);

  // The peak text holds the maxima until it is clicked; with silence it then shows -Inf twice.
  std::string held = text(kPeakText);
  EXPECT_EQ(held.find("-Inf"), std::string::npos) << held;
  clickControl(control(kPeakText), 5, 5);
  pumpMessages(300);
  std::string reset = text(kPeakText);
  EXPECT_EQ(reset.substr(0, 4), "-Inf") << reset;
  EXPECT_EQ(reset.substr(reset.size() - 4), "-Inf") << reset;
  EXPECT_NE(reset.find("  "), std::string::npos) << reset;
}

// Feedback and cross-feed at 100 % over 0.1 ms, at +6 dB: the loop runs into the delay lines'
// ceiling at once and stays there. The level display shows the output above full scale as it
// is, between +20 dB and the +30.6 dB that a signal within full scale can come out at at most
// (not the overflow's hundreds of decibels), with the clip lamps lit.
TEST_F(Editor, LevelDisplayShowsALoopInTheCeilingAboveFullScale) {
  const std::pair<int32_t, int32_t> loop[] = {{params::kFeedbkL, 100}, {params::kFeedbkR, 100},
                                              {params::kXfeedL, 100},  {params::kXfeedR, 100},
                                              {params::kDelayL, 1},    {params::kDelayR, 1},
                                              {params::kOutput, 60},   {params::kUseTempo, 0}};
  for (const auto& [index, value] : loop) setStep(index, value);
  EditorHostOptions options;
  options.signal = TestSignal::Tone;
  open(options);
  pumpMessages(500);
  double left = 0.0, right = 0.0;
  const std::string peaks = text(kPeakText);
  ASSERT_EQ(std::sscanf(peaks.c_str(), "%lf %lf", &left, &right), 2) << peaks;
  EXPECT_TRUE(left > 20.0 && left <= 30.6 && right > 20.0 && right <= 30.6) << peaks;
  for (int meter : {kMeterL, kMeterR}) {
    int32_t maximum = 0;
    SendMessageA(control(meter), METERM_GETMAX, reinterpret_cast<WPARAM>(&maximum), 0);
    EXPECT_TRUE(maximum > 200 && maximum <= 306) << meter << ": " << maximum;
  }
  EXPECT_GE(delay->engine.clipShownL.load(), 2) << "the left lamp bright";
  EXPECT_GE(delay->engine.clipShownR.load(), 2) << "the right lamp bright";
}

TEST_F(Editor, DataRequestIsAnsweredOnlyOnTheWindowThread) {
  open();
  // The answer is a new[] text that the asking store owns from then on.
  char* line = nullptr;
  SendMessageA(session.editor, 10900, reinterpret_cast<WPARAM>(&line), 0);
  ASSERT_NE(line, nullptr);
  // These are the defaults: five values for the left side, the same five for the right, then the
  // shared ones. Changing a parameter's default changes this text.
  EXPECT_STREQ(line, "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0");
  delete[] line;
  DataRequest request = {session.editor, nullptr};
  HANDLE other = CreateThread(nullptr, 0, requestFromAnotherThread, &request, 0, nullptr);
  ASSERT_NE(other, nullptr);
  // The other thread's send is handled while this thread pumps.
  while (WaitForSingleObject(other, 10) == WAIT_TIMEOUT) pumpMessages(5);
  CloseHandle(other);
  // The slot started as null and is still null, so the request from the other thread was handled
  // without an answer.
  EXPECT_EQ(request.line, nullptr);
}

// Fails when the editor paints nothing, paints outside its rectangle, or leaves a control
// looking like the bare skin. Leaves the capture beside the test for a look.
TEST_F(Editor, Screenshot) {
  open();
  pumpMessages(500);
  std::vector<uint32_t> frame;
  int width = 0, height = 0;
  ASSERT_TRUE(captureWindow(session.frame, frame, width, height));
  ASSERT_EQ(width, 506 + 24);
  writePng("editor_screenshot.png", frame, width, height);
  const uint32_t margin = (GetRValue(kMarginColour) << 16) | (GetGValue(kMarginColour) << 8) |
                          GetBValue(kMarginColour);
  auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * width + x]; };
  int outside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x >= 506 || y >= 381) && at(x, y) != margin) ++outside;
  EXPECT_EQ(outside, 0) << "pixels changed outside the editor's rectangle";
  int inside = 0;
  for (int y = 0; y < 381; ++y)
    for (int x = 0; x < 506; ++x) inside += at(x, y) == margin;
  EXPECT_EQ(inside, 0) << "pixels the editor left unpainted";

  // The bare skin, as the editor loads it, to compare each control against.
  HBITMAP skin = LoadBitmapA(pluginModule(), MAKEINTRESOURCEA(IDB_SKIN));
  ASSERT_NE(skin, nullptr);
  std::vector<uint32_t> bare(static_cast<size_t>(506) * 346);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 506;
  info.bmiHeader.biHeight = -346;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  ASSERT_EQ(GetDIBits(screen, skin, 0, 346, bare.data(), &info, DIB_RGB_COLORS), 346);
  ReleaseDC(nullptr, screen);
  DeleteObject(skin);
  int skinMatches = 0;
  for (int y = 0; y < 346; ++y)
    for (int x = 0; x < 506; ++x)
      skinMatches += (bare[static_cast<size_t>(y) * 506 + x] & 0xFFFFFF) == at(x, y);
  EXPECT_GT(skinMatches, 506 * 346 / 2) << "the skin is not the background";
  for (const LayoutRow& row : kLayout) {
    int differing = 0;
    for (int y = row.y; y < row.y + row.height; ++y)
      for (int x = row.x; x < row.x + row.width; ++x)
        differing += (bare[static_cast<size_t>(y) * 506 + x] & 0xFFFFFF) != at(x, y);
    EXPECT_GT(differing, row.width * row.height / 10) << "control " << row.id << " shows no image";
  }
}
