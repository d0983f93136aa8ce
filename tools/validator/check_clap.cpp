// The validator's CLAP front end: the same gate for a .clap module as for the DLL. Lifecycle
// (entry init and deinit again and again, scan-only loads, the orders hosts activate and process
// in, two instances, the editor while running; threads, windows and handles back at their
// baseline and the module unloaded); hostile calls (non-finite and huge audio, malformed and
// unknown events, missing buffers and transports, texts into one-byte buffers, damaged and
// failing state streams, out-of-range indices; the FP control state never changed); threads (an
// audio thread with parameter events beside the window thread's editor, drags, value reads and
// state saves and loads, under a watchdog); editor cycles (create, set_parent, show, hide,
// destroy while audio runs, the parent destroyed first, four editors at once).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor_sandbox.h"
#include "fp_state.h"
#include "guarded_buffer.h"
#include "plugin.h"
#include "process_state.h"
#include "report.h"
#include "sections.h"
#include "signals.h"
#include "tools/host/clap_host.h"

namespace {

constexpr uint32_t kParamCount = 22;
constexpr int kStallSeconds = 10;

// --- Calls into the plug-in, each FP-checked ------------------------------------------------

struct Subject {
  ClapModule module;
  ClapInstance instance;
  bool ready = false;
  bool open(const RunContext& run) {
    std::string error;
    FpCheck fp("clap_entry.init and create_plugin");
    ready = module.load(windowsPath(run.dllPath), error) && instance.create(module, error);
    return CHECK(ready, "cannot make a CLAP instance of %s: %s", run.dllPath.c_str(), error.c_str());
  }
  const clap::Plugin* plugin() const { return instance.plugin; }
};

// One block of program signal with these events on guarded buffers; the output checked.
struct BlockTally {
  int64_t blocks = 0, frames = 0, nonFinite = 0, unwritten = 0, inputModified = 0, errors = 0;
};

void runBlock(ClapInstance& fx, uint32_t frames, const std::vector<TimedEvent>& events, int64_t position,
              bool inPlace, Rng& rng, BlockTally& tally) {
  GuardedStereo input, output;
  input.allocate(static_cast<int32_t>(frames), GuardSide::AfterEnd);
  output.allocate(static_cast<int32_t>(frames), GuardSide::AfterEnd);
  fillProgramSignal(input.pointers[0], input.pointers[1], static_cast<int32_t>(frames), position, rng);
  std::vector<float> keep(input.pointers[0], input.pointers[0] + frames);
  output.fill(unwrittenMarker());
  float** outs = inPlace ? input.pointers : output.pointers;
  int32_t status;
  {
    FpCheck fp("process");
    status = fx.processBlock(input.pointers, outs, frames, events, 120.0, position);
  }
  tally.errors += status == clap::kProcessError;
  ++tally.blocks;
  tally.frames += frames;
  for (int c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < frames; ++i) {
      const float y = outs[c][i];
      if (bitsOf(y) == kUnwrittenBits) ++tally.unwritten;
      else if (!isFinite(y)) ++tally.nonFinite;
    }
  if (!inPlace)
    for (uint32_t i = 0; i < frames; ++i) tally.inputModified += bitsOf(keep[i]) != bitsOf(input.pointers[0][i]);
}

void checkTally(const BlockTally& t, const char* what) {
  CHECK(t.errors == 0, "%s: %lld blocks answered CLAP_PROCESS_ERROR", what, static_cast<long long>(t.errors));
  CHECK(t.unwritten == 0, "%s: %lld output samples left unwritten", what, static_cast<long long>(t.unwritten));
  CHECK(t.nonFinite == 0, "%s: %lld non-finite output samples for finite input", what,
        static_cast<long long>(t.nonFinite));
  CHECK(t.inputModified == 0, "%s: %lld input samples modified with separate outputs", what,
        static_cast<long long>(t.inputModified));
}

// Random parameter events, feedback and cross-feed at most one half so that the loop decays.
std::vector<TimedEvent> randomEvents(Rng& rng, uint32_t frames, int64_t position, int count) {
  std::vector<TimedEvent> events;
  for (int k = 0; k < count; ++k) {
    const uint32_t id = static_cast<uint32_t>(rng.below(kParamCount));
    double low = 0, high = 1;
    const bool loop = id == 2 || id == 3 || id == 7 || id == 8;
    if (id == 0 || id == 5) low = 0.1, high = 4000;
    else if (id == 12 || id == 14) high = 301;
    else if (id == 16) low = -36.1, high = 6;
    else if (id == 18) low = 5, high = 999.9;
    else if (id == 13 || id == 15) low = 0.3, high = 1.3;
    else if (id == 1 || id == 6) high = 19;
    else if (id == 17) high = 2;
    else if (id <= 11) high = loop ? 50 : 100;
    const uint32_t at = frames ? static_cast<uint32_t>(rng.below(static_cast<int32_t>(frames))) : 0;
    events.push_back({position + at, false, id, low + (high - low) * rng.unit()});
  }
  std::sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
  return events;
}

// The editor in a container of a host window: create, set_parent, show.
bool openGui(ClapInstance& fx, HWND parent) {
  FpCheck fp("gui.create and set_parent");
  const clap::PluginGui* gui = fx.gui;
  if (!gui->create(fx.plugin, clap::kWindowWin32, false)) return false;
  gui->setScale(fx.plugin, 1.0);
  uint32_t w = 0, h = 0;
  gui->getSize(fx.plugin, &w, &h);
  clap::Window window;
  window.api = clap::kWindowWin32;
  window.win32 = parent;
  return gui->setParent(fx.plugin, &window) && gui->show(fx.plugin);
}

void closeGui(ClapInstance& fx) {
  FpCheck fp("gui.hide and destroy");
  fx.gui->hide(fx.plugin);
  fx.gui->destroy(fx.plugin);
}

// --- Lifecycle ------------------------------------------------------------------------------

enum Order { kUsual, kScanOnly, kInitTwice, kActivateToggling, kResetWhileActive, kEditorWhileRunning,
             kTwoInstances, kDestroyActive, kNumOrders };
const char* const kOrderNames[kNumOrders] = {"usual", "scan only", "entry init twice", "activate toggling",
                                             "reset while active", "editor while running", "two instances",
                                             "destroy while active"};

int64_t runOrder(const RunContext& run, Order order, Rng& rng, BlockTally& tally) {
  if (order == kScanOnly || order == kInitTwice) {
    ClapModule module;
    std::string error;
    FpCheck fp("scan");
    if (!CHECK(module.load(windowsPath(run.dllPath), error), "scan: %s", error.c_str())) return 0;
    const clap::PluginFactory* f = module.factory();
    const clap::PluginDescriptor* d = f->getPluginDescriptor(f, 0);
    CHECK(f->getPluginCount(f) == 1 && d && d->id && d->name && d->features, "the factory's descriptor");
    CHECK(f->getPluginDescriptor(f, 1) == nullptr, "a descriptor past the count");
    CHECK(module.entry()->getFactory("clap.unknown-factory") == nullptr, "an unknown factory id gives no factory");
    if (order == kInitTwice) {
      CHECK(module.entry()->init("elsewhere"), "a second entry init");
      module.entry()->deinit();
    }
    return 0;
  }
  Subject a;
  if (!a.open(run)) return 0;
  ClapInstance& fx = a.instance;
  int64_t instances = 1;
  const float rates[] = {44100, 48000, 96000, 22050};
  const float rate = rates[rng.below(4)];
  switch (order) {
    case kUsual:
      CHECK(fx.activate(rate, 1024), "activate at %.0f Hz", rate);
      for (int b = 0; b < 8; ++b) runBlock(fx, 1 + rng.below(1024), {}, b * 1024, false, rng, tally);
      fx.deactivate();
      break;
    case kActivateToggling:
      for (int k = 0; k < 3; ++k) {
        CHECK(fx.activate(rates[k], 64 << k), "activate %d", k);
        runBlock(fx, 64u << k, {}, 0, true, rng, tally);
        fx.deactivate();
      }
      break;
    case kResetWhileActive:
      CHECK(fx.activate(rate, 512), "activate");
      runBlock(fx, 512, randomEvents(rng, 512, 0, 4), 0, false, rng, tally);
      fx.plugin->reset(fx.plugin);
      runBlock(fx, 512, {}, 512, false, rng, tally);
      fx.deactivate();
      break;
    case kEditorWhileRunning: {
      CHECK(fx.activate(rate, 512), "activate");
      HWND host = createHostWindow(false);
      if (fx.gui && openGui(fx, createContainer(host))) {
        for (int b = 0; b < 4; ++b) {
          runBlock(fx, 512, {}, b * 512, false, rng, tally);
          pumpMessages();
        }
        closeGui(fx);
      }
      DestroyWindow(host);
      pumpMessages();
      fx.deactivate();
      break;
    }
    case kTwoInstances: {
      Subject b;
      if (b.open(run)) {
        ++instances;
        CHECK(fx.activate(44100, 64) && b.instance.activate(48000, 64), "two activations");
        runBlock(fx, 64, {}, 0, false, rng, tally);
        runBlock(b.instance, 64, {}, 0, false, rng, tally);
      }
      break;  // a goes first (its destructor runs after b's: declared first)
    }
    case kDestroyActive:  // processing stopped, never deactivated: the destructor deactivates
      CHECK(fx.activate(rate, 256), "activate");
      runBlock(fx, 256, {}, 0, false, rng, tally);
      break;
    default:
      break;
  }
  return instances;
}

}  // namespace

