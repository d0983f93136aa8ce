// The bundle's UI in our LV2 UI host, on a display of its own: its first paint against the
// Windows editor's screenshots of the same states (outside the texts, which the two systems draw
// in their own fonts), what each way of playing the controls writes to the ports and the touches
// around it, the host's values and the outputs shown, the editor's state kept by the plug-in
// across closing the UI and a project's reload, the Presets menu and the presets program's
// dialogs it opens over the store file, and a random run of host changes and user actions that
// ends as a fresh UI paints the same state.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "controls/push_button_math.h"
#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "lv2/port_table.h"
#include "params/parameters.h"
#include "png_file.h"
#include "presets/data_line.h"
#include "presets/preset_store.h"
#include "shot_compare.h"
#include "tests/editor/presets_ui/program_processes.h"
#include "tests/presets/store_sections.h"
#include "tests/presets/test_files.h"
#include "ui_host.h"

using namespace editor_ids;
using namespace params;
using namespace lv2ports;

namespace {

const std::string kBundle = QZ_LV2_BUNDLE_DIR;
const std::string kReferences = QZ_UI_TEST_DATA "/";

// Where screenshots of the runs go, to be looked at (QZ_UI_SHOTS), or nowhere.
void keepShot(const std::string& name, const PixelBitmap& bitmap) {
  if (const char* folder = std::getenv("QZ_UI_SHOTS"))
    writePng(std::string(folder) + "/" + name + ".png", bitmap);
}

uint32_t portOf(int32_t index) { return kFirstControl + static_cast<uint32_t>(index); }

PixelPoint centreOf(int controlId) {
  const LayoutRow* row = layoutRow(controlId);
  return {row->x + row->width / 2, row->y + row->height / 2};
}

class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The UI's preset store in a folder of the test's own, seeded there from the bundle.
    storeFolder = std::filesystem::temp_directory_path() / ("qz-ui-" + std::to_string(getpid()));
    std::filesystem::remove_all(storeFolder);
    setenv("QZ_PRESET_DIR", storeFolder.c_str(), 1);
    host = std::make_unique<UiHost>(kBundle);
    ASSERT_TRUE(host->ready()) << "the bundle's plug-in and UI at " << kBundle << ", and a display";
  }
  void TearDown() override {
    host.reset();
    std::filesystem::remove_all(storeFolder);
  }
  // Opens the UI and lets it settle: its first ticks, the plug-in's answer, the first paints.
  void open() {
    ASSERT_TRUE(host->openUi());
    host->runFor(400);
  }
  // The settings of a state, through the host's ports (before the UI opens, as a project's).
  void setSteps(const std::vector<std::pair<int32_t, int32_t>>& steps) {
    for (const auto& s : steps) host->setControl(s.first, portValue(s.first, s.second));
  }
  float portStepValue(int32_t index, int32_t step) const { return portValue(index, step); }
  int32_t stepOf(int32_t index) const { return stepFromPort(index, host->control(index)); }

  std::filesystem::path storeFolder;
  std::unique_ptr<UiHost> host;
};

struct StateCase {
  const char* name;  // the Windows screenshot: windows-NAME.png
  std::vector<std::pair<int32_t, int32_t>> steps;
};

TEST_F(UiTest, FirstPaintEqualsTheWindowsEditorOutsideTheTexts) {
  const StateCase cases[] = {
      {"default", {}},
      {"cuts-no-tempo", {{kUseTempo, 0}, {kLowFreq, 120}, {kHighFreq, 200}}},
      {"link-off-mute-silent", {{kLink, 0}, {kMuteInpt, 1}, {kOutput, -361}}},
  };
  const std::vector<PixelRect> texts = textAreas();
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    host = std::make_unique<UiHost>(kBundle);
    setSteps(c.steps);
    open();
    const PixelBitmap shown = host->capture();
    keepShot(std::string("linux-") + c.name, shown);
    PixelBitmap windows;
    ASSERT_TRUE(readPng(kReferences + "windows-" + c.name + ".png", windows));
    const Difference d = compare(shown, windows, texts);
    EXPECT_EQ(d.count, 0) << describe(d);
  }
}

// Every write to a port inside a touch of it (a grab before it, its release after), and every
// grab released: a press that writes nothing may touch and release too, as on Windows.
void expectTouchedAround(const UiHost& host, uint32_t port, const char* what) {
  struct Event {
    int order;
    int kind;  // 0 write, 1 grab, 2 release
  };
  std::vector<Event> events;
  for (const UiHost::Write& w : host.writes)
    if (w.port == port && w.format == 0) events.push_back({w.order, 0});
  for (const UiHost::Touch& t : host.touches)
    if (t.port == port) events.push_back({t.order, t.grabbed ? 1 : 2});
  std::sort(events.begin(), events.end(),
            [](const Event& a, const Event& b) { return a.order < b.order; });
  bool grabbed = false, wrote = false;
  for (const Event& e : events) {
    if (e.kind == 0) {
      EXPECT_TRUE(grabbed) << what << ": a write to port " << port << " outside a touch";
      wrote = true;
    } else {
      EXPECT_NE(grabbed, e.kind == 1)
          << what << ": port " << port << (e.kind == 1 ? " grabbed twice" : " released twice");
      grabbed = e.kind == 1;
    }
  }
  EXPECT_TRUE(wrote) << what << ": no write to port " << port;
  EXPECT_FALSE(grabbed) << what << ": port " << port << " left grabbed";
}

