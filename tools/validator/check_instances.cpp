// Multi-instance: 16 instances in one process, on two audio threads, at different rates and
// settings, with four editors open; each instance's output must equal, to the bit, what a
// fresh instance with the same settings gives alone, and its parameters must be its own.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include "block_runner.h"
#include "editor_sandbox.h"
#include "vst2/delay_effect.h"
#include "editor/editor_ids.h"
#include "plugin.h"
#include "process_state.h"
#include "report.h"
#include "sections.h"

namespace {

constexpr int kInstances = 16;
constexpr int kEditors = 4;
constexpr int32_t kNumParams = 21;

struct Setup {
  float rate;
  float values[kNumParams];
  double tempo;
};

Setup makeSetup(int k, uint32_t seed) {
  Setup s;
  s.rate = kRates[k % kNumRates];
  Rng rng(seed + 101 * k);
  for (int32_t i = 0; i < kNumParams; ++i) s.values[i] = rng.unit();
  // Loop gain below 1, so that the comparison is between finite signals.
  for (int32_t i : {2, 3, 7, 8}) s.values[i] *= 0.5f;
  // Tempo off or manual: in host-tempo mode the engine rewrites the delay steps as it runs,
  // which the setups check below would see as changes.
  s.values[params::kUseTempo] *= 0.5f;
  s.tempo = 60.0 + 7.5 * k;
  return s;
}

void applySetup(Instance& fx, const Setup& s) {
  fx.host.tempo = s.tempo;
  for (int32_t i = 0; i < kNumParams; ++i) fx.setParameter(i, s.values[i]);
}

// FNV-1a over the bits of every output sample.
struct OutputHash {
  uint64_t value = 1469598103934665603ull;
  void add(const float* samples, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      value ^= bitsOf(samples[i]);
      value *= 1099511628211ull;
    }
  }
};

// The same block sequence for an instance wherever it runs.
void runSequence(Instance& fx, int k, int blocks, uint32_t seed, OutputHash& hash, BlockStats& stats) {
  Rng sizes(seed + 7 * k);
  Rng signal(seed + 13 * k);
  std::vector<float> l(4096), r(4096);
  int64_t position = 0;
  for (int b = 0; b < blocks; ++b) {
    int32_t frames = sizes.below(6) == 0 ? 0 : 1 + sizes.below(4096);
    runCheckedBlock(fx, BufferMode::Separate, frames, position, signal, GuardSide::AfterEnd, stats, l.data(), r.data());
    hash.add(l.data(), frames);
    hash.add(r.data(), frames);
    position += frames;
  }
}

struct AudioWork {
  Instance* fx[kInstances / 2];
  int first;
  int blocks;
  uint32_t seed;
  OutputHash hash[kInstances / 2];
  BlockStats stats;
};

// Round robin over its eight instances, a block at a time, as a host's audio thread does.
DWORD WINAPI audioThread(void* arg) {
  auto& w = *static_cast<AudioWork*>(arg);
  const int n = kInstances / 2;
  Rng sizes[n] = {Rng(1), Rng(1), Rng(1), Rng(1), Rng(1), Rng(1), Rng(1), Rng(1)};
  Rng signal[n] = {Rng(1), Rng(1), Rng(1), Rng(1), Rng(1), Rng(1), Rng(1), Rng(1)};
  int64_t position[n] = {};
  for (int j = 0; j < n; ++j) {
    sizes[j] = Rng(w.seed + 7 * (w.first + j));
    signal[j] = Rng(w.seed + 13 * (w.first + j));
  }
  std::vector<float> l(4096), r(4096);
  for (int b = 0; b < w.blocks; ++b) {
    for (int j = 0; j < n; ++j) {
      int32_t frames = sizes[j].below(6) == 0 ? 0 : 1 + sizes[j].below(4096);
      runCheckedBlock(*w.fx[j], BufferMode::Separate, frames, position[j], signal[j], GuardSide::AfterEnd, w.stats,
                      l.data(), r.data());
      w.hash[j].add(l.data(), frames);
      w.hash[j].add(r.data(), frames);
      position[j] += frames;
    }
  }
  return 0;
}

// --- Setups and undo, instance by instance ------------------------------------------------------

// What the editor keeps in the effect: the steps, the other setup, the undo steps, the setup.
struct EditorState {
  int32_t steps[kNumParams];
  int32_t other[kNumParams];
  int32_t undo[kNumParams];
  int32_t active;
};

const DelayEffect& delayEffectOf(const Instance& fx) {
  return *static_cast<const DelayEffect*>(static_cast<const AudioEffect*>(fx.effect->object));
}

EditorState readState(const Instance& fx) {
  const DelayEffect& d = delayEffectOf(fx);
  EditorState s;
  for (int32_t i = 0; i < kNumParams; ++i) {
    s.steps[i] = d.paramSteps[i].load();
    s.other[i] = d.editorState.otherSetupSteps[i];
    s.undo[i] = d.editorState.undoSteps[i];
  }
  s.active = d.editorState.activeSetup;
  return s;
}