void runClapLifecycle(const RunContext& run) {
  preferUnmanagedWindowsUnderWine();
  Rng rng(run.scale.seed);
  BlockTally tally;
  for (int o = 0; o < kNumOrders; ++o) {
    report::setStep("warm-up, order %s", kOrderNames[o]);
    runOrder(run, static_cast<Order>(o), rng, tally);
  }
  pumpMessages();
  const ProcessCounts before = takeProcessCounts();
  int64_t instances = 0;
  int stillLoaded = 0;
  const std::string winPath = windowsPath(run.dllPath);
  for (int cycle = 0; cycle < run.scale.lifecycleCycles; ++cycle) {
    const Order order = static_cast<Order>(cycle % kNumOrders);
    report::setStep("cycle %d, order %s", cycle, kOrderNames[order]);
    instances += runOrder(run, order, rng, tally);
    if (GetModuleHandleA(winPath.c_str())) ++stillLoaded;
  }
  pumpMessages();
  const ProcessCounts after = takeProcessCounts();
  report::figure("%d cycles in %d orders after a warm-up of each, %lld instances, %lld blocks",
                 run.scale.lifecycleCycles, static_cast<int>(kNumOrders), static_cast<long long>(instances),
                 static_cast<long long>(tally.blocks));
  report::figure("threads %d -> %d, windows %d -> %d, handles %lu -> %lu, GDI objects %lu -> %lu, USER objects %lu -> %lu",
                 before.threads, after.threads, before.windows, after.windows, before.handles, after.handles,
                 before.gdiObjects, after.gdiObjects, before.userObjects, after.userObjects);
  checkTally(tally, "lifecycle blocks");
  CHECK(stillLoaded == 0, "the module stayed loaded after FreeLibrary in %d cycles", stillLoaded);
  CHECK(after.threads == before.threads, "threads left behind: %d -> %d", before.threads, after.threads);
  CHECK(after.windows == before.windows, "windows left behind: %d -> %d", before.windows, after.windows);
  CHECK(after.handles < before.handles + 8, "handles grew %lu -> %lu", before.handles, after.handles);
  CHECK(after.gdiObjects <= before.gdiObjects + 2, "GDI objects grew %lu -> %lu", before.gdiObjects, after.gdiObjects);
  CHECK(after.userObjects <= before.userObjects + 2, "USER objects grew %lu -> %lu", before.userObjects,
        after.userObjects);
}

