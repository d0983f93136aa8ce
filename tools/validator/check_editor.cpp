// Editor: open/close cycles with normal and tool-window parents, before a sample rate is set,
// while audio runs, with the parent moved, hidden or destroyed before effEditClose; four
// editors of four instances at once; idle from 0 to 1000 Hz; windows and GDI objects back
// at their baseline afterwards.
#include <windows.h>

#include <atomic>

#include "block_runner.h"
#include "editor_modal.h"
#include "editor_sandbox.h"
#include "plugin.h"
#include "process_state.h"
#include "report.h"
#include "sections.h"

namespace {

// The order is the order of the cycles: cycle % kNumVariants picks the variant, so cycle 9 is
// kBeforeRate, and seven cycles are needed to reach every one. kVariantNames is indexed by the
// same values and must keep this order, with kNumVariants last.
enum Variant { kChild, kToolParent, kBeforeRate, kWhileAudio, kParentMoved, kParentHidden, kParentDestroyed,
               kNumVariants };
const char* const kVariantNames[kNumVariants] = {"child of a normal window", "tool-window parent",
                                                 "before a sample rate", "while audio runs", "parent moved",
                                                 "parent hidden", "parent destroyed before effEditClose"};

// Shared with audioThread. The instance is borrowed, and stats belongs to the thread until it has
// been joined.
struct Audio {
  Instance* fx;
  std::atomic<bool> stop{false};
  BlockStats stats;
};

// Tests stop only between blocks, so a block that has begun is finished. The position moves on by
// the block length, which makes the blocks one continuous stream.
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

// Counts direct children only, not their descendants. It serves for an editor's controls and for
// finding an editor still in its parent.
int childCount(HWND window) {
  int n = 0;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

// Pumps after each idle, so that messages the idle posted are handled before the next one.
void idleFor(Instance& fx, int idles) {
  for (int i = 0; i < idles; ++i) {
    fx.dispatch(effEditIdle);
    pumpMessages();
  }
}

}  // namespace

void runEditor(const RunContext& run) {
  preferUnmanagedWindowsUnderWine();
  // Every store file the editor reads or writes is the sandbox's, never one beside the DLL.
  StoreSandbox sandbox;
  if (!CHECK(sandbox.ready(), "cannot set up a private store folder and registry key")) return;
  // Declared after the sandbox and before the instances: destruction runs in reverse, so the
  // library outlives its instances and the sandbox outlives both.
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  // In a process started for a single modal case this runs the case and ends the section. Going on
  // would reach runEditorModal below and start further child processes.
  if (runEditorModalChild(run, library)) return;
  {
    Instance probe;
    if (!probe.create(library)) return;
    if (!(probe.effect->flags & effFlagsHasEditor)) {
      report::notYetAvailable("editor checks", "the effect reports no editor");
      return;
    }
  }
  // A warm-up opening: the system's first-use objects belong to the baseline.
  {
    Instance fx;
    fx.start(library, 44100.0f, 512);
    HWND parent = createHostWindow(false);
    fx.dispatch(effEditOpen, 0, 0, parent);
    idleFor(fx, 3);
    fx.dispatch(effEditClose);
    DestroyWindow(parent);
    pumpMessages();
  }
  // Taken once the probe and warm-up instances are destroyed. Everything created from here on must
  // be gone before the second count.
  ProcessCounts before = takeProcessCounts();

  int cycles = run.scale.editorCycles;
  HWND normalHost = createHostWindow(false);
  HWND toolHost = createHostWindow(true);
  DWORD startTicks = GetTickCount();
  // Sums over all cycles, since one call can be shorter than a step of GetTickCount.
  DWORD openMs = 0, idleMs = 0, createMs = 0, closeMs = 0, destroyMs = 0;  // effEditOpen, and effEditIdle with a redraw pending
  int controls = 0, leftovers = 0;
  Instance fx;
  fx.start(library, 44100.0f, 512);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    Variant v = static_cast<Variant>(cycle % kNumVariants);
    report::setStep("editor cycle %d: %s", cycle, kVariantNames[v]);
    Instance fresh;
    Instance* target = &fx;
    // This instance gets effOpen but not start(), which is what passes the sample rate and block
    // size. It is destroyed at the end of the cycle.
    if (v == kBeforeRate) {
      fresh.create(library);
      fresh.dispatch(effOpen);
      target = &fresh;
    }
    DWORD tc = GetTickCount();
    HWND parent = createContainer(v == kToolParent ? toolHost : normalHost);
    createMs += GetTickCount() - tc;
    Audio audio;
    audio.fx = target;
    // Started before effEditOpen and joined after effEditClose, so blocks can overlap the whole
    // life of the editor.
    HANDLE thread = v == kWhileAudio ? CreateThread(nullptr, 0, audioThread, &audio, 0, nullptr) : nullptr;
    DWORD t0 = GetTickCount();
    target->dispatch(effEditOpen, 0, 0, parent);
    openMs += GetTickCount() - t0;
    HWND editor = GetWindow(parent, GW_CHILD);
    CHECK(editor != nullptr, "effEditOpen (%s) made no window", kVariantNames[v]);
    if (editor) controls = childCount(editor);
    idleFor(*target, 2);
    // Done before the timer starts, to leave a redraw for the timed idle. Cycle 23 sets parameter
    // 2 to 0.3.
    target->setParameter(cycle % 21, (cycle % 10) / 10.0f);
    t0 = GetTickCount();
    idleFor(*target, 1);
    idleMs += GetTickCount() - t0;
    switch (v) {
      case kParentMoved: SetWindowPos(parent, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER); break;
      case kParentHidden: ShowWindow(parent, SW_HIDE); break;
      // Destroying the parent takes its child windows along, so effEditClose finds its window
      // already gone. The null keeps the dead handle from being examined or destroyed again below.
      case kParentDestroyed: DestroyWindow(parent); parent = nullptr; break;
      default: break;
    }
    pumpMessages();
    tc = GetTickCount();
    target->dispatch(effEditClose);
    closeMs += GetTickCount() - tc;
    pumpMessages();
    tc = GetTickCount();
    if (parent) {
      // Must come before DestroyWindow, which would remove a leftover editor together with its
      // parent.
      if (childCount(parent) != 0) ++leftovers;
      DestroyWindow(parent);
    }
    destroyMs += GetTickCount() - tc;
    if (thread) {
      // audio lives on this cycle's stack and the thread writes its stats, so the wait must end
      // before the stats are read or the cycle is left.
      audio.stop = true;
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
      checkBlockStats(audio.stats, "audio while the editor opens and closes");
    }
    pumpMessages();
  }
  const DWORD cyclesMs = GetTickCount() - startTicks;
  DestroyWindow(normalHost);
  DestroyWindow(toolHost);
  pumpMessages();
  CHECK(leftovers == 0, "effEditClose left %d editor windows in their parents", leftovers);