float lastWrite(const UiHost& host, uint32_t port) {
  const std::vector<float> values = host.writesTo(port);
  return values.empty() ? std::nanf("") : values.back();
}

TEST_F(UiTest, ADragWritesItsPortsWithinATouch) {
  open();
  host->forget();
  const PixelPoint at = centreOf(kFeedbkSliderL);
  host->move(at.x, at.y);
  host->press();
  for (int dx = 2; dx <= 10; dx += 2) host->move(at.x + dx, at.y);
  host->release();
  host->cycle(2);
  // 40 % and 10 pixels to the right; Link holds the right side 0 apart.
  EXPECT_EQ(lastWrite(*host, portOf(kFeedbkL)), 50.0f);
  EXPECT_EQ(lastWrite(*host, portOf(kFeedbkR)), 50.0f);
  EXPECT_EQ(host->writesTo(portOf(kFeedbkL)).size(), 5u) << "a write each move";
  expectTouchedAround(*host, portOf(kFeedbkL), "FeedbkL");
  expectTouchedAround(*host, portOf(kFeedbkR), "FeedbkR, Link's partner");
  EXPECT_EQ(host->control(kFeedbkL), 50.0f) << "the plug-in's port";
}

TEST_F(UiTest, WheelDoubleClickAndTypedValuesWriteTheirPorts) {
  setSteps({{kXfeedL, 70}, {kXfeedR, 70}});
  open();
  host->forget();
  const PixelPoint box = centreOf(kFeedbkBoxL);
  host->wheel(box.x, box.y, 1);
  host->cycle(2);
  EXPECT_EQ(lastWrite(*host, portOf(kFeedbkL)), 41.0f) << "a notch after a pause: one step";
  expectTouchedAround(*host, portOf(kFeedbkL), "the wheel");

  host->forget();
  const PixelPoint slider = centreOf(kXfeedSliderL);
  host->doubleClick(slider.x, slider.y);
  host->cycle(2);
  EXPECT_EQ(lastWrite(*host, portOf(kXfeedL)), 40.0f) << "a double click gives the default";
  EXPECT_EQ(lastWrite(*host, portOf(kXfeedR)), 40.0f);

  host->forget();
  const PixelPoint output = centreOf(kOutputBox);
  host->doubleClick(output.x, output.y);
  host->typeText("-7.25");
  host->key(XK_Return);
  host->cycle(2);
  EXPECT_EQ(lastWrite(*host, portOf(kOutput)), -7.2f) << "typed in dB, read to the tenth";
  expectTouchedAround(*host, portOf(kOutput), "the typed value");

  // Escape leaves the value as it was (the box shows it again, as it does on Windows when its
  // entry goes: the same value written once more).
  host->forget();
  host->doubleClick(output.x, output.y);
  host->typeText("3");
  host->key(XK_Escape);
  host->cycle(2);
  for (float v : host->writesTo(portOf(kOutput))) EXPECT_EQ(v, -7.2f);
  EXPECT_EQ(host->control(kOutput), -7.2f);
}

TEST_F(UiTest, ButtonsWriteWhatTheyStandFor) {
  open();
  struct Case {
    int button;
    uint32_t port;
    float value;
  };
  const Case cases[] = {
      {kBypassButton, kEnabled, 0.0f},  // bypassed: the host's enabled port off
      {kBypassButton, kEnabled, 1.0f},
      {kLinkButton, portOf(kLink), 0.0f},
      {kMuteButton, portOf(kMuteInpt), 1.0f},
      {kTempoModeButton, portOf(kUseTempo), 0.0f},  // Host, then Off
      {kUndoButton, portOf(kUseTempo), 2.0f},       // the tempo mode's change undone
  };
  for (const Case& c : cases) {
    host->forget();
    const PixelPoint at = centreOf(c.button);
    host->click(at.x, at.y);
    host->cycle(2);
    EXPECT_EQ(lastWrite(*host, c.port), c.value) << "button " << c.button;
    expectTouchedAround(*host, c.port, "a button");
  }
  EXPECT_EQ(host->enabledPort(), 1.0f);
  // Reset writes every parameter but Tempo, at its default (with the tempo mode Host, Link on).
  host->setControl(kFeedbkL, 77.0f);
  host->cycle(2);
  host->forget();
  const PixelPoint reset = centreOf(kResetButton);
  host->click(reset.x, reset.y);
  host->cycle(2);
  for (int32_t i = 0; i < kNumParams; ++i) {
    if (i == kTempo) continue;
    const int32_t wanted = i == kUseTempo                 ? 2
                           : i == kLink                   ? 1
                           : i == kXfeedL || i == kXfeedR ? 10
                                                          : kTable[i].defaultStep;
    EXPECT_EQ(stepOf(i), wanted) << kTable[i].key;
  }
}

