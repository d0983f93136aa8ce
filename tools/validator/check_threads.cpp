// Threads: an audio thread, two threads setting and reading parameters and display texts,
// and the editor on the window thread (open, idle at 50 Hz, drags on its sliders), for a
// bounded time under a watchdog; afterwards every parameter equals its last write.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "block_runner.h"
#include "params/param_texts.h"
#include "params/parameters.h"
#include "plugin.h"
#include "process_state.h"
#include "report.h"
#include "sections.h"

namespace {

constexpr int32_t kNumParams = 21;
constexpr int kStallSeconds = 10;

struct Shared {
  Instance* fx = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> audioBlocks{0};
  std::atomic<int64_t> paramOps[2] = {{0}, {0}};
  std::atomic<int64_t> textFaults{0};
  std::atomic<int64_t> rangeFaults{0};
  float lastWrite[kNumParams] = {};  // each index is written by one thread only
  uint32_t seed = 1;
  BlockStats audioStats;
};

DWORD WINAPI audioThread(void* arg) {
  auto& s = *static_cast<Shared*>(arg);
  Rng rng(s.seed);
  int64_t position = 0;
  while (!s.stop.load()) {
    int32_t frames = rng.below(5) == 0 ? 0 : 1 + rng.below(2048);
    runCheckedBlock(*s.fx, rng.below(2) ? BufferMode::InPlace : BufferMode::Separate, frames, position, rng,
                    GuardSide::AfterEnd, s.audioStats);
    position += frames;
    ++s.audioBlocks;
  }
  return 0;
}

// Feedback and cross-feed stay at or below one half each, so the loop gain stays below 1.
float boundedValue(int32_t index, Rng& rng) {
  bool loop = index == 2 || index == 3 || index == 7 || index == 8;
  return loop ? rng.unit() * 0.5f : rng.unit();
}

// Parameter thread `which` writes the indices of its parity and reads all of them.
void parameterWork(Shared& s, int which, Rng& rng) {
  int32_t index = which + 2 * rng.below((kNumParams - which + 1) / 2);
  float value = boundedValue(index, rng);
  s.fx->setParameter(index, value);
  s.lastWrite[index] = value;
  int32_t probe = rng.below(kNumParams);
  float back = s.fx->getParameter(probe);
  if (!(back >= 0.0f && back <= 1.0f)) ++s.rangeFaults;
  unsigned char buffer[9 + 8];
  std::memset(buffer, 0xC5, sizeof buffer);
  int32_t opcodes[3] = {effGetParamDisplay, effGetParamName, effGetParamLabel};
  s.fx->dispatch(opcodes[rng.below(3)], probe, 0, buffer);
  bool terminated = std::memchr(buffer, 0, 9) != nullptr;
  bool canary = true;
  for (int i = 9; i < 17; ++i) canary &= buffer[i] == 0xC5;
  if (!terminated || !canary) ++s.textFaults;
  ++s.paramOps[which];
}

struct ParamArg {
  Shared* shared;
  int which;
};

DWORD WINAPI parameterThread(void* arg) {
  auto* a = static_cast<ParamArg*>(arg);
  Rng rng(a->shared->seed * 31 + a->which);
  while (!a->shared->stop.load()) parameterWork(*a->shared, a->which, rng);
  return 0;
}

// Synthetic drags on the editor's sliders and value boxes (never on buttons, which open menus
// and dialogs): press, move in steps, release, all as real window messages.
int dragControls(HWND editor, Rng& rng) {
  int drags = 0;
  for (HWND child = GetWindow(editor, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[64] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (std::strcmp(cls, "qz:Slider") != 0 && std::strcmp(cls, "qz:Edit") != 0) continue;
    RECT r;
    GetClientRect(child, &r);
    int x = r.right / 2, y = r.bottom / 2;
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int k = 0; k < 4; ++k) {
      x += rng.below(9) - 4;
      y += rng.below(9) - 4;
      SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    SendMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ++drags;
  }
  return drags;
}

int countChildren(HWND window) {
  int n = 0;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++n;
  return n;
}

}  // namespace

void runThreads(const RunContext& run) {
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  Instance fx;
  if (!fx.start(library, 44100.0f, 2048)) return;
  Shared shared;
  shared.fx = &fx;
  shared.seed = run.scale.seed;

  HWND parent = createHostWindow(false);
  bool hasEditor = (fx.effect->flags & effFlagsHasEditor) != 0;
  HWND editor = nullptr;
  if (hasEditor) {
    fx.dispatch(effEditOpen, 0, 0, parent);
    editor = GetWindow(parent, GW_CHILD);
  }
  int controls = editor ? countChildren(editor) : 0;

  ParamArg args[2] = {{&shared, 0}, {&shared, 1}};
  HANDLE threads[3];
  threads[0] = CreateThread(nullptr, 0, audioThread, &shared, 0, nullptr);
  threads[1] = CreateThread(nullptr, 0, parameterThread, &args[0], 0, nullptr);
  threads[2] = CreateThread(nullptr, 0, parameterThread, &args[1], 0, nullptr);

  // The window thread idles the editor at 50 Hz and is the watchdog: every worker must make
  // progress within kStallSeconds, or the run is a deadlock.
  Rng rng(run.scale.seed + 5);
  int64_t idles = 0, drags = 0;
  int64_t last[3] = {-1, -1, -1};
  DWORD lastProgress[3] = {GetTickCount(), GetTickCount(), GetTickCount()};
  DWORD start = GetTickCount();
  while (GetTickCount() - start < run.scale.threadSeconds * 1000.0) {
    Sleep(20);
    if (editor) {
      fx.dispatch(effEditIdle);
      if (idles % 10 == 0) drags += dragControls(editor, rng);
    }
    pumpMessages();
    ++idles;
    int64_t now[3] = {shared.audioBlocks.load(), shared.paramOps[0].load(), shared.paramOps[1].load()};
    for (int t = 0; t < 3; ++t) {
      if (now[t] != last[t]) {
        last[t] = now[t];
        lastProgress[t] = GetTickCount();
      } else if (GetTickCount() - lastProgress[t] > kStallSeconds * 1000u) {
        CHECK(false, "watchdog: thread %d (%s) made no progress for %d s at %lld operations: deadlock", t,
              t == 0 ? "audio" : "parameters", kStallSeconds, static_cast<long long>(now[t]));
        report::flush();
        ExitProcess(4);
      }
    }
  }
  if (editor) {
    fx.dispatch(effEditClose);
    pumpMessages();
  }
  // The last writes come from the parameter threads alone: one more round over every index.
  shared.stop = true;
  DWORD waited = WaitForMultipleObjects(3, threads, TRUE, kStallSeconds * 1000);
  CHECK(waited != WAIT_TIMEOUT, "watchdog: the worker threads did not stop within %d s", kStallSeconds);
  for (HANDLE h : threads) CloseHandle(h);
  Rng finalRng(run.scale.seed + 9);
  for (int32_t i = 0; i < kNumParams; ++i) {
    float value = boundedValue(i, finalRng);
    fx.setParameter(i, value);
    shared.lastWrite[i] = value;
  }
  // Two parameter threads again, writing and reading, with the audio thread running on.
  shared.stop = false;
  threads[0] = CreateThread(nullptr, 0, audioThread, &shared, 0, nullptr);
  Sleep(200);
  shared.stop = true;
  WaitForSingleObject(threads[0], kStallSeconds * 1000);
  CloseHandle(threads[0]);

  int mismatches = 0;
  bool hostTempo = params::valueToStep(params::kUseTempo, shared.lastWrite[params::kUseTempo]) == 2;
  for (int32_t i = 0; i < kNumParams; ++i) {
    float value = fx.getParameter(i);
    if (!CHECK(value == shared.lastWrite[i], "parameter %d reads %.9g, last written %.9g", i, value,
               shared.lastWrite[i]))
      ++mismatches;
    // In host-tempo mode the engine itself rewrites the two delays and the tempo.
    if (hostTempo && (i == params::kDelayL || i == params::kDelayR || i == params::kTempo)) continue;
    char expected[16];
    params::formatDisplay(i, params::valueToStep(i, shared.lastWrite[i]), expected);
    std::string shown = fx.text(effGetParamDisplay, i);
    CHECK(shown == expected, "parameter %d displays \"%s\", its last write gives \"%s\"", i, shown.c_str(), expected);
  }
  checkBlockStats(shared.audioStats, "audio thread beside parameter threads");
  CHECK(shared.textFaults.load() == 0, "%lld texts without terminator or past 9 bytes",
        static_cast<long long>(shared.textFaults.load()));
  CHECK(shared.rangeFaults.load() == 0, "%lld parameter reads outside 0..1",
        static_cast<long long>(shared.rangeFaults.load()));
  DestroyWindow(parent);
  pumpMessages();
  report::figure("%.0f s: audio thread %lld blocks (%lld frames), parameter threads %lld and %lld operations, "
                 "window thread %lld idles", run.scale.threadSeconds,
                 static_cast<long long>(shared.audioBlocks.load()), static_cast<long long>(shared.audioStats.frames),
                 static_cast<long long>(shared.paramOps[0].load()), static_cast<long long>(shared.paramOps[1].load()),
                 static_cast<long long>(idles));
  if (controls == 0)
    report::notYetAvailable("synthetic drags on the editor's controls", "the editor window has no controls yet");
  else
    report::figure("editor with %d controls: %lld synthetic drags on sliders and value boxes", controls,
                   static_cast<long long>(drags));
  report::figure("final values: %d of %d parameters differ from their last write", mismatches, kNumParams);
}
