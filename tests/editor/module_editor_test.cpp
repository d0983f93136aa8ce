// The Linux editor of the plug-in modules, on a display of its own, in our hosts' cores: the
// VST 2 module (our harness's host callback; effEditOpen into an X window of ours, idled with
// effEditIdle), the CLAP module (our CLAP host; the gui's set_parent with the X window, idled
// from the host's timer and its watch of the editor's X connection) and the VST 3 bundle (our
// VST 3 host; the view attached to the X window as an X11EmbedWindowID, idled from our run
// loop's timer and its watch of the editor's X connection). Each takes real X input
// (XTest) and the host sees the changes as its format records them; a host's change shows as a
// fresh editor paints it; the first paint is the Windows editor's outside the texts; the editor
// goes and comes back with nothing of it left on the server or in the process.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clap/clap_params.h"
#include "editor/editor_ids.h"
#include "editor/layout_logic.h"
#include "editor/plugin_editor.h"
#include "params/parameters.h"
#include "tests/lv2/png_file.h"
#include "tests/lv2/shot_compare.h"
#include "tests/vst3/test_module.h"
#include "tools/host/clap_host.h"
#include "tools/host/host_core.h"
#include "tools/host/vst3_host.h"

// Xlib last: its macros (None, Bool, Status) would meet the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace editor_ids;
using params::kFeedbkL;
using params::kFeedbkR;
using params::kMuteInpt;
using params::kOutput;
using params::kUseTempo;

namespace {

// What a host recorded of the editor's changes, in one form for both formats.
struct Edit {
  enum Kind { Begin, Value, End } kind;
  int32_t index;
  int32_t step;  // a value's step
};

// One format's host, holding one instance of the module and its editor.
class ModuleHost {
public:
  virtual ~ModuleHost() = default;
  virtual bool ready() const = 0;
  virtual bool openEditor(unsigned long parent) = 0;
  virtual void closeEditor() = 0;
  // What the host's loop does between its other work: the editor's idle.
  virtual void idle() = 0;
  virtual void setStep(int32_t index, int32_t step) = 0;
  virtual std::vector<Edit> edits() = 0;
  virtual void forget() = 0;
};

class Vst2Host : public ModuleHost {
public:
  Vst2Host() {
    module = dlopen(QZ_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    auto entry = module ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(
                              dlsym(module, "VSTPluginMain"))
                        : nullptr;
    hostState() = HostState();
    effect = entry ? entry(hostCallback) : nullptr;
    if (effect) dispatch(effect, effOpen);
  }
  ~Vst2Host() override {
    if (effect) {
      closeEditor();
      dispatch(effect, effClose);
    }
    // The module stays loaded: its static objects may be referred to until the process ends.
  }
  bool ready() const override { return effect != nullptr; }
  bool openEditor(unsigned long parent) override {
    ERect* rect = nullptr;
    if (!(effect->flags & effFlagsHasEditor) ||
        dispatch(effect, effEditGetRect, 0, 0, &rect) == 0 || !rect)
      return false;
    open = dispatch(effect, effEditOpen, 0, 0,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(parent))) != 0;
    return open;
  }
  void closeEditor() override {
    if (open) dispatch(effect, effEditClose);
    open = false;
  }
  void idle() override { dispatch(effect, effEditIdle); }
  void setStep(int32_t index, int32_t step) override {
    effect->setParameter(effect, index, params::stepToValue(index, step));
  }
  std::vector<Edit> edits() override {
    std::vector<Edit> found;
    for (const EditCall& c : hostState().editCalls) {
      const Edit::Kind kind = c.opcode == audioMasterBeginEdit ? Edit::Begin
                              : c.opcode == audioMasterEndEdit ? Edit::End
                                                               : Edit::Value;
      found.push_back(
          {kind, c.index, kind == Edit::Value ? params::valueToStep(c.index, c.value) : 0});
    }
    return found;
  }
  void forget() override { hostState().editCalls.clear(); }