// The setups: B taken while the UI is open, then the UI closed and opened again, then the project
// saved and loaded into a new plug-in: the UI still knows B and the steps A holds.
TEST_F(UiTest, SetupsAndUndoSurviveTheUiAndTheProject) {
  open();
  host->setControl(kFeedbkL, 77.0f);  // after the first tick: A differs from the copy B holds
  host->cycle(2);
  const PixelPoint setup = centreOf(kSetupButton);
  host->click(setup.x, setup.y);
  host->runFor(100);
  EXPECT_EQ(host->control(kFeedbkL), 40.0f) << "Setup B: the copy the first tick made";
  bool sent = false;
  for (const UiHost::Write& w : host->writes)
    sent = sent || w.text.find("activeSetup 1") != std::string::npos;
  EXPECT_TRUE(sent) << "the plug-in hears of the state";
  const PixelBitmap withB = host->capture();

  // What the new UI shows: the same as the one that took B, but for the focus frame around the
  // Setup button that the click left; its caption the same "Setup B".
  const LayoutRow* button = layoutRow(kSetupButton);
  const PixelRect buttonRect = {button->x, button->y, button->x + button->width,
                                button->y + button->height};
  // The caption's box less the two pixels the focus frame may cross.
  const PixelRect caption = insetRect(
      pushButtonCaptionRect(pushButtonContentRect(button->width, button->height, false), false), 2);
  const std::vector<PixelRect> outsideCaption = {
      {0, 0, kEditorWidth, button->y + caption.top},
      {0, button->y + caption.bottom, kEditorWidth, kEditorHeight},
      {0, 0, button->x + caption.left, kEditorHeight},
      {button->x + caption.right, 0, kEditorWidth, kEditorHeight}};
  auto expectSetupB = [&](const char* when) {
    const PixelBitmap shown = host->capture();
    Difference d = compare(shown, withB, {buttonRect});
    EXPECT_EQ(d.count, 0) << when << ", outside the Setup button: " << describe(d);
    d = compare(shown, withB, outsideCaption);
    EXPECT_EQ(d.count, 0) << when << ", the Setup button's caption: " << describe(d);
  };
  host->closeUi();
  host->cycle(3);
  open();
  expectSetupB("reopened");

  const UiHost::Saved saved = host->save();
  ASSERT_TRUE(host->reload(saved));
  open();
  expectSetupB("after the project's reload");
  host->click(setup.x, setup.y);
  host->runFor(100);
  EXPECT_EQ(host->control(kFeedbkL), 77.0f) << "back to A, as the project kept it";
  // Undo takes back the switch's... nothing: the switch takes no snapshot; Undo exchanges with
  // the first tick's snapshot, which holds FeedbkL 40.
  const PixelPoint undo = centreOf(kUndoButton);
  host->click(undo.x, undo.y);
  host->runFor(100);
  EXPECT_EQ(host->control(kFeedbkL), 40.0f);
}

TEST_F(UiTest, TheHostsBypassShowsOnTheButton) {
  open();
  const PixelBitmap enabled = host->capture();
  host->setEnabled(0.0f);
  host->runFor(100);
  const PixelBitmap bypassed = host->capture();
  const LayoutRow* bypass = layoutRow(kBypassButton);
  const Difference d = compare(enabled, bypassed, {});
  ASSERT_GT(d.count, 0) << "the latch shows";
  EXPECT_GE(d.x, bypass->x);
  EXPECT_LT(d.x, bypass->x + bypass->width);
  EXPECT_TRUE(host->writesTo(kEnabled).empty()) << "the host's own change is not written back";
}

// The Presets menu over the user's store (seeded from the bundle's factory file): the first
// bank's first preset by keys, applied through the ports, then undone.
TEST_F(UiTest, ThePresetsMenuAppliesAPresetThroughThePorts) {
  open();
  host->setControl(kFeedbkL, 11.0f);
  host->cycle(2);
  presets::PresetStore store(nullptr, nullptr, presets::kPluginName);
  store.load(presets::kIdentifier, presets::kStoreFileName);
  ASSERT_FALSE(store.presets.empty()) << "the UI seeded the store in " << storeFolder;
  const presets::Preset& first = *store.presets.front();
  int32_t steps[kNumParams];
  for (int32_t i = 0; i < kNumParams; ++i) steps[i] = kTable[i].defaultStep;
  presets::readDataLine(first.data.c_str(), steps);

  const PixelPoint button = centreOf(kPresetsButton);
  host->move(button.x, button.y);
  host->press();
  host->cycle(3);
  ASSERT_EQ(host->popups().size(), 1u) << "the menu opens on the press";
  host->release();
  keepShot("presets-menu", host->captureWindow(host->popups()[0], 0, 0));
  // Past "Add Preset..." and "Preset Manager..." (and the separator) to the first bank.
  for (int i = 0; i < 3; ++i) host->key(XK_Down);
  host->key(XK_Right);
  host->cycle(3);
  ASSERT_EQ(host->popups().size(), 2u) << "the first bank's submenu";
  host->key(XK_Return);
  host->runFor(100);
  EXPECT_TRUE(host->popups().empty());
  for (int32_t i = 0; i < kNumParams; ++i) {
    if (i != kDelayL && i != kDelayR) {
      EXPECT_EQ(stepOf(i), steps[i]) << first.name << ": " << kTable[i].key;
    }
  }
  const PixelPoint undo = centreOf(kUndoButton);
  host->click(undo.x, undo.y);
  host->runFor(100);
  EXPECT_EQ(host->control(kFeedbkL), 11.0f) << "Undo takes the preset back";
  // Escape closes the menu without a choice, and the button comes up again.
  host->forget();
  host->move(button.x, button.y);
  host->press();
  host->release();
  host->key(XK_Escape);
  host->runFor(100);
  EXPECT_TRUE(host->popups().empty());
  EXPECT_TRUE(host->writesTo(portOf(kFeedbkL)).empty());
}

