// VST 3 threads: an audio thread (blocks of random lengths, in place or not, with queues of
// changes and the transport's tempo), two threads of the host's own setting and reading
// parameters, texts and plain values, and the window thread saving and loading the state with
// the view open and idling, for a bounded time under a watchdog; afterwards every parameter
// reads what a thread last wrote to it.
#include <windows.h>

#include <atomic>
#include <cmath>
#include <string>

#include "process_state.h"
#include "fp_state.h"
#include "plugin.h"
#include "report.h"
#include "sections.h"
#include "vst3_target.h"

namespace {

constexpr v3_param_id kNumIds = 22;
constexpr int kStallSeconds = 10;

struct Shared {
  Vst3Target* fx = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> audioBlocks{0};
  std::atomic<int64_t> paramOps[2] = {{0}, {0}};
  std::atomic<int64_t> faults{0};
  double lastWrite[kNumIds] = {};  // each id is written by one thread only
  bool written[kNumIds] = {};
  uint32_t seed = 1;
  BlockStats audioStats;
};

DWORD WINAPI audioThread(void* arg) {
  auto& s = *static_cast<Shared*>(arg);
  Rng rng(s.seed);
  int64_t position = 0;
  while (!s.stop.load()) {
    const int32_t frames = rng.below(5) == 0 ? 0 : 1 + rng.below(2048);
    // Feedback stays at half or below so that the loop decays; queues touch the mixes alone, so
    // that the parameter threads' last writes stand.
    const v3_param_id id = rng.below(2) ? 4 : 9;
    s.fx->changes.add(id, frames ? rng.below(frames) : 0, rng.unit());
    runCheckedBlock(*s.fx, rng.below(2) ? BufferMode::InPlace : BufferMode::Separate, frames, position, rng,
                    GuardSide::AfterEnd, s.audioStats);
    position += frames;
    ++s.audioBlocks;
  }
  return 0;
}

double boundedValue(v3_param_id id, Rng& rng) {
  const bool loop = id == 2 || id == 3 || id == 7 || id == 8;
  return loop ? rng.unit() * 0.5 : rng.unit();
}

void parameterWork(Shared& s, int which, Rng& rng) {
  v3_edit_controller** c = s.fx->plugin.controller;
  v3_edit_controller* calls = v3_cpp_obj(c);
  // Thread `which` writes the ids of its parity (not the mixes, which the audio queues own).
  v3_param_id id = static_cast<v3_param_id>(which + 2 * rng.below((kNumIds - which + 1) / 2));
  if (id != 4 && id != 9) {
    const double value = boundedValue(id, rng);
    calls->set_parameter_normalised(c, id, value);
    s.lastWrite[id] = value;
    s.written[id] = true;
  }
  const v3_param_id probe = static_cast<v3_param_id>(rng.below(kNumIds));
  const double back = calls->get_parameter_normalised(c, probe);
  v3_str_128 text = {};
  calls->get_parameter_string_for_value(c, probe, back, text);
  double parsed = 0.0;
  calls->get_parameter_value_for_string(c, probe, text, &parsed);
  const double plain = calls->normalised_parameter_to_plain(c, probe, back);
  if (!(back >= 0.0 && back <= 1.0) || !std::isfinite(plain) || text[0] == 0) ++s.faults;
  ++s.paramOps[which];
}

struct ParamArg {
  Shared* shared;
  int which;
};

DWORD WINAPI parameterThread(void* arg) {
  auto* a = static_cast<ParamArg*>(arg);
  Rng rng(a->shared->seed * 31 + a->which);
  FpState before = readFpState();
  while (!a->shared->stop.load()) parameterWork(*a->shared, a->which, rng);
  if (readFpState() != before) ++a->shared->faults;
  return 0;
}

}  // namespace

void runVst3Threads(const RunContext& run) {
  vst3host::Module module;
  if (!loadVst3Module(module, run.dllPath)) return;
  Vst3Target fx;
  if (!fx.start(module, 48000.0, 2048)) return;
  fx.setNormalized(17, 0.0);  // the delays as set, not from a tempo
  Shared s;
  s.fx = &fx;
  s.seed = run.scale.seed;
  HWND host = createHostWindow(false);
  v3_plugin_view** view = v3_cpp_obj(fx.plugin.controller)->create_view(fx.plugin.controller, "editor");
  if (view) v3_cpp_obj(view)->attached(view, host, "HWND");
  ParamArg args[2] = {{&s, 0}, {&s, 1}};
  HANDLE threads[3] = {CreateThread(nullptr, 0, audioThread, &s, 0, nullptr),
                       CreateThread(nullptr, 0, parameterThread, &args[0], 0, nullptr),
                       CreateThread(nullptr, 0, parameterThread, &args[1], 0, nullptr)};
  // The window thread: the view idling on its timer, and a host saving the project now and then
  // and loading one back (with what a parameter thread may change under it meanwhile).
  // Loads stop at four fifths of the time, so that every parameter's last write comes after them.
  int64_t saves = 0, loads = 0, stalls = 0;
  int64_t lastBlocks = -1;
  DWORD lastProgress = GetTickCount();
  const DWORD start = GetTickCount();
  const DWORD milliseconds = static_cast<DWORD>(run.scale.threadSeconds * 1000.0);
  while (GetTickCount() - start < milliseconds) {
    pumpMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    vst3host::MemoryStream component, controller;
    if (fx.plugin.saveState(component, controller)) ++saves;
    const bool loading = GetTickCount() - start < milliseconds * 4 / 5;
    if (loading && saves % 10 == 0 && fx.plugin.loadState(component, controller)) ++loads;
    const int64_t blocks = s.audioBlocks.load();
    if (blocks != lastBlocks) {
      lastBlocks = blocks;
      lastProgress = GetTickCount();
    } else if (GetTickCount() - lastProgress > kStallSeconds * 1000) {
      ++stalls;
      break;
    }
  }
  s.stop = true;
  WaitForMultipleObjects(3, threads, TRUE, kStallSeconds * 1000);
  for (HANDLE t : threads) CloseHandle(t);
  if (view) {
    v3_cpp_obj(view)->removed(view);
    v3_cpp_obj_unref(view);
  }
  DestroyWindow(host);
  pumpMessages();
  checkBlockStats(s.audioStats, "audio beside the parameter threads");
  CHECK(stalls == 0, "the audio thread made no progress for %d s", kStallSeconds);
  CHECK(s.faults.load() == 0, "%lld out-of-range readings, empty texts or FP changes on the parameter threads",
        static_cast<long long>(s.faults.load()));
  int wrong = 0;
  for (v3_param_id id = 0; id < kNumIds; ++id) {
    if (!s.written[id]) continue;
    const double w = s.lastWrite[id];
    const double expected = id == 21 ? (w >= 0.5 ? 1.0 : 0.0) : static_cast<double>(static_cast<float>(w));
    if (fx.normalized(id) != expected) ++wrong;
  }
  CHECK(wrong == 0, "%d parameters do not read what was written last", wrong);
  report::figure("%.0f s: %lld audio blocks, %lld and %lld parameter operations, %lld state saves, %lld loads, "
                 "the view %s", run.scale.threadSeconds, static_cast<long long>(s.audioBlocks.load()),
                 static_cast<long long>(s.paramOps[0].load()), static_cast<long long>(s.paramOps[1].load()),
                 static_cast<long long>(saves), static_cast<long long>(loads), view ? "open" : "missing");
}