  AEffect* effect = nullptr;

private:
  void* module = nullptr;
  bool open = false;
};

class ClapHost : public ModuleHost {
public:
  // timers, fds: whether the host offers timer-support and posix-fd-support.
  explicit ClapHost(bool timers = true, bool fds = true) {
    std::string error;
    instance.offerTimers = timers;
    instance.offerFds = fds;
    made = module.load(QZ_CLAP_MODULE, error) && instance.create(module, error);
    if (!made) std::fprintf(stderr, "%s\n", error.c_str());
  }
  ~ClapHost() override { closeEditor(); }
  bool ready() const override { return made; }
  bool openEditor(unsigned long parent) override {
    const clap::PluginGui* gui = instance.gui;
    const clap::Plugin* plugin = instance.plugin;
    if (!gui || !gui->isApiSupported(plugin, clap::kWindowX11, false) ||
        !gui->create(plugin, clap::kWindowX11, false))
      return false;
    created = true;
    gui->setScale(plugin, 1.0);
    uint32_t width = 0, height = 0;
    clap::Window window;
    window.api = clap::kWindowX11;
    window.x11 = parent;
    return gui->getSize(plugin, &width, &height) && width == kEditorWidth &&
           height == kEditorHeight && gui->setParent(plugin, &window) && gui->show(plugin);
  }
  void closeEditor() override {
    if (!created) return;
    instance.gui->hide(instance.plugin);
    instance.gui->destroy(instance.plugin);
    created = false;
  }
  // The host's loop: its timers, and a watched fd with events; then the edits the plug-in asked
  // to flush.
  void idle() override {
    instance.runTimers();
    instance.runReadyFds();
    instance.flush({});
  }
  void setStep(int32_t index, int32_t step) override {
    instance.flush({{0, false, static_cast<clap::Id>(index), params::unitValue(index, step)}});
  }
  std::vector<Edit> edits() override {
    std::vector<Edit> found;
    for (const HostRecord::Edit& e : instance.record.edits) {
      const int32_t index = static_cast<int32_t>(e.paramId);
      if (e.type == clap::kEventParamGestureBegin) found.push_back({Edit::Begin, index, 0});
      if (e.type == clap::kEventParamGestureEnd) found.push_back({Edit::End, index, 0});
      if (e.type == clap::kEventParamValue && e.paramId < clap_params::kBypassId)
        found.push_back({Edit::Value, index, params::stepOfUnitValue(index, e.value)});
    }
    return found;
  }
  void forget() override { instance.record.edits.clear(); }

  ClapModule module;
  ClapInstance instance;

private:
  bool made = false;
  bool created = false;
};

constexpr v3_param_id kVst3Bypass = 21;

class Vst3Host : public ModuleHost {
public:
  Vst3Host() {
    std::string error;
    made = testModule().factory() && instance.create(testModule(), error) &&
           instance.start(44100.0, 512, error);
    if (!made) std::fprintf(stderr, "%s\n", error.c_str());
  }
  ~Vst3Host() override { closeEditor(); }
  bool ready() const override { return made; }
  bool openEditor(unsigned long parent) override {
    closeEditor();
    view = v3_cpp_obj(instance.controller)->create_view(instance.controller, "editor");
    if (!view) return false;
    v3_plugin_view* calls = v3_cpp_obj(view);
    v3_view_rect size = {};
    calls->set_frame(view, frame.face());
    return calls->get_size(view, &size) == V3_OK && size.right - size.left == kEditorWidth &&
           size.bottom - size.top == kEditorHeight &&
           calls->attached(view, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                           "X11EmbedWindowID") == V3_OK;
  }
  // Removed, given no frame and released, as hosts close a view.
  void closeEditor() override {
    if (!view) return;
    v3_plugin_view* calls = v3_cpp_obj(view);
    calls->removed(view);
    calls->set_frame(view, nullptr);
    v3_cpp_obj_unref(view);
    view = nullptr;
  }
  // The host's run loop: its timers, and a watched descriptor with events.
  void idle() override {
    frame.fireTimers();
    frame.runReadyFds();
  }
  void setStep(int32_t index, int32_t step) override {
    instance.setNormalized(static_cast<v3_param_id>(index), params::stepToValue(index, step));
  }
  std::vector<Edit> edits() override {
    std::vector<Edit> found;
    for (const vst3host::EditCall& c : instance.handler.calls) {
      const int32_t index = static_cast<int32_t>(c.id);
      if (c.kind == vst3host::EditCall::Begin) found.push_back({Edit::Begin, index, 0});
      if (c.kind == vst3host::EditCall::End) found.push_back({Edit::End, index, 0});
      if (c.kind == vst3host::EditCall::Perform)
        found.push_back({Edit::Value, index,
                         c.id < kVst3Bypass
                             ? params::valueToStep(index, static_cast<float>(c.value))
                             : static_cast<int32_t>(c.value)});
    }
    return found;
  }
  void forget() override { instance.handler.calls.clear(); }