// --- Hostile calls ----------------------------------------------------------------------------

namespace {

struct RawEvents {
  std::vector<std::vector<uint8_t>> events;
  clap::InputEvents list{this, count, get};
  static uint32_t CLAPCALL count(const clap::InputEvents* l) {
    return static_cast<uint32_t>(static_cast<RawEvents*>(l->ctx)->events.size());
  }
  static const clap::EventHeader* CLAPCALL get(const clap::InputEvents* l, uint32_t index) {
    auto& e = static_cast<RawEvents*>(l->ctx)->events;
    return index < e.size() ? reinterpret_cast<const clap::EventHeader*>(e[index].data()) : nullptr;
  }
  void param(uint32_t time, uint32_t id, double value, uint32_t size = sizeof(clap::EventParamValue),
             uint16_t space = clap::kCoreEventSpace) {
    clap::EventParamValue e = {};
    e.header = {size, time, space, clap::kEventParamValue, 0};
    e.paramId = id;
    e.value = value;
    std::vector<uint8_t> bytes(sizeof e);
    std::memcpy(bytes.data(), &e, sizeof e);
    bytes.resize(std::max<size_t>(size, sizeof(clap::EventHeader)));  // a short event is short in memory too
    events.push_back(bytes);
  }
  void transport(uint32_t time, double tempo, uint32_t flags) {
    clap::EventTransport e = {};
    e.header = {sizeof e, time, clap::kCoreEventSpace, clap::kEventTransport, 0};
    e.flags = flags;
    e.tempo = tempo;
    std::vector<uint8_t> bytes(sizeof e);
    std::memcpy(bytes.data(), &e, sizeof e);
    events.push_back(bytes);
  }
};

bool CLAPCALL refusePush(const clap::OutputEvents*, const clap::EventHeader*) { return false; }

int32_t rawProcess(ClapInstance& fx, float** in, float** out, uint32_t frames, uint32_t channels,
                   const clap::InputEvents* events, const clap::EventTransport* transport, bool outputs = true) {
  clap::AudioBuffer input = {in, nullptr, channels, 0, 0};
  clap::AudioBuffer output = {out, nullptr, channels, 0, 0};
  clap::OutputEvents refuse = {nullptr, refusePush};
  clap::Process p = {0, frames, transport, &input, outputs ? &output : nullptr, 1, outputs ? 1u : 0u, events, &refuse};
  FpCheck fp("process (hostile)");
  return fx.plugin->process(fx.plugin, &p);
}

struct FailingStream {
  int64_t answer;  // what every read or write returns
  static int64_t CLAPCALL read(const clap::InputStream* s, void*, uint64_t) {
    return static_cast<FailingStream*>(s->ctx)->answer;
  }
  static int64_t CLAPCALL write(const clap::OutputStream* s, const void*, uint64_t) {
    return static_cast<FailingStream*>(s->ctx)->answer;
  }
};

}  // namespace

