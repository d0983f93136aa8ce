// VST 3 lifecycle: module load -> factory -> instance ... release -> module unload, in the
// orders real hosts use; afterwards threads, windows, handles and the module are gone again.
// VST 3 editor: view cycles in normal and tool-window parents, while audio runs, with the
// parent destroyed before the view is removed, views released while attached, and four views
// of four instances at once; windows and GDI objects back at their baseline afterwards.
#include <windows.h>

#include <atomic>
#include <vector>

#include "process_state.h"
#include "fp_state.h"
#include "plugin.h"
#include "report.h"
#include "sections.h"
#include "vst3_target.h"

namespace {

struct Tally {
  int64_t instances = 0;
  int64_t blocks = 0;
  int64_t calls = 0;
  int64_t views = 0;
};

void runBlocks(Vst3Target& fx, int count, int32_t frames, Rng& rng, Tally& tally) {
  BlockStats stats;
  for (int b = 0; b < count; ++b)
    runCheckedBlock(fx, BufferMode::Separate, frames, b * frames, rng, GuardSide::AfterEnd, stats);
  checkBlockStats(stats, "lifecycle blocks");
  tally.blocks += stats.blocks;
}

// Pumps the window thread long enough for the view's idle timer to run a few times.
void pumpFor(int milliseconds) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  while (static_cast<int32_t>(GetTickCount() - end) < 0) {
    pumpMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  pumpMessages();
}

v3_plugin_view** openView(Vst3Target& fx, HWND parent) {
  FpCheck fp("create_view and attached");
  v3_plugin_view** view = v3_cpp_obj(fx.plugin.controller)->create_view(fx.plugin.controller, "editor");
  if (!CHECK(view != nullptr, "create_view made no view")) return nullptr;
  CHECK(v3_cpp_obj(view)->attached(view, parent, "HWND") == V3_OK, "the view refused an HWND parent");
  return view;
}

void closeView(v3_plugin_view** view, bool remove) {
  if (!view) return;
  FpCheck fp("removed and release of the view");
  if (remove) v3_cpp_obj(view)->removed(view);
  v3_cpp_obj_unref(view);
}

enum Order {
  kUsual,             // setup, active, processing, blocks, off again, terminate, release
  kScanOnly,          // a host listing plug-ins: create, initialize, terminate, release
  kSetupChanges,      // a rate, active, blocks, inactive, another rate and block size, blocks
  kActiveToggling,    // active and processing switched twice each way, no blocks between some
  kReleaseWhileOn,    // terminate and release while active and processing
  kStateAcross,       // one instance's state given to a second one, both processing
  kTwoInstances,      // two at different rates, released in the order of creation
  kEditorWhileOn,     // the view open in a host window while blocks run
  kNumOrders
};
const char* const kOrderNames[kNumOrders] = {"usual", "scan only", "setup changes", "active toggling",
                                             "release while processing", "state across instances",
                                             "two instances", "editor while processing"};

void setActive(Vst3Target& fx, bool on) {
  FpCheck fp("set_active");
  v3_cpp_obj(fx.plugin.component)->set_active(fx.plugin.component, on ? 1 : 0);
}

void setProcessing(Vst3Target& fx, bool on) {
  FpCheck fp("set_processing");
  v3_cpp_obj(fx.plugin.processor)->set_processing(fx.plugin.processor, on ? 1 : 0);
}

void setup(Vst3Target& fx, double rate, int32_t block) {
  FpCheck fp("setup_processing");
  v3_process_setup s = {V3_REALTIME, V3_SAMPLE_32, block, rate};
  CHECK(v3_cpp_obj(fx.plugin.processor)->setup_processing(fx.plugin.processor, &s) == V3_OK,
        "setup_processing refused %.0f Hz, %d frames", rate, block);
}

void runCycle(const vst3host::Module& module, Order order, Rng& rng, Tally& tally) {
  Vst3Target a;
  switch (order) {
    case kUsual:
      if (!a.start(module, 44100.0, 512)) return;
      runBlocks(a, 8, 512, rng, tally);
      break;
    case kScanOnly:
      if (!a.create(module)) return;
      break;
    case kSetupChanges:
      if (!a.start(module, 96000.0, 1024)) return;
      runBlocks(a, 4, 1024, rng, tally);
      setProcessing(a, false);
      setActive(a, false);
      setup(a, 22050.0, 128);
      setActive(a, true);
      setProcessing(a, true);
      runBlocks(a, 8, 128, rng, tally);
      break;
    case kActiveToggling:
      if (!a.start(module, 48000.0, 256)) return;
      setProcessing(a, false);
      setActive(a, false);
      setActive(a, false);
      setActive(a, true);
      setActive(a, true);
      setProcessing(a, true);
      setProcessing(a, true);
      runBlocks(a, 4, 256, rng, tally);
      break;
    case kReleaseWhileOn:
      if (!a.start(module, 44100.0, 64)) return;
      runBlocks(a, 4, 64, rng, tally);
      a.plugin.active = false;  // so that the host's release skips switching it off
      break;
    case kStateAcross: {
      if (!a.start(module, 44100.0, 512)) return;
      a.setNormalized(rng.below(21), rng.unit());
      runBlocks(a, 2, 512, rng, tally);
      Vst3Target b;
      if (!b.start(module, 48000.0, 512)) return;
      vst3host::MemoryStream component, controller;
      {
        FpCheck fp("get_state and set_state");
        CHECK(a.plugin.saveState(component, controller), "no state saved");
        CHECK(b.plugin.loadState(component, controller), "a state saved by another instance was refused");
      }
      runBlocks(b, 2, 512, rng, tally);
      ++tally.instances;
      tally.calls += b.calls;
      break;
    }
    case kTwoInstances: {
      if (!a.start(module, 44100.0, 64)) return;
      Vst3Target b;
      if (!b.start(module, 48000.0, 64)) return;
      runBlocks(a, 2, 64, rng, tally);
      runBlocks(b, 2, 64, rng, tally);
      a.destroy();  // the first one made goes first, b with its scope
      ++tally.instances;
      tally.calls += b.calls;
      break;
    }
    case kEditorWhileOn: {
      if (!a.start(module, 44100.0, 512)) return;
      HWND parent = createHostWindow(false);
      v3_plugin_view** view = openView(a, parent);
      ++tally.views;
      runBlocks(a, 4, 512, rng, tally);
      pumpFor(80);
      closeView(view, true);
      DestroyWindow(parent);
      pumpMessages();
      break;
    }
    case kNumOrders:
      break;
  }
  ++tally.instances;
  tally.calls += a.calls;
}

}  // namespace