  vst3host::Instance instance;
  vst3host::PlugFrame frame;
  v3_plugin_view** view = nullptr;

private:
  bool made = false;
};

enum class Format { Vst2, Clap, Vst3 };

std::unique_ptr<ModuleHost> makeHost(Format format) {
  if (format == Format::Vst2) return std::make_unique<Vst2Host>();
  if (format == Format::Vst3) return std::make_unique<Vst3Host>();
  return std::make_unique<ClapHost>();
}

std::string nameOf(const ::testing::TestParamInfo<Format>& info) {
  return info.param == Format::Vst2 ? "Vst2" : info.param == Format::Vst3 ? "Vst3" : "Clap";
}

// Every window under the root, the server's whole count, and the process's open files.
int windowsUnder(Display* d, Window w) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  int total = static_cast<int>(count);
  for (unsigned i = 0; i < count; ++i) total += windowsUnder(d, children[i]);
  if (children) XFree(children);
  return total;
}

int openFiles() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

PixelPoint centreOf(int controlId) {
  const LayoutRow* row = layoutRow(controlId);
  return {row->x + row->width / 2, row->y + row->height / 2};
}

// A click at a point of the screen, with no idle of the host's between its events.
void pressAndRelease(Display* display, PixelPoint at) {
  XTestFakeMotionEvent(display, DefaultScreen(display), at.x, at.y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
}

class ModuleEditorTest : public ::testing::TestWithParam<Format> {
protected:
  void SetUp() override {
    // The editor's preset store in a folder of the test's own, seeded there from the module's.
    storeFolder = std::filesystem::temp_directory_path() /
                  ("qz-module-editor-" + std::to_string(getpid()));
    std::filesystem::remove_all(storeFolder);
    setenv("QZ_PRESET_DIR", storeFolder.c_str(), 1);
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The host's window, at the screen's top-left, so the editor's coordinates are the screen's.
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kEditorWidth, kEditorHeight,
                           0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                           &attributes);
    XMapRaised(display, parent);
    XSync(display, False);
    host = makeHost(GetParam());
    ASSERT_TRUE(host->ready());
  }
  void TearDown() override {
    host.reset();
    if (display) {
      XDestroyWindow(display, parent);
      XCloseDisplay(display);
    }
    std::filesystem::remove_all(storeFolder);
  }

  // The host's loop for a while: its idle every few milliseconds, as hosts call it.
  void runFor(int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
      host->idle();
      usleep(5000);
    }
    host->idle();
  }
  void open() {
    ASSERT_TRUE(host->openEditor(parent));
    runFor(60);
  }
  Window editorWindow() {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) && count == 1)
      found = children[0];
    if (children) XFree(children);
    return found;
  }
  PixelBitmap capture() {
    PixelBitmap bitmap;
    XSync(display, False);
    const Window window = editorWindow();
    XImage* image = window ? XGetImage(display, window, 0, 0, kEditorWidth, kEditorHeight,
                                       AllPlanes, ZPixmap)
                           : nullptr;
    if (!image) return bitmap;
    bitmap.width = kEditorWidth;
    bitmap.height = kEditorHeight;
    bitmap.pixels.resize(size_t(kEditorWidth) * kEditorHeight);
    for (int y = 0; y < kEditorHeight; ++y)
      for (int x = 0; x < kEditorWidth; ++x)
        bitmap.pixels[size_t(y) * kEditorWidth + x] = XGetPixel(image, x, y) & 0x00FFFFFF;
    XDestroyImage(image);
    return bitmap;
  }
  void keepShot(const std::string& name, const PixelBitmap& bitmap) {
    if (const char* folder = std::getenv("QZ_UI_SHOTS"))
      writePng(std::string(folder) + "/module-" + nameOf({GetParam(), 0}) + "-" + name + ".png",
               bitmap);
  }
  void move(int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
    XSync(display, False);
    runFor(10);
  }
  void button(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    XSync(display, False);
    runFor(10);
  }
  void click(PixelPoint at) {
    move(at.x, at.y);
    button(true);
    button(false);
  }

  std::filesystem::path storeFolder;
  Display* display = nullptr;
  Window parent = 0;
  std::unique_ptr<ModuleHost> host;
};

