// The portable editor on a control surface, with GDI text drawn into the DIB section it paints
// into, against the real DLL's editor in its child windows: the same state gives the same
// pixels, every one of them, texts included. What the surface shows on a system without child
// windows is what Windows shows, but for the faces its text painter draws.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/win32/control_window.h"
#include "editor/editor_ids.h"
#include "params/parameters.h"
#include "tests/common/plugin_dll.h"
#include "tests/editor/surface_editor.h"
#include "tools/host/editor_host.h"
#include "tools/host/host_core.h"
#include "vst2/delay_effect.h"

using namespace editor_ids;

namespace {

// The surface's pixels as a DIB section, so that GDI draws the texts into them.
class DibCanvas {
public:
  DibCanvas(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    void* bits = nullptr;
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    previous = SelectObject(dc, bitmap);
    canvas.pixels = static_cast<uint32_t*>(bits);
    canvas.width = width;
    canvas.height = height;
    canvas.stride = width;
    canvas.surface = dc;
  }
  ~DibCanvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> all(canvas.pixels, canvas.pixels + size_t(canvas.width) * canvas.height);
    for (uint32_t& p : all) p &= 0xFFFFFF;
    return all;
  }

  Canvas canvas;

private:
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// The fonts the Windows editor draws in: the control font rule, and the peak text's Arial 11.
class EditorFonts {
public:
  EditorFonts() : measure(CreateCompatibleDC(nullptr)), painter(measure) {
    peakFont = CreateFontA(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    painter.setRoleFont(FontRole::PeakText, peakFont);
  }
  ~EditorFonts() {
    DeleteObject(peakFont);
    DeleteDC(measure);
  }
  HDC measure;
  GdiTextPainter painter;
  HFONT peakFont;
};

std::string difference(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& drawn,
                       int width) {
  if (shown.size() != drawn.size()) return "the pictures differ in size";
  size_t count = 0, first = 0;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != drawn[i] && count++ == 0) first = i;
  if (count == 0) return "";
  char text[160];
  std::snprintf(text, sizeof text,
                "%zu pixels differ; the first at (%d, %d): Windows %06X, surface %06X", count,
                int(first % width), int(first / width), unsigned(shown[first]),
                unsigned(drawn[first]));
  return text;
}

class SurfaceAgainstWindows : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(pluginModule(), nullptr) << QZ_DLL_PATH;
    hostState() = HostState();
    dll = newEffect();
    ASSERT_NE(dll, nullptr);
    local.reset(new DelayEffect(hostCallback));
    EditorHostOptions options;
    options.signal = TestSignal::Silence;
    options.playAudio = false;
    std::string error;
    ASSERT_TRUE(openEditorSession(session, dll, options, error)) << error;
    surface.reset(new SurfaceEditor(*local, fonts.painter));
    surface->surface.paintInto(pixels.canvas);
    surface->open();
    pumpMessages(300);
    surface->tick();
  }
  void TearDown() override {
    surface.reset();
    closeEditorSession(session);
    if (dll) dll->dispatcher(dll, effClose, 0, 0, nullptr, 0.0f);
  }

  // A host's change of one parameter in both, shown at their next idle.
  void set(int32_t index, int32_t step) {
    const float value = params::stepToValue(index, step);
    dll->setParameter(dll, index, value);
    local->setParameter(index, value);
    surface->core.postUpdate();  // the local effect has no editor of its own to tell
  }
  // Idles until the host's changes are all shown, in both (a burst may take more than one).
  void idle() {
    for (int i = 0; i < 4; ++i) {
      dll->dispatcher(dll, effEditIdle, 0, 0, nullptr, 0.0f);
      surface->core.idle();
      surface->clock += 1000;
      pumpMessages(50);
    }
  }
  // The focus where the Windows editor has it.
  void sameFocus() {
    Control* focused = nullptr;
    if (HWND window = GetFocus())
      if (GetParent(window) == session.editor) focused = surface->control(GetDlgCtrlID(window));
    surface->surface.focus(focused);
  }
  std::string compare() {
    sameFocus();
    pumpMessages(50);
    surface->paint();
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    if (!captureWindow(session.editor, shown, width, height)) return "no capture";
    const std::string diff = difference(shown, pixels.pixels(), width);
    // With QZ_PAINT_PICTURES set to a folder, a failing comparison leaves both pictures there.
    if (const char* folder = std::getenv("QZ_PAINT_PICTURES"))
      if (!diff.empty()) {
        writePng(std::string(folder) + "/windows.png", shown, width, height);
        writePng(std::string(folder) + "/surface.png", pixels.pixels(), width, height);
      }
    return diff;
  }

  AEffect* dll = nullptr;
  std::unique_ptr<DelayEffect> local;
  EditorSession session;
  EditorFonts fonts;
  DibCanvas pixels{kEditorWidth, kEditorHeight};
  std::unique_ptr<SurfaceEditor> surface;
};

}  // namespace

// The opening states of the editor's look: the tempo modes, the cuts, Link, Mute and the
// silent output, set by the host.
TEST_F(SurfaceAgainstWindows, HostStatesLookTheSame) {
  EXPECT_EQ(compare(), "") << "as opened";
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> steps;
  };
  const Case cases[] = {
      {"tempo off with both cuts",
       {{params::kUseTempo, 0}, {params::kLowFreq, 120}, {params::kHighFreq, 200}}},
      {"Link off with Mute and the output silent",
       {{params::kLink, 0}, {params::kMuteInpt, 1}, {params::kOutput, params::kOutputSilentStep}}},
      {"the manual tempo with two factors",
       {{params::kUseTempo, 1},
        {params::kTempo, 1400},
        {params::kFactorL, 9},
        {params::kFactorR, 15}}},
  };
  for (const Case& c : cases) {
    for (const auto& s : c.steps) set(s.first, s.second);
    idle();
    EXPECT_EQ(compare(), "") << c.what;
  }
}

// The user's own changes, as a user can make them (through enabled controls): typed values, a
// slider's thumb moved and lit with the focus, buttons latched and captions changed.
TEST_F(SurfaceAgainstWindows, UserChangesLookTheSame) {
  set(params::kUseTempo, 0);
  idle();
  struct Typed {
    int id;
    const char* text;
  } typed[] = {{kDelayBoxL, "250.0"},
               {kLowFreqBox, "1000"},
               {kOutputBox, "-7.5"},
               {kLowQBox, "0.71"},
               {kFeedbkBoxL, "66"}};
  for (const Typed& t : typed) {
    typeIntoBox(editorControl(session, t.id), t.text);
    surface->type(t.id, t.text);
  }
  pumpMessages(100);
  EXPECT_EQ(compare(), "") << "typed values";
  pressKey(editorControl(session, kMixSliderR), VK_PRIOR);
  surface->surface.focus(surface->control(kMixSliderR));
  surface->surface.keyDown(ControlKey::PageUp);
  EXPECT_EQ(compare(), "") << "a slider paged up, with the focus";
  clickControl(editorControl(session, kSetupButton), 10, 10);
  surface->click(kSetupButton);
  clickControl(editorControl(session, kBypassButton), 10, 10);
  surface->click(kBypassButton);
  pumpMessages(50);
  EXPECT_EQ(compare(), "") << "Setup B with Bypass";
}