// The host's values and the plug-in's outputs show: a host change of every kind of control
// paints as a UI opened on the same values paints; a loud tone lights the meters and the clip
// lamps, and the delays in use of a tempo mode stand in the delay boxes.
TEST_F(UiTest, HostValuesAndOutputsShow) {
  const std::vector<std::pair<int32_t, int32_t>> changes = {
      {kFeedbkL, 77}, {kMixR, 12},    {kLowFreq, 150}, {kHighQ, 71},   {kOutput, -55}, {kLink, 0},
      {kMuteInpt, 1}, {kUseTempo, 0}, {kDelayL, 3333}, {kFactorR, 15}, {kDiffAmnt, 64}};
  open();
  for (const auto& c : changes) host->setControl(c.first, portValue(c.first, c.second));
  host->runFor(200);
  const PixelBitmap changed = host->capture();
  keepShot("host-changes", changed);
  host = std::make_unique<UiHost>(kBundle);
  setSteps(changes);
  open();
  const Difference d = compare(host->capture(), changed, {});
  EXPECT_EQ(d.count, 0) << "the changes against a fresh UI: " << describe(d);

  // A tone above full scale (+6 dB, the dry part at the default mix): the meters lit to the
  // top, both lamps bright.
  host = std::make_unique<UiHost>(kBundle);
  open();
  const PixelBitmap quiet = host->capture();
  host->setTone(2.0f);
  host->runFor(300);
  const PixelBitmap loud = host->capture();
  keepShot("loud", loud);
  auto lit = [&](int id) {
    const LayoutRow* r = layoutRow(id);
    const size_t at = size_t(r->y + 4) * loud.width + r->x + r->width / 2;
    return loud.pixels[at] != quiet.pixels[at];
  };
  EXPECT_TRUE(lit(kMeterL) && lit(kMeterR)) << "the meters' tops";
  EXPECT_TRUE(lit(kClipLampL) && lit(kClipLampR)) << "the lamps";
  // In the manual tempo the delays shown are those the plug-in uses: 120 BPM, factors 1/1 and
  // 3/2 (rows 12 and 15) give 500.0 and 750.0 ms; the boxes and sliders stand as a fresh UI's
  // do on the delays set by hand.
  host->setTone(0.0f);
  for (const auto& c : changes) host->setControl(c.first, portValue(c.first, c.second));
  host->setControl(kUseTempo, 1.0f);
  host->setControl(kTempo, 120.0f);
  host->runFor(300);
  const PixelBitmap manual = host->capture();
  host = std::make_unique<UiHost>(kBundle);
  setSteps(changes);
  setSteps({{kUseTempo, 1}, {kTempo, 1200}, {kDelayL, 5000}, {kDelayR, 7500}});
  open();
  const std::vector<PixelRect> meters = {{226, 85, 278, 230}};  // the silence fell differently
  const Difference m = compare(host->capture(), manual, meters);
  EXPECT_EQ(m.count, 0) << "the delays in use: " << describe(m);
}

// A random run of host changes and user actions (drags, wheel turns, switches) ends as a fresh
// UI paints the same values: what the editor repainted by parts equals its whole first paint.
// Both end with a click of Undo twice (a change and its redo), so the focus is on the same button.
TEST_F(UiTest, ARandomRunEndsAsAFreshPaint) {
  std::mt19937 random(20270102);
  open();
  const int sliders[] = {kDelaySliderL, kFeedbkSliderL, kXfeedSliderR,
                         kMixSliderL,   kLowFreqSlider, kHighFreqSlider};
  const int boxes[] = {kFeedbkBoxR, kMixBoxR,  kDiffTimeBox, kLowQBox,
                       kOutputBox,  kTempoBox, kFactorBoxL};
  const int switches[] = {kLinkButton, kMuteButton, kTempoModeButton};
  for (int step = 0; step < 40; ++step) {
    switch (random() % 4) {
      case 0: {  // the host sets a parameter anywhere in its range
        const int32_t index = static_cast<int32_t>(random() % kNumParams);
        const ParamInfo& info = kTable[index];
        const int32_t value = info.minStep +
                              static_cast<int32_t>(random() % (info.maxStep - info.minStep + 1));
        host->setControl(index, portValue(index, value));
        break;
      }
      case 1: {  // a drag
        const PixelPoint at = centreOf(sliders[random() % 6]);
        const int dx = static_cast<int>(random() % 41) - 20;
        host->move(at.x, at.y);
        host->press();
        host->move(at.x + dx / 2, at.y);
        host->move(at.x + dx, at.y);
        host->release();
        break;
      }
      case 2: {  // a wheel turn of one or two notches
        const PixelPoint at = centreOf(boxes[random() % 7]);
        host->wheel(at.x, at.y, random() % 2 ? 1 : -2);
        break;
      }
      default: {
        const PixelPoint at = centreOf(switches[random() % 3]);
        host->click(at.x, at.y);
        break;
      }
    }
    host->cycle(1, 10);
  }
  const PixelPoint undo = centreOf(kUndoButton);
  host->click(undo.x, undo.y);
  host->click(undo.x, undo.y);
  host->runFor(300);
  const PixelBitmap ran = host->capture();
  keepShot("random-run", ran);
  float values[kNumParams];
  for (int32_t i = 0; i < kNumParams; ++i) values[i] = host->control(i);

  host = std::make_unique<UiHost>(kBundle);
  for (int32_t i = 0; i < kNumParams; ++i) host->setControl(i, values[i]);
  open();
  host->click(undo.x, undo.y);
  host->click(undo.x, undo.y);
  host->runFor(300);
  const std::vector<PixelRect> meters = {{226, 85, 278, 230}};  // the level display's own time
  const Difference d = compare(host->capture(), ran, meters);
  EXPECT_EQ(d.count, 0) << describe(d);
}