// The gestures the host saw of one parameter: each value inside a begin and its end.
void expectGesturesAround(const std::vector<Edit>& edits, int32_t index, const char* what) {
  bool inside = false, valued = false;
  for (const Edit& e : edits) {
    if (e.index != index) continue;
    if (e.kind == Edit::Begin) {
      EXPECT_FALSE(inside) << what << ": a begin inside a gesture";
      inside = true;
    } else if (e.kind == Edit::End) {
      EXPECT_TRUE(inside) << what << ": an end without its begin";
      inside = false;
    } else {
      EXPECT_TRUE(inside) << what << ": a value outside a gesture";
      valued = true;
    }
  }
  EXPECT_TRUE(valued) << what << ": no value";
  EXPECT_FALSE(inside) << what << ": a gesture left open";
}

int32_t lastStep(const std::vector<Edit>& edits, int32_t index) {
  int32_t step = -1000;
  for (const Edit& e : edits)
    if (e.index == index && e.kind == Edit::Value) step = e.step;
  return step;
}

TEST_P(ModuleEditorTest, FirstPaintInTheHostsWindowIsTheWindowsEditors) {
  open();
  const Window window = editorWindow();
  ASSERT_NE(window, 0u) << "the editor is the host window's one child";
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(display, window, &a));
  EXPECT_EQ(a.width, kEditorWidth);
  EXPECT_EQ(a.height, kEditorHeight);
  EXPECT_EQ(a.map_state, IsViewable);
  const PixelBitmap shown = capture();
  keepShot("default", shown);
  PixelBitmap windows;
  ASSERT_TRUE(readPng(QZ_UI_TEST_DATA "/windows-default.png", windows));
  const Difference d = compare(shown, windows, textAreas());
  EXPECT_EQ(d.count, 0) << describe(d);
  // The store a new user's editor starts from: the factory presets beside the module.
  std::ifstream seeded(storeFolder / "qzDelayVST.ini"), factory(QZ_FACTORY_PRESETS);
  std::stringstream seededText, factoryText;
  seededText << seeded.rdbuf();
  factoryText << factory.rdbuf();
  EXPECT_FALSE(seededText.str().empty()) << "the store seeded from " << kModuleDataFolder;
  EXPECT_EQ(seededText.str(), factoryText.str());
}

TEST_P(ModuleEditorTest, ClicksAndDragsReachTheHostAsGestures) {
  open();
  host->forget();
  click(centreOf(kMuteButton));
  std::vector<Edit> edits = host->edits();
  EXPECT_EQ(lastStep(edits, kMuteInpt), 1);
  expectGesturesAround(edits, kMuteInpt, "the Mute button");

  host->forget();
  const PixelPoint at = centreOf(kFeedbkSliderL);
  move(at.x, at.y);
  button(true);
  for (int dx = 2; dx <= 10; dx += 2) move(at.x + dx, at.y);
  button(false);
  edits = host->edits();
  // 40 % and 10 pixels to the right; Link moves the right side with it.
  EXPECT_EQ(lastStep(edits, kFeedbkL), 50);
  EXPECT_EQ(lastStep(edits, kFeedbkR), 50);
  expectGesturesAround(edits, kFeedbkL, "the drag");
  expectGesturesAround(edits, kFeedbkR, "the drag's linked side");
}

TEST_P(ModuleEditorTest, AHostsChangeShowsAsAFreshEditorPaintsIt) {
  open();
  host->setStep(kFeedbkL, 77);
  host->setStep(kOutput, -100);
  host->setStep(kUseTempo, 0);
  runFor(120);
  const PixelBitmap changed = capture();
  keepShot("host-change", changed);
  host->closeEditor();
  open();
  const Difference d = compare(changed, capture(), {});
  EXPECT_EQ(d.count, 0) << describe(d);
  EXPECT_GT(compare(
                changed,
                [] {
                  PixelBitmap windows;
                  readPng(QZ_UI_TEST_DATA "/windows-default.png", windows);
                  return windows;
                }(),
                textAreas())
                .count,
            0)
      << "the change shows";
}