  // Four editors of four instances at once, closed in another order than opened.
  report::setStep("four editors at once");
  {
    Instance four[4];
    HWND parents[4];
    for (int k = 0; k < 4; ++k) {
      // Each instance has its own rate, from 44100 to 47100 Hz, so the four are not
      // interchangeable.
      four[k].start(library, 44100.0f + 1000.0f * k, 512);
      parents[k] = createHostWindow(k % 2 == 1);
      four[k].dispatch(effEditOpen, 0, 0, parents[k]);
      CHECK(GetWindow(parents[k], GW_CHILD) != nullptr, "editor %d of four made no window", k);
    }
    for (int round = 0; round < 10; ++round)
      for (int k = 0; k < 4; ++k) idleFor(four[k], 1);
    // Neither the first nor the last opened goes first, and the editors still open have to survive
    // each close.
    const int closeOrder[4] = {2, 0, 3, 1};
    for (int k : closeOrder) {
      four[k].dispatch(effEditClose);
      DestroyWindow(parents[k]);
      pumpMessages();
    }
    // With all four closed, one more must open (the classes registered again).
    HWND parent = createHostWindow(false);
    four[0].dispatch(effEditOpen, 0, 0, parent);
    CHECK(GetWindow(parent, GW_CHILD) != nullptr, "after four editors closed, a fifth opening made no window");
    four[0].dispatch(effEditClose);
    DestroyWindow(parent);
    pumpMessages();
  }

  // Idle rates from none to 1000 Hz while parameters change.
  report::setStep("idle rates");
  HWND parent = createHostWindow(false);
  fx.dispatch(effEditOpen, 0, 0, parent);
  // At 0 Hz no effEditIdle is sent, but parameters still change and messages are still pumped,
  // about every 10 ms.
  const int kIdleHz[] = {0, 1, 10, 50, 200, 1000};
  char idleFigures[256] = "";
  Rng rng(run.scale.seed);
  for (int hz : kIdleHz) {
    DWORD start = GetTickCount();
    int idles = 0;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - start < 500) {
      fx.setParameter(rng.below(21), rng.unit());
      if (hz) {
        fx.dispatch(effEditIdle);
        ++idles;
      }
      pumpMessages();
      // 50 Hz gives a 20 ms sleep and 1000 Hz gives 1 ms. Sleep may take longer, so the figure
      // reports the idles actually sent beside the nominal rate.
      Sleep(hz ? 1000 / hz : 10);
    }
    char part[48];
    wsprintfA(part, "%s%d Hz: %d idles", idleFigures[0] ? ", " : "", hz, idles);
    lstrcatA(idleFigures, part);
  }
  // IsWindow is also false for the null that GetWindow returns when the parent has no child.
  CHECK(IsWindow(GetWindow(parent, GW_CHILD)), "the editor window vanished while idling");
  fx.dispatch(effEditClose);
  DestroyWindow(parent);
  // Closed by hand because the destructor would run only at the end of the function, after the
  // second count.
  fx.close();
  pumpMessages();

  ProcessCounts after = takeProcessCounts();
  report::figure("%d open/close cycles in %d variants, editor with %d child controls, then 4 editors at once",
                 cycles, static_cast<int>(kNumVariants), controls);
  report::figure("%.1f s for the cycles: effEditOpen %.0f ms, effEditIdle with a redraw pending %.0f ms "
                 "(means)", cyclesMs / 1000.0, cycles ? openMs / double(cycles) : 0.0,
                 cycles ? idleMs / double(cycles) : 0.0);
  report::figure("host window creation %lu ms, effEditClose %lu ms, parent destruction %lu ms (totals)",
                 createMs, closeMs, destroyMs);
  report::figure("idle for 0.5 s each at %s", idleFigures);
  report::figure("windows %d -> %d, GDI objects %lu -> %lu, USER objects %lu -> %lu, threads %d -> %d",
                 before.windows, after.windows, before.gdiObjects, after.gdiObjects, before.userObjects,
                 after.userObjects, before.threads, after.threads);
  CHECK(after.windows == before.windows, "windows left behind: %d -> %d", before.windows, after.windows);
  // GDI objects may grow by up to four in total, however many cycles ran, while windows and
  // threads must match exactly. USER objects are only reported.
  CHECK(after.gdiObjects <= before.gdiObjects + 4, "GDI objects grew %lu -> %lu", before.gdiObjects, after.gdiObjects);
  CHECK(after.threads == before.threads, "threads left behind: %d -> %d", before.threads, after.threads);
  // Comes after the comparison because it takes a baseline of its own.
  runEditorModal(run, library);
}