void runVst3Lifecycle(const RunContext& run) {
  Rng rng(run.scale.seed);
  Tally tally;
  const std::string file = vst3host::modulePath(run.dllPath);
  // A warm-up cycle of every order: the system's own first-use allocations belong to the baseline.
  for (int o = 0; o < kNumOrders; ++o) {
    report::setStep("warm-up, order %s", kOrderNames[o]);
    vst3host::Module module;
    if (!loadVst3Module(module, run.dllPath)) return;
    runCycle(module, static_cast<Order>(o), rng, tally);
  }
  pumpMessages();
  ProcessCounts before = takeProcessCounts();
  int stillLoaded = 0;
  const int cycles = run.scale.lifecycleCycles;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const Order order = static_cast<Order>(cycle % kNumOrders);
    report::setStep("cycle %d, order %s", cycle, kOrderNames[order]);
    {
      vst3host::Module module;
      if (!loadVst3Module(module, run.dllPath)) return;
      runCycle(module, order, rng, tally);
    }
    if (GetModuleHandleA(file.c_str())) ++stillLoaded;
  }
  pumpMessages();
  ProcessCounts after = takeProcessCounts();
  report::figure("%d cycles in %d orders after %d warm-up cycles, %lld instances, %lld blocks, %lld calls, "
                 "%lld views", cycles, static_cast<int>(kNumOrders), static_cast<int>(kNumOrders),
                 static_cast<long long>(tally.instances), static_cast<long long>(tally.blocks),
                 static_cast<long long>(tally.calls), static_cast<long long>(tally.views));
  CHECK(stillLoaded == 0, "the module stayed loaded after FreeLibrary in %d cycles", stillLoaded);
  checkNothingLeft(before, after);
}

// --- Editor cycles -----------------------------------------------------------------------------