TEST_P(ModuleEditorTest, FiftyOpeningsLeaveNothingBehind) {
  const int windowsBefore = windowsUnder(display, DefaultRootWindow(display));
  const int filesBefore = openFiles();
  for (int cycle = 0; cycle < 50; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(host->openEditor(parent));
    host->idle();
    if (cycle % 10 == 0) click(centreOf(kMuteButton));
    ASSERT_NE(editorWindow(), 0u);
    host->closeEditor();
    host->idle();  // an idle after the close finds nothing to do
    XSync(display, False);
    ASSERT_EQ(editorWindow(), 0u);
    ASSERT_EQ(windowsUnder(display, DefaultRootWindow(display)), windowsBefore);
    ASSERT_EQ(openFiles(), filesBefore) << "the editor's X connection closed with it";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ModuleEditorTest,
                         ::testing::Values(Format::Vst2, Format::Clap, Format::Vst3), nameOf);

// --- What only one format has --------------------------------------------------------------

// The VST 3 view's own: its registrations with the host's run loop, and its Bypass button, which
// is the host's bypass parameter.
class Vst3ViewTest : public ModuleEditorTest {
protected:
  Vst3Host& vst3() { return static_cast<Vst3Host&>(*host); }
};

TEST_P(Vst3ViewTest, TheHostsRunLoopWatchesTheEditorsConnection) {
  open();
  vst3host::PlugFrame& frame = vst3().frame;
  ASSERT_EQ(frame.timers.size(), 1u);
  EXPECT_EQ(frame.timers[0].milliseconds, 30u);
  ASSERT_EQ(frame.eventHandlers.size(), 1u);
  // A click handled from the watch alone, the timer never firing.
  host->forget();
  pressAndRelease(display, centreOf(kMuteButton));
  int called = 0;
  for (int i = 0; i < 40 && lastStep(host->edits(), kMuteInpt) != 1; ++i)
    called += frame.runReadyFds(5);
  EXPECT_GT(called, 0) << "the connection became readable";
  EXPECT_EQ(lastStep(host->edits(), kMuteInpt), 1)
      << "the click handled from the descriptor's watch alone";
  host->closeEditor();
  EXPECT_TRUE(frame.timers.empty()) << "the timer unregistered with the view";
  EXPECT_TRUE(frame.eventHandlers.empty()) << "the watch too";
  EXPECT_EQ(frame.runLoopRefs.load(), 0) << "the run loop let go";
}

TEST_P(Vst3ViewTest, TheBypassButtonIsTheHostsBypassParameter) {
  open();
  const PixelBitmap processing = capture();
  // The host's bypass latches the button and lets it go again, and is not told back.
  vst3().instance.setNormalized(kVst3Bypass, 1.0);
  runFor(120);
  const PixelBitmap bypassed = capture();
  keepShot("bypassed", bypassed);
  EXPECT_GT(compare(processing, bypassed, {}).count, 0) << "the button latched";
  vst3().instance.setNormalized(kVst3Bypass, 0.0);
  runFor(120);
  const Difference d = compare(processing, capture(), {});
  EXPECT_EQ(d.count, 0) << describe(d);
  EXPECT_TRUE(host->edits().empty());
  // A click on it is one gesture of the host's bypass parameter.
  click(centreOf(kBypassButton));
  const std::vector<Edit> edits = host->edits();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].kind, Edit::Begin);
  EXPECT_EQ(edits[1].index, static_cast<int32_t>(kVst3Bypass));
  EXPECT_EQ(edits[1].step, 1);
  EXPECT_EQ(edits[2].kind, Edit::End);
  EXPECT_EQ(vst3().instance.normalized(kVst3Bypass), 1.0);
}

// One view attached to the host's window and removed again 50 times, as hosts do when the
// plug-in window is shown and hidden: each time the editor comes and goes with its registrations.
TEST_P(Vst3ViewTest, OneViewAttachedAndRemovedFiftyTimesLeavesNothingBehind) {
  open();
  host->closeEditor();
  const int windowsBefore = windowsUnder(display, DefaultRootWindow(display));
  const int filesBefore = openFiles();
  ASSERT_TRUE(host->openEditor(parent));
  v3_plugin_view** view = vst3().view;
  vst3host::PlugFrame& frame = vst3().frame;
  for (int cycle = 0; cycle < 50; ++cycle) {
    SCOPED_TRACE(cycle);
    if (cycle > 0)
      ASSERT_EQ(v3_cpp_obj(view)->attached(view,
                                           reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                           "X11EmbedWindowID"),
                V3_OK);
    ASSERT_EQ(frame.timers.size(), 1u);
    ASSERT_EQ(frame.eventHandlers.size(), 1u);
    host->idle();
    if (cycle % 10 == 0) click(centreOf(kMuteButton));
    ASSERT_NE(editorWindow(), 0u);
    ASSERT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
    host->idle();
    XSync(display, False);
    ASSERT_EQ(editorWindow(), 0u);
    ASSERT_TRUE(frame.timers.empty());
    ASSERT_TRUE(frame.eventHandlers.empty());
    ASSERT_EQ(frame.runLoopRefs.load(), 0);
  }
  host->closeEditor();
  EXPECT_EQ(windowsUnder(display, DefaultRootWindow(display)), windowsBefore);
  EXPECT_EQ(openFiles(), filesBefore) << "the editor's X connections closed with it";
}