void runClapHostile(const RunContext& run) {
  Subject s;
  if (!s.open(run)) return;
  ClapInstance& fx = s.instance;
  const clap::Plugin* plugin = fx.plugin;
  if (!CHECK(fx.activate(44100, 4096), "activate")) return;
  constexpr uint32_t kFrames = 512;
  std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  int64_t calls = 0;

  // Audio that is no music: afterwards, finite input gives finite output again.
  const float values[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3.4e38f, 1e-40f, -1e-42f};
  for (float v : values) {
    report::setStep("audio %g", v);
    for (uint32_t i = 0; i < kFrames; ++i) inL[i] = inR[i] = (i & 1) ? -v : v;
    rawProcess(fx, in, out, kFrames, 2, nullptr, nullptr);
    ++calls;
  }
  Rng rng(run.scale.seed);
  int64_t nonFinite = 0;
  for (int b = 0; b < 400; ++b) {  // 4.6 s at 44.1 kHz: longer than any line holds an echo
    fillProgramSignal(in[0], in[1], kFrames, b * kFrames, rng);
    rawProcess(fx, in, out, kFrames, 2, nullptr, nullptr);
    for (uint32_t i = 0; b >= 380 && i < kFrames; ++i) nonFinite += !isFinite(outL[i]) + !isFinite(outR[i]);
  }
  calls += 400;
  CHECK(nonFinite == 0, "%lld non-finite samples for finite input after non-finite input", static_cast<long long>(nonFinite));

  // Events no host should send, and some it may: every one skipped or held, none read wrongly.
  report::setStep("hostile events");
  RawEvents events;
  events.param(0, 0, NAN);
  events.param(1, 2, INFINITY);
  events.param(2, 16, -1e300);
  events.param(3, 1, 1e9);
  events.param(4, 9999, 0.5);                 // no such parameter
  events.param(5, clap::kInvalidId, 0.5);
  events.param(6, 3, 50.0, 12);                 // claims fewer bytes than a value event has
  events.param(7, 4, 50.0, sizeof(clap::EventParamValue), 7);  // another event space
  events.param(kFrames * 4, 10, 50.0);          // past the block's end
  events.param(3, 11, 50.0);                    // out of time order
  events.transport(8, 0.0, clap::kTransportHasTempo);
  events.transport(9, -120.0, clap::kTransportHasTempo);
  events.transport(10, NAN, clap::kTransportHasTempo);
  events.transport(11, 1e300, clap::kTransportHasTempo);
  CHECK(rawProcess(fx, in, out, kFrames, 2, &events.list, nullptr) != clap::kProcessError, "hostile events");
  clap::EventTransport nanTempo = {};
  nanTempo.flags = clap::kTransportHasTempo;
  nanTempo.tempo = NAN;
  CHECK(rawProcess(fx, in, out, kFrames, 2, nullptr, &nanTempo) != clap::kProcessError, "a transport of NaN BPM");
  for (uint32_t id = 0; id < kParamCount; ++id) {
    double v = 0;
    CHECK(fx.params->getValue(plugin, id, &v) && std::isfinite(v), "parameter %u reads %g after hostile events", id, v);
  }
  calls += 2;

  // Missing audio: an error, nothing written through a null pointer.
  report::setStep("missing buffers");
  float* nothing[2] = {nullptr, nullptr};
  CHECK(rawProcess(fx, nothing, out, kFrames, 2, nullptr, nullptr) == clap::kProcessError, "null input channels");
  CHECK(rawProcess(fx, in, out, kFrames, 1, nullptr, nullptr) == clap::kProcessError, "a mono buffer");
  CHECK(rawProcess(fx, in, out, kFrames, 2, nullptr, nullptr, false) == clap::kProcessError, "no output port");
  calls += 3;

  // Texts: into buffers of every small size, always terminated inside them; garbage read back.
  report::setStep("texts");
  int64_t textFaults = 0;
  for (uint32_t id = 0; id < kParamCount; ++id) {
    for (uint32_t capacity = 1; capacity <= 12; ++capacity) {
      char buffer[16];
      std::memset(buffer, 0x5A, sizeof buffer);
      FpCheck fp("value_to_text");
      fx.params->valueToText(plugin, id, 1.0, buffer, capacity);
      textFaults += std::memchr(buffer, 0, capacity) == nullptr || buffer[capacity] != 0x5A;
    }
    double v = 0;
    const std::string garbage(5000, '9');
    FpCheck fp("text_to_value");
    fx.params->textToValue(plugin, id, garbage.c_str(), &v);
    CHECK(std::isfinite(v), "text_to_value of 5000 nines gives %g", v);
    fx.params->textToValue(plugin, id, "", &v);
    fx.params->textToValue(plugin, id, "\xff\xfe%s%n", &v);
  }
  CHECK(textFaults == 0, "%lld texts not terminated inside their buffer", static_cast<long long>(textFaults));
  {
    FpCheck fp("out of range");
    clap::ParamInfo info;
    double v = 0;
    char text[8];
    CHECK(!fx.params->getInfo(plugin, kParamCount, &info), "get_info past the count");
    CHECK(!fx.params->getValue(plugin, kParamCount, &v), "get_value of an unknown id");
    CHECK(!fx.params->valueToText(plugin, 9999, 1.0, text, sizeof text), "value_to_text of an unknown id");
    clap::AudioPortInfo port;
    CHECK(!fx.ports->get(plugin, 1, true, &port), "a second input port");
    CHECK(plugin->getExtension(plugin, "clap.no-such-extension") == nullptr, "an unknown extension");
  }

  // States: damaged, truncated, failing streams refused, the values kept.
  report::setStep("states");
  double before = 0, after = 0;
  fx.params->getValue(plugin, 0, &before);
  std::vector<uint8_t> good;
  CHECK(fx.saveState(good), "state save");
  Rng bytes(run.scale.seed + 1);
  int refusedAsDamaged = 0;
  for (int k = 0; k < 200; ++k) {
    std::vector<uint8_t> bad = good;
    if (k % 2) bad.resize(bytes.below(static_cast<int32_t>(good.size())));
    else bad[bytes.below(static_cast<int32_t>(bad.size()))] ^= static_cast<uint8_t>(1 + bytes.below(255));
    FpCheck fp("state load (damaged)");
    refusedAsDamaged += !fx.loadState(bad, 1 + bytes.below(64));
  }
  CHECK(refusedAsDamaged == 200, "%d of 200 damaged states loaded", 200 - refusedAsDamaged);
  for (int64_t answer : {int64_t(-1), int64_t(0)}) {
    FailingStream failing = {answer};
    clap::InputStream inStream = {&failing, FailingStream::read};
    clap::OutputStream outStream = {&failing, FailingStream::write};
    FpCheck fp("state with a failing stream");
    CHECK(!fx.state->load(plugin, &inStream), "a state read that answers %lld loaded", static_cast<long long>(answer));
    CHECK(!fx.state->save(plugin, &outStream), "a state write that answers %lld saved", static_cast<long long>(answer));
  }
  fx.params->getValue(plugin, 0, &after);
  CHECK(before == after, "a refused state changed DelayL %g -> %g", before, after);
  CHECK(fx.loadState(good, 3), "the good state, read three bytes at a time");

  // The host's unusual FP modes come back as they were.
  report::setStep("fp modes");
  const FpState saved = readFpState();
  for (uint32_t mode : {0x9FC0u, 0x7F80u, 0x3F80u}) {  // flush-to-zero, round down, round up
    FpState odd = saved;
    odd.mxcsr = mode;
    writeFpState(odd);
    fillProgramSignal(in[0], in[1], kFrames, 0, rng);
    rawProcess(fx, in, out, kFrames, 2, nullptr, nullptr);
  }
  writeFpState(saved);
  fx.deactivate();
  report::figure("%lld hostile process calls, %u parameters' texts at capacities 1 to 12, 200 damaged states, "
                 "FP state checked around %lld calls", static_cast<long long>(calls), kParamCount,
                 static_cast<long long>(fpStateChecks()));
}