// The first field in which two states differ, or null when they are equal.
const char* firstDifference(const EditorState& a, const EditorState& b, int32_t& index) {
  index = -1;
  if (a.active != b.active) return "active setup";
  for (index = 0; index < kNumParams; ++index) {
    if (a.steps[index] != b.steps[index]) return "step";
    if (a.other[index] != b.other[index]) return "other setup's step";
    if (a.undo[index] != b.undo[index]) return "undo step";
  }
  index = -1;
  return nullptr;
}

// The documented effect of each button on the state: the model the instances are held to.
enum class Click { Setup, Mute, Undo };
const char* const kClickNames[] = {"Setup", "Mute", "Undo"};

void applyToModel(EditorState& s, Click click) {
  switch (click) {
    case Click::Setup:
      s.active = 1 - s.active;
      for (int32_t i = 0; i < kNumParams; ++i) std::swap(s.steps[i], s.other[i]);
      break;
    case Click::Mute:  // a forced undo snapshot, then the switch
      for (int32_t i = 0; i < kNumParams; ++i) s.undo[i] = s.steps[i];
      s.steps[params::kMuteInpt] = s.steps[params::kMuteInpt] ? 0 : 1;
      break;
    case Click::Undo:
      for (int32_t i = 0; i < kNumParams; ++i) std::swap(s.steps[i], s.undo[i]);
      break;
  }
}

int buttonOf(Click click) {
  switch (click) {
    case Click::Setup: return editor_ids::kSetupButton;
    case Click::Mute: return editor_ids::kMuteButton;
    case Click::Undo: return editor_ids::kUndoButton;
  }
  return 0;
}

void clickButton(HWND button) {
  SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

struct FreeAudio {
  Instance** fx;
  int count;
  std::atomic<bool>* stop;
  BlockStats stats;
};

DWORD WINAPI freeAudioThread(void* arg) {
  auto& a = *static_cast<FreeAudio*>(arg);
  Rng rng(77);
  int64_t position = 0;
  while (!a.stop->load()) {
    for (int j = 0; j < a.count; ++j) runCheckedBlock(*a.fx[j], BufferMode::Separate, 256, position, rng,
                                                      GuardSide::AfterEnd, a.stats);
    position += 256;
  }
  return 0;
}

// Through the open editors' real buttons: each editor switches to Setup B, makes an undoable
// change there (Mute), undoes it (in the reverse order of the editors) and switches back, while
// two audio threads run all sixteen. After every click every instance's state must equal its
// model: the clicked one changed as the button says, the fifteen others not at all.
void checkSetupsAndUndo(Instance (&fx)[kInstances], HWND (&parents)[kEditors], int editors) {
  report::setStep("setups and undo through %d editors", editors);
  EditorState model[kInstances];
  for (int k = 0; k < kInstances; ++k) model[k] = readState(fx[k]);
  std::atomic<bool> stop{false};
  Instance* halves[2][kInstances / 2];
  for (int k = 0; k < kInstances; ++k) halves[k / 8][k % 8] = &fx[k];
  FreeAudio audio[2] = {{halves[0], kInstances / 2, &stop, {}}, {halves[1], kInstances / 2, &stop, {}}};
  HANDLE threads[2] = {CreateThread(nullptr, 0, freeAudioThread, &audio[0], 0, nullptr),
                       CreateThread(nullptr, 0, freeAudioThread, &audio[1], 0, nullptr)};
  struct Round {
    Click click;
    bool reverse;
  } const rounds[] = {{Click::Setup, false}, {Click::Mute, false}, {Click::Undo, true}, {Click::Setup, false}};
  int clicks = 0, differences = 0, captionFaults = 0;
  for (const Round& round : rounds) {
    for (int n = 0; n < editors; ++n) {
      int e = round.reverse ? editors - 1 - n : n;
      HWND editor = GetWindow(parents[e], GW_CHILD);
      clickButton(GetDlgItem(editor, buttonOf(round.click)));
      fx[e].dispatch(effEditIdle);
      pumpMessages();
      ++clicks;
      applyToModel(model[e], round.click);
      for (int k = 0; k < kInstances; ++k) {
        EditorState now = readState(fx[k]);
        int32_t index = 0;
        const char* field = firstDifference(now, model[k], index);
        if (!CHECK(field == nullptr, "%s clicked in editor %d: instance %d's %s %d is not what %s",
                   kClickNames[static_cast<int>(round.click)], e, k, field ? field : "", index,
                   k == e ? "the button does" : "it was (state shared between instances)")) {
          ++differences;
          model[k] = now;  // one report per fault, not one per later click
        }
      }
      char caption[32] = "";
      GetWindowTextA(GetDlgItem(editor, editor_ids::kSetupButton), caption, sizeof caption);
      const char* expected = model[e].active == 1 ? "Setup B" : "Setup A";
      if (!CHECK(lstrcmpA(caption, expected) == 0, "editor %d's setup button reads \"%s\", its instance is in %s",
                 e, caption, expected))
        ++captionFaults;
    }
  }
  stop = true;
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (HANDLE h : threads) CloseHandle(h);
  for (FreeAudio& a : audio) checkBlockStats(a.stats, "16 instances while the editors' buttons are clicked");
  report::figure("setups and undo: %d clicks (Setup, Mute, Undo, Setup) in %d editors, %d x 16 states compared "
                 "with the model, %d differ, %d setup captions wrong; %lld audio blocks meanwhile", clicks, editors,
                 clicks, differences, captionFaults, static_cast<long long>(audio[0].stats.blocks + audio[1].stats.blocks));
}

}  // namespace