INSTANTIATE_TEST_SUITE_P(Formats, Vst3ViewTest, ::testing::Values(Format::Vst3), nameOf);

TEST(Vst2ModuleEditor, OffersItsEditorAndRefusesNoWindow) {
  Vst2Host host;
  ASSERT_TRUE(host.ready());
  EXPECT_TRUE(host.effect->flags & effFlagsHasEditor);
  ERect* rect = nullptr;
  ASSERT_NE(dispatch(host.effect, effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect->right - rect->left, kEditorWidth);
  EXPECT_EQ(rect->bottom - rect->top, kEditorHeight);
  EXPECT_EQ(dispatch(host.effect, effEditOpen, 0, 0, nullptr), 0) << "no window: no editor";
  dispatch(host.effect, effEditIdle);
  dispatch(host.effect, effEditClose);
}

TEST(ClapModuleEditor, NoGuiWithoutTheHostsTimer) {
  ClapHost host(false, false);
  ASSERT_TRUE(host.ready());
  const clap::PluginGui* gui = host.instance.gui;
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(gui->isApiSupported(host.instance.plugin, clap::kWindowX11, false));
  EXPECT_FALSE(gui->create(host.instance.plugin, clap::kWindowX11, false));
  ClapHost timed(true, false);
  EXPECT_TRUE(timed.instance.gui->isApiSupported(timed.instance.plugin, clap::kWindowX11, false));
  EXPECT_FALSE(timed.instance.gui->isApiSupported(timed.instance.plugin, clap::kWindowX11, true))
      << "floating";
  EXPECT_FALSE(
      timed.instance.gui->isApiSupported(timed.instance.plugin, clap::kWindowWin32, false));
}

// The host's watch of the editor's X connection: registered with the window, gone with it, and
// an event handled from it alone, the timer never firing.
TEST(ClapModuleEditor, TheHostWatchesTheEditorsConnection) {
  const std::filesystem::path store = std::filesystem::temp_directory_path() /
                                      ("qz-module-fd-" + std::to_string(getpid()));
  setenv("QZ_PRESET_DIR", store.c_str(), 1);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  const Window parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kEditorWidth,
                                      kEditorHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWOverrideRedirect, &attributes);
  XMapRaised(display, parent);
  XSync(display, False);
  {
    ClapHost host;
    ASSERT_TRUE(host.openEditor(parent));
    ASSERT_EQ(host.instance.timers.size(), 1u);
    EXPECT_EQ(host.instance.timers[0].periodMs, 30u);
    ASSERT_EQ(host.instance.fdWatches.size(), 1u);
    EXPECT_EQ(host.instance.fdWatches[0].flags, clap::kFdRead | clap::kFdError);
    host.instance.runTimers();  // the first paint, and the editor's first tick
    for (int i = 0; i < 20; ++i) {
      host.instance.runTimers();
      usleep(5000);
    }
    host.instance.flush({});
    host.instance.record.edits.clear();
    pressAndRelease(display, centreOf(kMuteButton));
    int called = 0;
    for (int i = 0; i < 40 && host.instance.record.edits.empty(); ++i) {
      called += host.instance.runReadyFds();
      host.instance.flush({});
      usleep(5000);
    }
    EXPECT_GT(called, 0) << "the connection became readable";
    bool muted = false;
    for (const HostRecord::Edit& e : host.instance.record.edits)
      muted = muted ||
              (e.type == clap::kEventParamValue && e.paramId == kMuteInpt && e.value == 1.0);
    EXPECT_TRUE(muted) << "the click handled from the fd's watch alone";
    host.closeEditor();
    EXPECT_TRUE(host.instance.timers.empty()) << "the timer unregistered with the gui";
    EXPECT_TRUE(host.instance.fdWatches.empty()) << "the watch too";
  }
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
  std::filesystem::remove_all(store);
}

}  // namespace