// --- Threads ----------------------------------------------------------------------------------

namespace {

struct ThreadShared {
  ClapInstance* fx = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> blocks{0};
  uint32_t seed = 1;
  BlockTally tally;
};

DWORD WINAPI clapAudioThread(void* arg) {
  auto& s = *static_cast<ThreadShared*>(arg);
  Rng rng(s.seed);
  int64_t position = 0;
  while (!s.stop.load()) {
    const uint32_t frames = 1 + static_cast<uint32_t>(rng.below(2048));
    runBlock(*s.fx, frames, randomEvents(rng, frames, position, rng.below(6)), position, rng.below(2) == 0, rng,
             s.tally);
    position += frames;
    ++s.blocks;
  }
  return 0;
}

int dragSliders(HWND editor, Rng& rng) {
  int drags = 0;
  for (HWND child = GetWindow(editor, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (std::strcmp(cls, "qz:Slider") != 0) continue;
    RECT r;
    GetClientRect(child, &r);
    int x = r.right / 2, y = r.bottom / 2;
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int k = 0; k < 4; ++k) SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x += rng.below(9) - 4, y));
    SendMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ++drags;
  }
  return drags;
}

}  // namespace

void runClapThreads(const RunContext& run) {
  preferUnmanagedWindowsUnderWine();
  Subject s;
  if (!s.open(run)) return;
  ClapInstance& fx = s.instance;
  if (!CHECK(fx.activate(44100, 2048), "activate")) return;
  HWND host = createHostWindow(false);
  HWND editor = nullptr;
  if (fx.gui && openGui(fx, createContainer(host))) editor = GetWindow(GetWindow(host, GW_CHILD), GW_CHILD);
  ThreadShared shared;
  shared.fx = &fx;
  shared.seed = run.scale.seed;
  HANDLE audio = CreateThread(nullptr, 0, clapAudioThread, &shared, 0, nullptr);
  Rng rng(run.scale.seed + 3);
  int64_t reads = 0, states = 0, drags = 0, loops = 0, lastBlocks = -1;
  DWORD lastProgress = GetTickCount();
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < run.scale.threadSeconds * 1000.0) {
    Sleep(15);
    pumpMessages();
    if (editor && loops % 8 == 0) drags += dragSliders(editor, rng);
    for (uint32_t id = 0; id < kParamCount; ++id, ++reads) {
      double v = 0;
      char text[64];
      FpCheck fp("get_value and value_to_text");
      fx.params->getValue(fx.plugin, id, &v);
      fx.params->valueToText(fx.plugin, id, v, text, sizeof text);
    }
    if (loops % 20 == 0) {  // a host saving and restoring while the audio runs on
      std::vector<uint8_t> state;
      FpCheck fp("state save and load");
      CHECK(fx.saveState(state) && fx.loadState(state), "state save and load while processing");
      ++states;
    }
    ++loops;
    const int64_t now = shared.blocks.load();
    if (now != lastBlocks) {
      lastBlocks = now;
      lastProgress = GetTickCount();
    } else if (GetTickCount() - lastProgress > kStallSeconds * 1000u) {
      CHECK(false, "watchdog: the audio thread made no progress for %d s: deadlock", kStallSeconds);
      report::flush();
      ExitProcess(4);
    }
  }
  shared.stop = true;
  CHECK(WaitForSingleObject(audio, kStallSeconds * 1000) != WAIT_TIMEOUT, "watchdog: the audio thread did not stop");
  CloseHandle(audio);
  if (editor) closeGui(fx);
  DestroyWindow(host);
  pumpMessages();
  fx.deactivate();
  checkTally(shared.tally, "audio thread with events beside the window thread");
  report::figure("%.0f s: audio thread %lld blocks (%lld frames) with events; window thread %lld value reads, "
                 "%lld state saves and loads, %lld drags on the editor's sliders", run.scale.threadSeconds,
                 static_cast<long long>(shared.blocks.load()), static_cast<long long>(shared.tally.frames),
                 static_cast<long long>(reads), static_cast<long long>(states), static_cast<long long>(drags));
  if (!editor) report::notYetAvailable("drags on the editor", "the plug-in shows no editor");
}