// The editor's own message boxes: a store file of another plug-in is reported over the editor
// on opening (the controls wait meanwhile), Return closes the box; Help opens the bundle's first
// help page with the desktop's opener (a stand-in on the PATH that notes what it was given).
TEST_F(UiTest, MessagesShowOverTheEditorAndHelpOpensThePages) {
  std::filesystem::create_directories(storeFolder);
  {
    std::FILE* f = std::fopen((storeFolder / "qzDelayVST.ini").c_str(), "wb");
    std::fputs("[Plug-in]\r\nCLSID=another plug-in\r\n", f);
    std::fclose(f);
  }
  open();
  const PixelBitmap withBox = host->capture();
  keepShot("message-box", withBox);
  const PixelPoint middle = {kEditorWidth / 2, kEditorHeight / 2};
  host->forget();
  const PixelPoint mute = centreOf(kMuteButton);
  host->click(mute.x, mute.y);
  EXPECT_TRUE(host->writesTo(portOf(kMuteInpt)).empty())
      << "the controls wait while the box is shown";
  // A press on the box (not on its button) gives the editor the keyboard; Return takes OK.
  host->click(middle.x, middle.y - 20);
  host->key(XK_Return);
  host->runFor(100);
  const PixelBitmap closed = host->capture();
  EXPECT_NE(withBox.pixels[size_t(middle.y) * kEditorWidth + middle.x],
            closed.pixels[size_t(middle.y) * kEditorWidth + middle.x])
      << "the box stood in the middle, and went";
  host->click(mute.x, mute.y);
  EXPECT_EQ(lastWrite(*host, portOf(kMuteInpt)), 1.0f);

  const std::filesystem::path stub = storeFolder / "bin";
  std::filesystem::create_directories(stub);
  const std::filesystem::path noted = storeFolder / "opened.txt";
  {
    std::FILE* f = std::fopen((stub / "xdg-open").c_str(), "wb");
    std::fprintf(f, "#!/bin/sh\nprintf '%%s' \"$1\" > '%s'\n", noted.c_str());
    std::fclose(f);
  }
  std::filesystem::permissions(stub / "xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (stub.string() + ":" + path).c_str(), 1);
  const PixelPoint help = centreOf(kHelpButton);
  host->click(help.x, help.y);
  host->runFor(300);
  setenv("PATH", path.c_str(), 1);
  std::string opened;
  if (std::FILE* f = std::fopen(noted.c_str(), "rb")) {
    char text[512] = {};
    opened = std::string(text, std::fread(text, 1, sizeof text - 1, f));
    std::fclose(f);
  }
  EXPECT_EQ(opened, kBundle + "/help/index.html");
}

// The factor menus and the setup menu by keys: a factor chosen writes its port (and the tempo's
// delays follow in the plug-in); the setup menu's "Setup B" switches, its check then on B.
TEST_F(UiTest, TheFactorAndSetupMenusChooseByKeys) {
  open();
  struct Case {
    int arrow;
    int downs;
    uint32_t port;
    float value;
  };
  // The factor menu opens with nothing highlighted: n Downs land on row n - 1 (1/32 is row 0).
  const Case cases[] = {{kFactorArrowL, 10, portOf(kFactorL), 9.0f},
                        {kFactorArrowR, 16, portOf(kFactorR), 15.0f}};
  for (const Case& c : cases) {
    host->forget();
    const PixelPoint at = centreOf(c.arrow);
    host->move(at.x, at.y);
    host->press();
    host->release();
    ASSERT_EQ(host->popups().size(), 1u) << c.arrow;
    for (int i = 0; i < c.downs; ++i) host->key(XK_Down);
    host->key(XK_Return);
    host->runFor(100);
    EXPECT_TRUE(host->popups().empty());
    EXPECT_EQ(lastWrite(*host, c.port), c.value) << c.arrow;
    expectTouchedAround(*host, c.port, "a factor from its menu");
  }
  host->setControl(kFeedbkL, 70.0f);
  host->cycle(2);
  const PixelPoint setupArrow = centreOf(kSetupArrow);
  host->move(setupArrow.x, setupArrow.y);
  host->press();
  host->release();
  ASSERT_EQ(host->popups().size(), 1u);
  keepShot("setup-menu", host->captureWindow(host->popups()[0], 0, 0));
  host->key(XK_Down);
  host->key(XK_Down);  // "Setup B"
  host->key(XK_Return);
  host->runFor(100);
  EXPECT_EQ(host->control(kFeedbkL), 40.0f) << "Setup B holds the first tick's copy";
}

// Closed in the middle of a drag, or with a menu open: every touch released, no popup left on
// the screen, the pointer free for others.
TEST_F(UiTest, ClosingMidGestureLeavesNothingBehind) {
  open();
  host->forget();
  const PixelPoint slider = centreOf(kFeedbkSliderL);
  host->move(slider.x, slider.y);
  host->press();
  host->move(slider.x + 6, slider.y);
  host->closeUi();
  int grabbed = 0;
  for (const UiHost::Touch& t : host->touches) grabbed += t.grabbed ? 1 : -1;
  EXPECT_GT(host->touches.size(), 0u);
  EXPECT_EQ(grabbed, 0) << "every grab released";
  host->release();

  open();
  const PixelPoint presets = centreOf(kPresetsButton);
  host->move(presets.x, presets.y);
  host->press();
  host->cycle(3);
  ASSERT_EQ(host->popups().size(), 1u);
  host->closeUi();
  host->release();
  host->cycle(2);
  EXPECT_TRUE(host->popups().empty()) << "the menu went with the editor";
  EXPECT_TRUE(host->pointerFree()) << "another client can take the pointer";
}

// The presets program, started by the UI for the Presets menu's dialogs, on a store of the
// test's own (one bank "Short" holding "Slap"), driven by keys as a user without a mouse would.
constexpr char kAddTitle[] = "Add qz:Delay preset";
constexpr char kManagerTitle[] = "qz:Delay Preset Manager";  // the Manager's message boxes' too
const std::string kSlapData = "1200,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";

class UiPresetsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // What GTK keeps (recent files, settings) stays in the test's folder; no accessibility bus.
    setenv("XDG_DATA_HOME", (storeFolder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (storeFolder / "cache").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    std::filesystem::create_directories(storeFolder);
    writeFile(storePath(), storeText(presetSection(1, "Slap", "Short", kSlapData)));
  }
  std::string storePath() const { return (storeFolder / "qzDelayVST.ini").string(); }
  static std::string storeText(const std::string& sections) {
    return kPluginSection + "DefaultPreset=1\r\n" + sections;
  }
  // The Presets menu opened by its button, and the entry `downs` presses of Down away chosen.
  void choosePresetsEntry(int downs) {
    const PixelPoint button = centreOf(kPresetsButton);
    host->move(button.x, button.y);
    host->press();
    host->cycle(3);
    host->release();
    for (int i = 0; i < downs; ++i) host->key(XK_Down);
    host->key(XK_Return);
    host->cycle(3);
  }
  // The store file as it is now: the preset of this name, with the step it holds for a
  // parameter; false when the file has no such preset.
  bool storedPreset(const std::string& name, int32_t index, int32_t& step, std::string& bank) {
    presets::PresetStore store(nullptr, nullptr, presets::kPluginName);
    store.load(presets::kIdentifier, presets::kStoreFileName);
    for (const auto& preset : store.presets) {
      if (preset->name != name) continue;
      int32_t steps[kNumParams];
      for (int32_t i = 0; i < kNumParams; ++i) steps[i] = kTable[i].defaultStep;
      presets::readDataLine(preset->data.c_str(), steps);
      step = steps[index];
      bank = preset->bank;
      return true;
    }
    return false;
  }
  void setFeedback(int32_t step) {
    host->setControl(kFeedbkL, portStepValue(kFeedbkL, step));
    host->cycle(2);
  }
  // Answers the program's message box over the Manager (it bears the Manager's title).
  void answerOverManager(unsigned long keysym, bool alt = false) {
    ASSERT_TRUE(host->focusTitled(kManagerTitle, 2)) << "a message box over the Manager";
    host->key(keysym, false, false, alt);
    host->runFor(200);
  }
};

// Add Preset... in the program's dialog (the preset on disk with the editor's settings, and
// current), Update Preset through the editor's own question, the Manager's delete left with
// Cancel's "No" (nothing written) and then with Save (gone from the file); the editor's controls
// go on answering the host while a dialog is open.
TEST_F(UiPresetsTest, TheMenusDialogsAddUpdateAndManageTheStoreFile) {
  open();
  setFeedback(30);
  choosePresetsEntry(1);  // Add Preset...
  ASSERT_TRUE(host->focusTitled(kAddTitle)) << "the add-preset dialog";
  const unsigned long dialog = host->titledWindow(kAddTitle);
  EXPECT_EQ(host->transientFor(dialog), host->hostWindow())
      << "the dialog belongs to the host's window";
  keepShot("add-preset", host->captureScreen(kEditorWidth + 100, kEditorHeight + 100));
  // The host's change shows while the dialog is open: its idle goes on.
  host->setControl(kFeedbkR, portStepValue(kFeedbkR, 44));
  host->runFor(150);
  host->typeText("Mine");
  host->key(XK_Return);
  ASSERT_TRUE(host->waitGone(kAddTitle));
  host->runFor(100);
  int32_t step = -1;
  std::string bank = "?";
  ASSERT_TRUE(storedPreset("Mine", kFeedbkL, step, bank)) << readFile(storePath());
  EXPECT_EQ(step, 30);
  EXPECT_EQ(bank, "");
  ASSERT_TRUE(storedPreset("Mine", kFeedbkR, step, bank));
  EXPECT_EQ(step, 44) << "the settings as they were when the dialog was confirmed";

  // Update Preset: Mine... (the new preset is current), the editor's question answered Yes.
  setFeedback(45);
  choosePresetsEntry(2);
  const PixelPoint middle = {kEditorWidth / 2, kEditorHeight / 2};
  host->click(middle.x, middle.y - 20);
  host->key(XK_Return);
  host->runFor(100);
  ASSERT_TRUE(storedPreset("Mine", kFeedbkL, step, bank));
  EXPECT_EQ(step, 45);

  // The Manager: the last entry of the tree (the preset outside the banks) deleted, then Escape
  // and No to saving: the file keeps its bytes.
  const std::string before = readFile(storePath());
  choosePresetsEntry(3);  // Preset Manager...
  ASSERT_TRUE(host->focusTitled(kManagerTitle)) << "the Manager";
  EXPECT_EQ(host->transientFor(host->titledWindow(kManagerTitle)), host->hostWindow());
  keepShot("preset-manager", host->captureScreen(kEditorWidth + 100, kEditorHeight + 100));
  host->key(XK_End);
  host->key(XK_Delete);
  answerOverManager(XK_Return);  // "Do you want to delete the qz:Delay preset "Mine"?": Yes
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  host->key(XK_Escape);
  answerOverManager(XK_n, true);  // "Save changes before exiting the Preset Manager?": No
  ASSERT_TRUE(host->waitGone(kManagerTitle));
  EXPECT_EQ(readFile(storePath()), before);

  choosePresetsEntry(3);
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  host->key(XK_End);
  host->key(XK_Delete);
  answerOverManager(XK_Return);
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  host->key(XK_s, false, false, true);  // Save
  ASSERT_TRUE(host->waitGone(kManagerTitle));
  host->runFor(100);
  EXPECT_FALSE(storedPreset("Mine", kFeedbkL, step, bank)) << readFile(storePath());
  EXPECT_TRUE(storedPreset("Slap", kFeedbkL, step, bank));
}

// The store's messages come from the dialog that meets them, with the Windows texts, and nothing
// is lost: a name too long (refused; Cancel then writes nothing), the store file gone meanwhile
// (made anew), another instance's add meanwhile (both kept), the file damaged meanwhile (what
// could be read kept, the whole damaged file in the backup).
TEST_F(UiPresetsTest, TheStoresCasesShowTheirMessagesAndLoseNothing) {
  const std::string slap = storeText(presetSection(1, "Slap", "Short", kSlapData));
  const std::string damaged = storeText(
      presetSection(1, "Slap", "Short", kSlapData) +
      "[Preset2]\r\nVersion=3\r\nName=No bank\r\nData=" + kSlapData + "\r\n");
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // while the dialog is open
    std::string name;
    bool message;                   // a message box comes after the dialog's Add
    std::vector<std::string> kept;  // the presets the file holds after
  };
  const Case cases[] = {
      {"a name too long", [] {}, std::string(128, 'x'), true, {"Slap"}},
      {"the file gone", [&] { std::filesystem::remove(storePath()); }, "Mine", false, {"Mine"}},
      {"another instance's add",
       [] {
         presets::PresetStore other(nullptr, nullptr, presets::kPluginName);
         other.load(presets::kIdentifier, presets::kStoreFileName);
         presets::Preset theirs;
         theirs.name = "Theirs";
         theirs.data = kSlapData;
         theirs.version = 3;
         other.addToFile(theirs);
       },
       "Mine",
       false,
       {"Slap", "Theirs", "Mine"}},
      {"the file damaged", [&] { writeFile(storePath(), damaged); }, "Mine", true, {"Slap", "Mine"}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(storePath(), slap);
    std::filesystem::remove(storePath() + ".bak");
    choosePresetsEntry(1);
    ASSERT_TRUE(host->focusTitled(kAddTitle));
    c.meanwhile();
    host->typeText(c.name);
    host->key(XK_Return);
    if (c.message) {
      ASSERT_TRUE(host->focusTitled(kManagerTitle)) << "the message box";
      keepShot(std::string("add-message-") + (c.name == "Mine" ? "damaged" : "too-long"),
               host->captureScreen(kEditorWidth + 100, kEditorHeight + 100));
      host->key(XK_Return);
    }
    if (c.name != "Mine") {  // refused: the dialog stays, and Cancel ends it
      ASSERT_TRUE(host->waitGone(kManagerTitle));
      ASSERT_TRUE(host->focusTitled(kAddTitle));
      host->key(XK_Escape);
    }
    ASSERT_TRUE(host->waitGone(kAddTitle));
    host->runFor(100);
    int32_t step = 0;
    std::string bank;
    for (const std::string& name : c.kept)
      EXPECT_TRUE(storedPreset(name, kFeedbkL, step, bank)) << name << " in\n"
                                                            << readFile(storePath());
    if (c.name != "Mine") {
      EXPECT_EQ(readFile(storePath()), slap) << "nothing written";
    }
    if (std::string(c.what) == "the file damaged") {
      EXPECT_EQ(readFile(storePath() + ".bak"), damaged);
    }
  }
}

// The host closes the UI with the Manager open after an unsaved delete: the program is gone with
// the editor, and the file keeps its bytes.
TEST_F(UiPresetsTest, ClosingTheUiWithTheManagerOpenWritesNothingAndLeavesNoProgram) {
  const std::string before = readFile(storePath());
  open();
  choosePresetsEntry(2);  // no current preset: Add Preset..., Preset Manager...
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  host->key(XK_End);  // the bank "Short"
  host->key(XK_Delete);
  answerOverManager(XK_Return);
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  EXPECT_EQ(programsOn(storePath()), 1);
  host->closeUi();
  EXPECT_EQ(host->titledCount(kManagerTitle), 0);
  EXPECT_EQ(programsOn(storePath()), 0);
  EXPECT_EQ(readFile(storePath()), before);
}

// clang-format off
// Two hosts' processes, a UI in each, confirm Add at the same moment: the two programs write the
// store at once (each UI's idle held until both dialogs were confirmed), and both presets are in.
TEST_F(UiPresetsTest, TwoUisInTwoProcessesAddingAtOnceLoseNothing) {
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  auto tell = [](int fd) { char c = 'y'; return write(fd, &c, 1) == 1; };
  auto hear = [](int fd) { char c = 0; return read(fd, &c, 1) == 1 && c == 'y'; };
  open();
  setFeedback(30);
  choosePresetsEntry(1);
  ASSERT_TRUE(host->focusTitled(kAddTitle));
  host->typeText("First");
  host->holdIdle = true;
  host->key(XK_Return);
  const pid_t other = fork();
  if (other == 0) {
    // The other host: its own connection, plug-in and UI (its window above the first one's).
    UiHost second(kBundle);
    if (!second.ready() || !second.openUi()) _exit(2);
    second.runFor(400);
    second.setControl(kFeedbkL, portStepValue(kFeedbkL, 60));
    const PixelPoint button = centreOf(kPresetsButton);
    second.move(button.x, button.y);
    second.press();
    second.cycle(3);
    second.release();
    second.key(XK_Down);
    second.key(XK_Return);
    if (!second.focusTitled(kAddTitle)) _exit(3);
    second.typeText("Second");
    second.holdIdle = true;
    second.key(XK_Return);
    if (!tell(toParent[1]) || !hear(toChild[0])) _exit(4);
    second.holdIdle = false;
    _exit(second.waitGone(kAddTitle) ? 0 : 1);
  }
  ASSERT_GT(other, 0);
  const bool ready = hear(toParent[0]);
  ASSERT_TRUE(tell(toChild[1]));
  host->holdIdle = false;
  EXPECT_TRUE(ready);
  EXPECT_TRUE(host->waitGone(kAddTitle));
  int status = -1;
  waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other host's add, status " << status;
  host->runFor(100);
  int32_t step = 0;
  std::string bank;
  for (const auto& added : {std::make_pair("First", 30), std::make_pair("Second", 60)}) {
    ASSERT_TRUE(storedPreset(added.first, kFeedbkL, step, bank)) << added.first << " in\n" << readFile(storePath());
    EXPECT_EQ(step, added.second) << added.first;
  }
  EXPECT_TRUE(storedPreset("Slap", kFeedbkL, step, bank));
}
// clang-format on

// The Manager's rename and import by keys, kept by Save: the bank renamed (its preset with it)
// and a preset file's presets imported through the import chooser.
TEST_F(UiPresetsTest, TheManagerRenamesAndImportsAndSaveKeepsBoth) {
  const std::string imported = (storeFolder / "from-windows.ini").string();
  writeFile(imported, storeText(presetSection(1, "Imported", "Dub", kSlapData)));
  open();
  choosePresetsEntry(2);  // no current preset: Add Preset..., Preset Manager...
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  host->key(XK_Home);
  host->key(XK_Down);  // the bank "Short"
  host->key(XK_r, false, false, true);
  ASSERT_TRUE(host->focusTitled("Rename qz:Delay bank"));
  host->key(XK_a, false, true);
  host->typeText("Echoes");
  host->key(XK_Return);
  ASSERT_TRUE(host->waitGone("Rename qz:Delay bank"));
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  host->key(XK_i, false, false, true);
  ASSERT_TRUE(host->focusTitled("Import Preset(s)"));
  host->key(XK_l, false, true);
  host->typeText(imported);
  host->key(XK_Return);
  ASSERT_TRUE(host->waitGone("Import Preset(s)"));
  ASSERT_TRUE(host->focusTitled(kManagerTitle));
  keepShot("preset-manager-renamed-imported",
           host->captureScreen(kEditorWidth + 100, kEditorHeight + 100));
  host->key(XK_s, false, false, true);
  ASSERT_TRUE(host->waitGone(kManagerTitle));
  host->runFor(100);
  int32_t step = 0;
  std::string bank;
  ASSERT_TRUE(storedPreset("Slap", kFeedbkL, step, bank)) << readFile(storePath());
  EXPECT_EQ(bank, "Echoes");
  ASSERT_TRUE(storedPreset("Imported", kFeedbkL, step, bank)) << readFile(storePath());
  EXPECT_EQ(bank, "Dub");
}

}  // namespace
