// Real-time safety: after the first block, the audio thread makes no allocation, takes no
// lock, touches no file or registry and sends no window message. Counted by hooking every
// import of the DLL, on the audio thread alone, with parameters and the host tempo changing
// between blocks, and once more with an editor open on the window thread.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "block_runner.h"
#include "import_hooks.h"
#include "plugin.h"
#include "process_state.h"
#include "report.h"
#include "sections.h"

namespace {

constexpr ImportKind kForbidden[] = {ImportKind::Allocation, ImportKind::Lock, ImportKind::File,
                                     ImportKind::Registry, ImportKind::Window};

struct AudioRun {
  Instance* fx;
  ImportHooks* hooks;
  int blocks;
  uint32_t seed;
  std::atomic<int64_t> done{0};
  BlockStats stats;
};

// Audio thread: the first block unarmed, then every block, parameter change and tempo change
// counted.
void audioLoop(AudioRun& run) {
  Rng rng(run.seed);
  int64_t position = 0;
  runCheckedBlock(*run.fx, BufferMode::Separate, 512, 0, rng, GuardSide::AfterEnd, run.stats);
  // The checks' own buffers are made outside the counted window, for every size used below.
  const int32_t kSizes[] = {1, 64, 333, 512, 4096, 0};
  for (int32_t size : kSizes) runCheckedBlock(*run.fx, BufferMode::Separate, size, 0, rng, GuardSide::AfterEnd, run.stats);
  run.hooks->arm(GetCurrentThreadId());
  for (int b = 0; b < run.blocks; ++b) {
    int32_t size = kSizes[rng.below(6)];
    if (b % 7 == 0) {
      // Feedback and cross-feed at most one half each: the loop gain stays below 1, so the
      // output stays finite (above that the design lets the echoes grow without bound).
      const int32_t index = rng.below(21);
      const bool loop = index == 2 || index == 3 || index == 7 || index == 8;
      run.fx->setParameter(index, loop ? rng.unit() * 0.5f : rng.unit());
    }
    if (b % 11 == 0) run.fx->getParameter(rng.below(21));
    if (b % 13 == 0) run.fx->host.tempo = 60.0 + rng.below(2000) * 0.1;
    if (b % 17 == 0) run.fx->host.timeAnswer = rng.below(4) == 0 ? 0 : 1;
    runCheckedBlock(*run.fx, b % 2 ? BufferMode::Adding : BufferMode::Separate, size, position, rng,
                    GuardSide::AfterEnd, run.stats);
    position += size;
    ++run.done;
  }
  run.hooks->disarm();
}

DWORD WINAPI audioThread(void* arg) {
  audioLoop(*static_cast<AudioRun*>(arg));
  return 0;
}

bool reportCounts(const ImportHooks& hooks, const char* phase) {
  bool clean = true;
  for (ImportKind kind : kForbidden) {
    int64_t n = hooks.countOfKind(kind);
    clean &= CHECK(n == 0, "%s: %lld %s calls on the audio thread: %s", phase, static_cast<long long>(n),
                   importKindName(kind), hooks.describe(kind).c_str());
  }
  report::note("%s: other imports called on the audio thread: %s", phase, hooks.describe(ImportKind::Other).c_str());
  return clean;
}

}  // namespace

void runRealtime(const RunContext& run) {
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  ImportHooks hooks;
  int hooked = hooks.install(library.module());
  if (!CHECK(hooked > 0, "no imports of the DLL could be hooked")) return;
  int perKind[6] = {};
  for (const HookedImport& h : hooks.imports()) ++perKind[static_cast<int>(h.kind)];
  report::figure("%d imports hooked: %d allocation, %d lock/wait, %d file, %d registry, %d window/GDI, %d other",
                 hooked, perKind[0], perKind[1], perKind[2], perKind[3], perKind[4], perKind[5]);

  int blocks = run.scale.soak ? 200000 : 20000;
  const float kPhaseRates[] = {44100.0f, 192000.0f};
  for (float rate : kPhaseRates) {
    report::setStep("audio on the main thread at %.0f Hz", rate);
    Instance fx;
    if (!fx.start(library, rate, 4096)) return;
    hooks.resetCounts();
    AudioRun audio;
    audio.fx = &fx;
    audio.hooks = &hooks;
    audio.blocks = blocks;
    audio.seed = run.scale.seed;
    audioLoop(audio);
    checkBlockStats(audio.stats, "real-time run");
    char phase[64];
    std::snprintf(phase, sizeof phase, "%.0f Hz, %d blocks", rate, blocks);
    reportCounts(hooks, phase);
    report::figure("%s on the audio thread after the first block, parameter and tempo changes between them",
                   phase);
  }

  // The editor open on this thread while a second thread processes.
  report::setStep("audio thread with the editor open");
  Instance fx;
  if (!fx.start(library, 48000.0f, 4096)) return;
  HWND parent = createHostWindow(false);
  bool editor = (fx.effect->flags & effFlagsHasEditor) != 0;
  if (editor) fx.dispatch(effEditOpen, 0, 0, parent);
  hooks.resetCounts();
  AudioRun audio;
  audio.fx = &fx;
  audio.hooks = &hooks;
  audio.blocks = blocks / 2;
  audio.seed = run.scale.seed + 1;
  HANDLE thread = CreateThread(nullptr, 0, audioThread, &audio, 0, nullptr);
  int idles = 0;
  while (WaitForSingleObject(thread, 20) == WAIT_TIMEOUT) {
    if (editor) fx.dispatch(effEditIdle);
    pumpMessages();
    ++idles;
  }
  CloseHandle(thread);
  if (editor) fx.dispatch(effEditClose);
  DestroyWindow(parent);
  pumpMessages();
  checkBlockStats(audio.stats, "real-time run with the editor open");
  reportCounts(hooks, "audio thread beside an open editor");
  report::figure("%d blocks on a second thread while the window thread idled the editor %d times",
                 audio.blocks, idles);
  hooks.remove();
}