// --- Editor cycles -----------------------------------------------------------------------------

void runClapEditor(const RunContext& run) {
  preferUnmanagedWindowsUnderWine();
  StoreSandbox sandbox;
  if (!CHECK(sandbox.ready(), "cannot set up a private store folder and registry key")) return;
  Subject warm;
  if (!warm.open(run)) return;
  if (!warm.instance.gui) {
    report::notYetAvailable("editor cycles", "the plug-in has no gui extension");
    return;
  }
  {
    HWND host = createHostWindow(false);
    if (openGui(warm.instance, createContainer(host))) closeGui(warm.instance);
    DestroyWindow(host);
    pumpMessages();
  }
  const ProcessCounts before = takeProcessCounts();
  Subject s;
  if (!s.open(run)) return;
  ClapInstance& fx = s.instance;
  CHECK(fx.activate(44100, 256), "activate");
  ThreadShared shared;
  shared.fx = &fx;
  HANDLE audio = CreateThread(nullptr, 0, clapAudioThread, &shared, 0, nullptr);
  int cycles = 0, parentFirst = 0;
  for (int k = 0; k < run.scale.editorCycles / 2; ++k) {
    report::setStep("editor cycle %d", k);
    HWND host = createHostWindow(k % 3 == 1);
    HWND container = createContainer(host);
    if (!CHECK(openGui(fx, container), "the gui did not open in cycle %d", k)) {
      DestroyWindow(host);
      break;
    }
    CHECK(GetWindow(container, GW_CHILD) != nullptr, "no editor window in the container in cycle %d", k);
    pumpMessages();
    if (k % 4 == 3) {  // set_parent again, into a second container
      clap::Window again;
      again.api = clap::kWindowWin32;
      again.win32 = createContainer(host);
      FpCheck fp("gui.set_parent again");
      CHECK(fx.gui->setParent(fx.plugin, &again), "a second set_parent");
    }
    if (k % 5 == 4) {  // the host's window goes first, as some hosts close them
      DestroyWindow(host);
      pumpMessages();
      closeGui(fx);
      ++parentFirst;
    } else {
      closeGui(fx);
      DestroyWindow(host);
    }
    pumpMessages();
    ++cycles;
  }
  // Four editors of four instances at once.
  {
    Subject more[4];
    HWND host = createHostWindow(false);
    int open = 0;
    for (Subject& m : more)
      if (m.open(run) && openGui(m.instance, createContainer(host))) ++open;
    pumpMessages();
    CHECK(open == 4, "%d of four editors open at once", open);
    for (Subject& m : more)
      if (m.ready) closeGui(m.instance);
    DestroyWindow(host);
    pumpMessages();
  }
  shared.stop = true;
  WaitForSingleObject(audio, kStallSeconds * 1000);
  CloseHandle(audio);
  fx.deactivate();
  pumpMessages();
  const ProcessCounts after = takeProcessCounts();
  checkTally(shared.tally, "audio while the editors came and went");
  report::figure("%d gui cycles (%d with the host's window destroyed first), four editors at once; windows %d -> %d, "
                 "GDI objects %lu -> %lu, USER objects %lu -> %lu", cycles, parentFirst, before.windows, after.windows,
                 before.gdiObjects, after.gdiObjects, before.userObjects, after.userObjects);
  CHECK(after.windows <= before.windows, "windows left behind: %d -> %d", before.windows, after.windows);
  CHECK(after.gdiObjects <= before.gdiObjects + 4, "GDI objects grew %lu -> %lu", before.gdiObjects, after.gdiObjects);
  CHECK(after.userObjects <= before.userObjects + 4, "USER objects grew %lu -> %lu", before.userObjects,
        after.userObjects);
}