void runInstances(const RunContext& run) {
  preferUnmanagedWindowsUnderWine();
  // The editors' stores read the sandbox's store file, never one beside the DLL.
  StoreSandbox sandbox;
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  // About instanceSeconds of audio per instance at 44.1 kHz (blocks average 1700 frames).
  int blocks = static_cast<int>(run.scale.instanceSeconds * 44100 / 1700);
  Instance fx[kInstances];
  Setup setups[kInstances];
  for (int k = 0; k < kInstances; ++k) {
    setups[k] = makeSetup(k, run.scale.seed);
    report::setStep("starting instance %d at %.0f Hz", k, setups[k].rate);
    if (!fx[k].start(library, setups[k].rate, 4096)) return;
    applySetup(fx[k], setups[k]);
  }
  HWND parents[kEditors] = {};
  int editors = 0;
  for (int e = 0; e < kEditors; ++e) {
    if (!(fx[e].effect->flags & effFlagsHasEditor)) break;
    parents[e] = createHostWindow(e % 2 == 1);
    fx[e].dispatch(effEditOpen, 0, 0, parents[e]);
    ++editors;
  }

  AudioWork work[2];
  HANDLE threads[2];
  for (int t = 0; t < 2; ++t) {
    work[t].first = t * (kInstances / 2);
    work[t].blocks = blocks;
    work[t].seed = run.scale.seed;
    for (int j = 0; j < kInstances / 2; ++j) work[t].fx[j] = &fx[work[t].first + j];
    threads[t] = CreateThread(nullptr, 0, audioThread, &work[t], 0, nullptr);
  }
  int64_t idles = 0;
  report::setStep("16 instances on two audio threads");
  while (WaitForMultipleObjects(2, threads, TRUE, 20) == WAIT_TIMEOUT) {
    for (int e = 0; e < editors; ++e) fx[e].dispatch(effEditIdle);
    pumpMessages();
    ++idles;
  }
  for (HANDLE h : threads) CloseHandle(h);

  int paramMismatches = 0;
  for (int k = 0; k < kInstances; ++k)
    for (int32_t i = 0; i < kNumParams; ++i)
      if (!CHECK(fx[k].getParameter(i) == setups[k].values[i],
                 "instance %d parameter %d reads %g, was set to %g", k, i, fx[k].getParameter(i), setups[k].values[i]))
        ++paramMismatches;
  if (editors > 0) checkSetupsAndUndo(fx, parents, editors);
  for (int e = 0; e < editors; ++e) {
    fx[e].dispatch(effEditClose);
    DestroyWindow(parents[e]);
  }
  pumpMessages();
  for (int t = 0; t < 2; ++t) checkBlockStats(work[t].stats, "16 instances on two threads");

  // Each instance again, alone and fresh: its output must be the same to the bit.
  int outputMismatches = 0;
  int64_t frames = work[0].stats.frames + work[1].stats.frames;
  for (int k = 0; k < kInstances; ++k) {
    report::setStep("reference run of instance %d", k);
    Instance alone;
    if (!alone.start(library, setups[k].rate, 4096)) return;
    applySetup(alone, setups[k]);
    OutputHash hash;
    BlockStats stats;
    runSequence(alone, k, blocks, run.scale.seed, hash, stats);
    uint64_t shared = work[k / 8].hash[k % 8].value;
    if (!CHECK(hash.value == shared, "instance %d (%.0f Hz) gave other output beside 15 others than alone: "
               "state is shared between instances", k, setups[k].rate))
      ++outputMismatches;
  }
  report::figure("%d instances at %d rates on 2 audio threads, %d editors open (%lld idles): %d blocks each, "
                 "%lld frames; %d outputs and %d parameters differ from the instance alone", kInstances,
                 kNumRates, editors, static_cast<long long>(idles), blocks, static_cast<long long>(frames),
                 outputMismatches, paramMismatches);
}
