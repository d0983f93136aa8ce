// Every opcode 0..80 and unknown ones, with index and value at -1, 0, n, n+1 and INT_MAX;
// text results into buffers of exactly the VST sizes followed by canaries; then the host's
// transport answered in every awkward way while the effect follows the host tempo.
#include <windows.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "block_runner.h"
#include "plugin.h"
#include "process_state.h"
#include "report.h"
#include "sections.h"

namespace {

constexpr int32_t kNumParams = 21;
constexpr unsigned char kCanary = 0xC5;
constexpr unsigned char kFill = 0x5A;
constexpr int kCanaryBytes = 32;

// Opcodes whose pointer is a text buffer the plug-in fills, and the size hosts give.
struct TextOpcode {
  int32_t opcode;
  int size;
  bool indexedByParameter;  // untouched for an index outside the parameters
};
const TextOpcode kTextOpcodes[] = {
    {5, 24, false},  {6, 9, true},    {7, 9, true},    {8, 9, true},   {29, 24, false},
    {45, 32, false}, {47, 64, false}, {48, 64, false}, {70, 64, false},
};

// The names hosts list the plug-in by (effGetEffectName, effGetVendorString,
// effGetProductString), whatever index and value come with the request; null for the others.
const char* identityText(int32_t opcode) {
  switch (opcode) {
    case 45: return "qz:Delay";
    case 47: return "Orvane";
    case 48: return "qz:Delay";
    default: return nullptr;
  }
}

const TextOpcode* findTextOpcode(int32_t opcode) {
  for (const TextOpcode& t : kTextOpcodes)
    if (t.opcode == opcode) return &t;
  return nullptr;
}

// Opcodes that legitimately write through ptr into something other than a text.
bool writesThroughPtr(int32_t opcode) {
  return opcode == effEditGetRect || opcode == effGetChunk || opcode == 33 || opcode == 34 ||
         opcode == 56 || opcode == 69;
}

const int32_t kProbeValues[] = {-1, 0, kNumParams, kNumParams + 1, INT_MAX};

struct SweepTally {
  int64_t calls = 0;
  int64_t textCalls = 0;
  int64_t canaryChecks = 0;
};

bool untouched(const unsigned char* bytes, int from, int to, unsigned char value) {
  for (int i = from; i < to; ++i)
    if (bytes[i] != value) return false;
  return true;
}

void probeText(Instance& fx, const TextOpcode& t, int32_t index, intptr_t value, SweepTally& tally) {
  std::vector<unsigned char> buffer(t.size + kCanaryBytes, kFill);
  std::memset(buffer.data() + t.size, kCanary, kCanaryBytes);
  fx.dispatch(t.opcode, index, value, buffer.data());
  ++tally.calls;
  ++tally.textCalls;
  ++tally.canaryChecks;
  CHECK(untouched(buffer.data(), t.size, t.size + kCanaryBytes, kCanary),
        "opcode %d index %d value %d wrote past its %d-byte buffer", t.opcode, index,
        static_cast<int>(value), t.size);
  bool outOfRange = t.indexedByParameter && (index < 0 || index >= kNumParams);
  if (outOfRange) {
    CHECK(untouched(buffer.data(), 0, t.size, kFill), "opcode %d wrote into the buffer for index %d",
          t.opcode, index);
    return;
  }
  if (!untouched(buffer.data(), 0, t.size, kFill))
    CHECK(std::memchr(buffer.data(), 0, t.size) != nullptr,
          "opcode %d index %d left its text without a terminator in %d bytes", t.opcode, index, t.size);
  if (const char* expected = identityText(t.opcode))
    CHECK(std::memchr(buffer.data(), 0, t.size) != nullptr &&
              std::strcmp(reinterpret_cast<const char*>(buffer.data()), expected) == 0,
          "opcode %d index %d value %d answered another name than \"%s\"", t.opcode, index,
          static_cast<int>(value), expected);
}

// A pointer argument that fits what the opcode expects, so the sweep tests the plug-in and
// not our own misuse of the interface.
struct PtrArgs {
  ERect* rect = nullptr;
  void* chunk = nullptr;
  unsigned char scratch[4096];
  struct {
    int32_t numEvents;
    intptr_t reserved;
    void* events[2];
  } events = {0, 0, {nullptr, nullptr}};
  char text[32] = "0.5";
};

void* ptrFor(int32_t opcode, PtrArgs& args) {
  switch (opcode) {
    case effEditGetRect: return &args.rect;
    case effGetChunk: return &args.chunk;
    case effProcessEvents: return &args.events;
    case effString2Parameter:
    case effSetProgramName:
    case effCanDo: return args.text;
    default: return args.scratch;
  }
}

// A 64-bit host may pass values beyond 32 bits: whatever the opcode, none may crash, and the
// effect must work on afterwards (checked after the sweep). Sizes and pointers keep their own.
void sweepWideValues(Instance& fx, int32_t opcode, PtrArgs& args, SweepTally& tally) {
#if defined(_WIN64)
  if (opcode == effSetChunk || opcode == 42) return;
  const intptr_t wide[] = {intptr_t(1) << 32, (intptr_t(1) << 32) + 1, -(intptr_t(1) << 40), INTPTR_MAX, INTPTR_MIN};
  for (intptr_t value : wide) {
    for (int withPtr = 0; withPtr < 2; ++withPtr) {
      if (opcode == effSetProgramName && !withPtr) continue;
      std::memset(args.scratch, kFill, sizeof args.scratch);
      fx.dispatch(opcode, 0, value, withPtr ? ptrFor(opcode, args) : nullptr,
                  opcode == effSetSampleRate ? 44100.0f : 0.0f);
      ++tally.calls;
    }
  }
#else
  (void)fx, (void)opcode, (void)args, (void)tally;
#endif
}

void sweepOpcode(Instance& fx, int32_t opcode, HWND parent, SweepTally& tally) {
  report::setStep("opcode %d", opcode);
  if (const TextOpcode* t = findTextOpcode(opcode)) {
    for (int32_t index : kProbeValues)
      for (int32_t value : kProbeValues) probeText(fx, *t, index, value, tally);
    probeText(fx, *t, INT_MIN, 0, tally);
    return;
  }
  if (opcode == effEditOpen) {
    for (int32_t probe : kProbeValues) {
      fx.dispatch(effEditOpen, probe, probe, parent);
      fx.dispatch(effEditIdle);
      fx.dispatch(effEditClose, probe, probe);
      tally.calls += 3;
      pumpMessages();
    }
    return;
  }
  PtrArgs args;
  for (int32_t index : kProbeValues) {
    for (int32_t value : kProbeValues) {
      for (int withPtr = 0; withPtr < 2; ++withPtr) {
        std::memset(args.scratch, kFill, sizeof args.scratch);
        // effSetChunk's value is the size of what ptr holds; effSetSpeakerArrangement's a pointer.
        intptr_t v = value;
        if (opcode == effSetChunk) v = value < 0 ? 0 : (value > 4096 ? 4096 : value);
        if (opcode == 42) v = 0;
        void* ptr = withPtr ? ptrFor(opcode, args) : nullptr;
        if (opcode == effSetProgramName && !withPtr) continue;
        intptr_t answer = fx.dispatch(opcode, index, v, ptr, opcode == effSetSampleRate ? 44100.0f : 0.0f);
        ++tally.calls;
        if (withPtr && !writesThroughPtr(opcode) && ptr == args.scratch) {
          ++tally.canaryChecks;
          CHECK(untouched(args.scratch, 0, sizeof args.scratch, kFill),
                "opcode %d index %d value %d wrote into a buffer it has no business with", opcode, index, value);
        }
        if (opcode == effCanBeAutomated && (index < 0 || index >= kNumParams))
          CHECK(answer == 0, "effCanBeAutomated(%d) answered %d", index, static_cast<int>(answer));
        if (opcode == effEditGetRect && answer && withPtr && args.rect) {
          ERect r = *args.rect;
          CHECK(r.top == 0 && r.left == 0 && r.bottom == 381 && r.right == 506,
                "effEditGetRect gave %d,%d,%d,%d", r.top, r.left, r.bottom, r.right);
        }
      }
    }
  }
  sweepWideValues(fx, opcode, args, tally);
}

// After the sweep the effect must still do its work.
void checkStillWorks(Instance& fx, Rng& rng, const char* after) {
  report::setStep("processing after %s", after);
  fx.setRate(44100.0f);
  fx.dispatch(effSetBlockSize, 0, 512);
  fx.mains(false);
  fx.mains(true);
  BlockStats stats;
  for (int b = 0; b < 16; ++b)
    runCheckedBlock(fx, BufferMode::Separate, 512, b * 512, rng, GuardSide::AfterEnd, stats);
  checkBlockStats(stats, after);
  for (int32_t i = 0; i < kNumParams; ++i) {
    float v = fx.getParameter(i);
    CHECK(v >= 0.0f && v <= 1.0f, "parameter %d reads %g after %s", i, v, after);
  }
}

struct TimeCase {
  const char* name;
  TimeAnswer answer;
  double tempo;
  int32_t flags;
};
const TimeCase kTimeCases[] = {
    {"no time info", TimeAnswer::None, 120.0, 0},
    {"tempo 0", TimeAnswer::Tempo, 0.0, kVstTempoValid},
    {"tempo 1", TimeAnswer::Tempo, 1.0, kVstTempoValid},
    {"tempo 999.9", TimeAnswer::Tempo, 999.9, kVstTempoValid},
    {"tempo 37500", TimeAnswer::Tempo, 37500.0, kVstTempoValid},
    {"tempo 1e9", TimeAnswer::Tempo, 1e9, kVstTempoValid},
    {"tempo 1e300", TimeAnswer::Tempo, 1e300, kVstTempoValid},
    {"tempo -120", TimeAnswer::Tempo, -120.0, kVstTempoValid},
    {"tempo NaN", TimeAnswer::Tempo, std::nan(""), kVstTempoValid},
    {"tempo +Inf", TimeAnswer::Tempo, HUGE_VAL, kVstTempoValid},
    {"tempo 120, flags 0", TimeAnswer::Tempo, 120.0, 0},
    {"tempo 140, all flags", TimeAnswer::Tempo, 140.0, -1},
};

void runTimeCases(const PluginLibrary& library, Rng& rng) {
  int64_t blocks = 0, getTimeCalls = 0;
  for (const TimeCase& c : kTimeCases) {
    report::setStep("host time: %s", c.name);
    Instance fx;
    fx.host.timeAnswer = static_cast<int>(c.answer);
    fx.host.tempo = c.tempo;
    fx.host.timeFlags = c.flags;
    if (!fx.start(library, 44100.0f, 512)) return;
    fx.setParameter(17, 1.0f);  // UseTempo: host tempo
    BlockStats stats;
    for (int b = 0; b < 20; ++b)
      runCheckedBlock(fx, BufferMode::Separate, b == 3 ? 0 : 512, b * 512, rng, GuardSide::AfterEnd, stats);
    checkBlockStats(stats, c.name);
    blocks += stats.blocks;
    getTimeCalls += fx.host.count(audioMasterGetTime);
    report::note("%-20s -> DelayL %s ms, DelayR %s ms, Tempo %s bpm, %lld time requests", c.name,
                 fx.text(effGetParamDisplay, 0).c_str(), fx.text(effGetParamDisplay, 5).c_str(),
                 fx.text(effGetParamDisplay, 18).c_str(),
                 static_cast<long long>(fx.host.count(audioMasterGetTime)));
  }
  report::figure("%d host time answers, %lld blocks, %lld audioMasterGetTime calls",
                 static_cast<int>(sizeof kTimeCases / sizeof kTimeCases[0]), static_cast<long long>(blocks),
                 static_cast<long long>(getTimeCalls));
}

// Editor requests without an open window, then opening must still work.
void checkEditorRequestsWhileClosed(const PluginLibrary& library) {
  report::setStep("editor requests while closed");
  Instance fx;
  if (!fx.start(library, 44100.0f, 512)) return;
  if (!(fx.effect->flags & effFlagsHasEditor)) return;
  for (int i = 0; i < 3; ++i) {
    fx.dispatch(effEditClose);
    fx.dispatch(effEditIdle);
  }
  HWND parent = createHostWindow(false);
  fx.dispatch(effEditOpen, 0, 0, parent);
  pumpMessages();
  HWND child = GetWindow(parent, GW_CHILD);
  CHECK(child != nullptr, "after effEditClose without an open editor, effEditOpen creates no window");
  fx.dispatch(effEditClose);
  pumpMessages();
  CHECK(GetWindow(parent, GW_CHILD) == nullptr, "effEditClose left the editor window");
  DestroyWindow(parent);
  pumpMessages();
}

}  // namespace