namespace {

enum Variant { kChild, kToolParent, kBeforeSetup, kWhileAudio, kParentDestroyed, kReleasedAttached, kNumVariants };
const char* const kVariantNames[kNumVariants] = {"child of a normal window", "tool-window parent",
                                                 "before any setup", "while audio runs",
                                                 "parent destroyed before removed", "released while attached"};

struct Audio {
  Vst3Target* fx;
  std::atomic<bool> stop{false};
  BlockStats stats;
};

DWORD WINAPI audioThread(void* arg) {
  auto& a = *static_cast<Audio*>(arg);
  Rng rng(3);
  int64_t position = 0;
  while (!a.stop.load()) {
    runCheckedBlock(*a.fx, BufferMode::Separate, 256, position, rng, GuardSide::AfterEnd, a.stats);
    position += 256;
  }
  return 0;
}

}  // namespace

void runVst3Editor(const RunContext& run) {
  vst3host::Module module;
  if (!loadVst3Module(module, run.dllPath)) return;
  // A warm-up opening: the system's first-use objects belong to the baseline.
  {
    Vst3Target fx;
    if (!fx.start(module, 44100.0, 512)) return;
    HWND parent = createHostWindow(false);
    closeView(openView(fx, parent), true);
    DestroyWindow(parent);
    pumpMessages();
  }
  ProcessCounts before = takeProcessCounts();
  HWND normalHost = createHostWindow(false);
  HWND toolHost = createHostWindow(true);
  Vst3Target fx;
  if (!fx.start(module, 44100.0, 512)) return;
  int opened = 0;
  const DWORD start = GetTickCount();
  for (int cycle = 0; cycle < run.scale.editorCycles; ++cycle) {
    const Variant v = static_cast<Variant>(cycle % kNumVariants);
    report::setStep("editor cycle %d: %s", cycle, kVariantNames[v]);
    Vst3Target fresh;
    Vst3Target* target = &fx;
    if (v == kBeforeSetup) {
      if (!fresh.create(module)) return;
      target = &fresh;
    }
    HWND parent = createContainer(v == kToolParent ? toolHost : normalHost);
    Audio audio;
    audio.fx = target;
    HANDLE thread = v == kWhileAudio ? CreateThread(nullptr, 0, audioThread, &audio, 0, nullptr) : nullptr;
    v3_plugin_view** view = openView(*target, parent);
    HWND editor = GetWindow(parent, GW_CHILD);
    opened += editor != nullptr;
    CHECK(editor != nullptr, "attached (%s) made no window", kVariantNames[v]);
    target->setNormalized(cycle % 22, (cycle % 10) / 10.0);
    pumpFor(40);
    if (thread) {
      audio.stop = true;
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
      checkBlockStats(audio.stats, "audio beside the editor");
    }
    if (v == kParentDestroyed) {
      DestroyWindow(parent);
      parent = nullptr;
      pumpMessages();
    }
    closeView(view, v != kReleasedAttached);
    CHECK(!editor || !IsWindow(editor), "the editor's window outlived its view (%s)", kVariantNames[v]);
    if (parent) DestroyWindow(parent);
    pumpMessages();
  }
  const double cycleMs = static_cast<double>(GetTickCount() - start) / run.scale.editorCycles;

  // Four views of four instances open at once.
  {
    Vst3Target four[4];
    std::vector<v3_plugin_view**> views(4, nullptr);
    std::vector<HWND> parents;
    for (int k = 0; k < 4; ++k) {
      if (!four[k].start(module, 44100.0, 256)) return;
      parents.push_back(createContainer(normalHost));
      views[k] = openView(four[k], parents.back());
    }
    pumpFor(80);
    for (int k = 3; k >= 0; --k) closeView(views[k], true);
    for (HWND p : parents) DestroyWindow(p);
  }
  fx.destroy();
  DestroyWindow(normalHost);
  DestroyWindow(toolHost);
  pumpMessages();
  ProcessCounts after = takeProcessCounts();
  report::figure("%d view cycles in %d variants (%d windows made), %.0f ms a cycle, then four views at once",
                 run.scale.editorCycles, static_cast<int>(kNumVariants), opened, cycleMs);
  checkNothingLeft(before, after);
}
