// Load -> main -> open ... close -> unload, in the orders real hosts use, with the working
// directory elsewhere; afterwards threads, windows and handles are back at their baseline.
#include <windows.h>

#include <cstdio>
#include <string>

#include "block_runner.h"
#include "plugin.h"
#include "process_state.h"
#include "report.h"
#include "sections.h"

namespace {

struct CycleTally {
  int64_t instances = 0;
  int64_t blocks = 0;
  int64_t calls = 0;
  int64_t editorOpens = 0;
};

void runBlocks(Instance& instance, int count, int32_t frames, Rng& rng, CycleTally& tally) {
  BlockStats stats;
  for (int b = 0; b < count; ++b)
    runCheckedBlock(instance, BufferMode::Separate, frames, b * frames, rng, GuardSide::AfterEnd, stats);
  checkBlockStats(stats, "lifecycle blocks");
  tally.blocks += stats.blocks;
}

// Each order is what some host does; all of them must leave nothing behind.
enum Order {
  kUsual,            // open, rate, block size, mains on, start, blocks, stop, mains off, close
  kRateBeforeOpen,   // rate and block size before effOpen
  kOpenTwice,        // effOpen twice
  kNoBlockSize,      // mains on without a block size
  kCloseWhileOn,     // close without mains off
  kMainsToggling,    // mains off first, on twice, off twice; no blocks
  kEditorWhileOn,    // editor opened and closed while processing runs
  kScanOnly,         // a host scanning plug-ins: main, close
  kTwoInstances,     // two instances, closed in the order of creation
  kNumOrders
};
const char* const kOrderNames[kNumOrders] = {
    "usual", "rate before effOpen", "effOpen twice", "mains on without block size",
    "close without mains off", "mains toggling", "editor while running", "scan only", "two instances"};

void runCycle(const PluginLibrary& library, Order order, Rng& rng, CycleTally& tally) {
  Instance a;
  if (!a.create(library)) return;
  ++tally.instances;
  switch (order) {
    case kUsual:
      a.dispatch(effOpen);
      a.setRate(44100.0f);
      a.dispatch(effSetBlockSize, 0, 512);
      a.mains(true);
      a.dispatch(effStartProcess);
      runBlocks(a, 8, 512, rng, tally);
      a.dispatch(effStopProcess);
      a.mains(false);
      break;
    case kRateBeforeOpen:
      a.setRate(48000.0f);
      a.dispatch(effSetBlockSize, 0, 256);
      a.dispatch(effOpen);
      a.mains(true);
      runBlocks(a, 8, 256, rng, tally);
      a.mains(false);
      break;
    case kOpenTwice:
      a.dispatch(effOpen);
      a.dispatch(effOpen);
      a.setRate(96000.0f);
      a.dispatch(effSetBlockSize, 0, 1024);
      a.mains(true);
      runBlocks(a, 4, 1024, rng, tally);
      a.mains(false);
      break;
    case kNoBlockSize:
      a.dispatch(effOpen);
      a.setRate(44100.0f);
      a.mains(true);
      runBlocks(a, 8, 333, rng, tally);
      a.mains(false);
      break;
    case kCloseWhileOn:
      a.dispatch(effOpen);
      a.setRate(22050.0f);
      a.dispatch(effSetBlockSize, 0, 128);
      a.mains(true);
      runBlocks(a, 8, 128, rng, tally);
      break;
    case kMainsToggling:
      a.dispatch(effOpen);
      a.mains(false);
      a.mains(true);
      a.mains(true);
      a.mains(false);
      a.mains(false);
      break;
    case kEditorWhileOn: {
      a.dispatch(effOpen);
      a.setRate(44100.0f);
      a.dispatch(effSetBlockSize, 0, 512);
      a.mains(true);
      HWND parent = createHostWindow(false);
      if (a.effect->flags & effFlagsHasEditor) {
        a.dispatch(effEditOpen, 0, 0, parent);
        ++tally.editorOpens;
        runBlocks(a, 4, 512, rng, tally);
        for (int i = 0; i < 3; ++i) {
          a.dispatch(effEditIdle);
          pumpMessages();
        }
        a.dispatch(effEditClose);
      }
      DestroyWindow(parent);
      pumpMessages();
      a.mains(false);
      break;
    }
    case kScanOnly:
      break;
    case kTwoInstances: {
      Instance b;
      if (b.create(library)) {
        ++tally.instances;
        for (Instance* x : {&a, &b}) {
          x->dispatch(effOpen);
          x->setRate(x == &a ? 44100.0f : 48000.0f);
          x->dispatch(effSetBlockSize, 0, 64);
          x->mains(true);
        }
        runBlocks(a, 2, 64, rng, tally);
        runBlocks(b, 2, 64, rng, tally);
        tally.calls += b.calls;
      }
      a.close();  // the first one created goes first, then b by its destructor
      break;
    }
    case kNumOrders:
      break;
  }
  tally.calls += a.calls;
}

// A working directory that is neither the DLL's folder nor ours, and empty.
std::string makeElsewhere() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string dir = std::string(temp) + "qzvalidate-cwd";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

int countFiles(const std::string& dir) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do {
    if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") ++n;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return n;
}

}  // namespace

void runLifecycle(const RunContext& run) {
  std::string elsewhere = makeElsewhere();
  SetCurrentDirectoryA(elsewhere.c_str());
  int filesBefore = countFiles(elsewhere);
  PluginLibrary library(run.dllPath);
  Rng rng(run.scale.seed);
  CycleTally tally;

  // One warm-up cycle of every order: the system's own first-use allocations (window classes
  // of the host, Wine's helper threads) belong to the baseline, not to the plug-in.
  for (int o = 0; o < kNumOrders; ++o) {
    report::setStep("warm-up, order %s", kOrderNames[o]);
    if (!CHECK(library.load(), "cannot load %s (error %lu)", run.dllPath.c_str(), GetLastError())) return;
    runCycle(library, static_cast<Order>(o), rng, tally);
    library.unload();
  }
  pumpMessages();
  ProcessCounts before = takeProcessCounts();

  int cycles = run.scale.lifecycleCycles;
  int stillLoaded = 0;
  std::string winPath = windowsPath(run.dllPath);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    Order order = static_cast<Order>(cycle % kNumOrders);
    report::setStep("cycle %d, order %s", cycle, kOrderNames[order]);
    if (!CHECK(library.load(), "cannot load the DLL in cycle %d", cycle)) return;
    runCycle(library, order, rng, tally);
    library.unload();
    if (GetModuleHandleA(winPath.c_str())) ++stillLoaded;
  }
  pumpMessages();
  ProcessCounts after = takeProcessCounts();

  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  report::figure("%d cycles in %d orders after %d warm-up cycles, %lld instances, %lld blocks, %lld calls, "
                 "%lld editor openings", cycles, static_cast<int>(kNumOrders), static_cast<int>(kNumOrders),
                 static_cast<long long>(tally.instances), static_cast<long long>(tally.blocks),
                 static_cast<long long>(tally.calls), static_cast<long long>(tally.editorOpens));
  CHECK(stillLoaded == 0, "the DLL stayed loaded after FreeLibrary in %d cycles", stillLoaded);
  checkNothingLeft(before, after);
  CHECK(std::string(cwd) == elsewhere, "the working directory moved to %s", cwd);
  CHECK(countFiles(elsewhere) == filesBefore, "files appeared in the working directory");
}