void runDispatcher(const RunContext& run) {
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  Rng rng(run.scale.seed);
  SweepTally tally;
  HWND parent = createHostWindow(false);

  std::vector<int32_t> opcodes;
  for (int32_t op = 0; op <= 80; ++op)
    if (op != effClose) opcodes.push_back(op);
  for (int32_t op : {81, 99, 127, 128, 255, 1000, 65535, -1, -100, INT_MAX, INT_MIN}) opcodes.push_back(op);

  // Swept twice: mains off (as after effOpen) and on with processing between the opcodes.
  for (int pass = 0; pass < 2; ++pass) {
    Instance fx;
    if (!fx.create(library)) return;
    fx.dispatch(effOpen);
    fx.setRate(44100.0f);
    if (pass == 1) fx.mains(true);
    for (int32_t op : opcodes) {
      sweepOpcode(fx, op, parent, tally);
      if (pass == 1) {
        BlockStats stats;
        runCheckedBlock(fx, BufferMode::InPlace, 64, 0, rng, GuardSide::AfterEnd, stats);
        fx.mains(true);  // the sweep may have switched processing off
      }
    }
    checkStillWorks(fx, rng, pass == 0 ? "the sweep" : "the sweep with processing");
    tally.calls += 2;
  }
  // effClose with every probe value: each closes its own instance.
  for (int32_t probe : kProbeValues) {
    report::setStep("effClose index/value %d", probe);
    Instance fx;
    if (!fx.create(library)) return;
    fx.effect->dispatcher(fx.effect, effClose, probe, probe, nullptr, 0.0f);
    fx.effect = nullptr;
    ++tally.calls;
  }
  DestroyWindow(parent);
  pumpMessages();
  report::figure("%d opcodes x 5 indices x 5 values x 2 pointers%s, 2 passes: %lld calls, %lld text results, "
                 "%lld canary checks", static_cast<int>(opcodes.size()),
                 sizeof(intptr_t) == 8 ? ", 5 values beyond 32 bits" : "", static_cast<long long>(tally.calls),
                 static_cast<long long>(tally.textCalls), static_cast<long long>(tally.canaryChecks));
  checkEditorRequestsWhileClosed(library);
  runTimeCases(library, rng);
}
