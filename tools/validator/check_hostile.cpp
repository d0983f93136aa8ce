// Hostile input: blocks of NaN, +-Inf, 1e30 and denormals; the silence after an impulse at
// maximum feedback (no denormal output, per-block time printed); and the FP control state
// left as the host set it, also when the host runs with unusual rounding and flush modes.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "block_runner.h"
#include "fp_state.h"
#include "plugin.h"
#include "report.h"
#include "sections.h"

namespace {

constexpr int32_t kBlock = 512;

struct HostileKind {
  const char* name;
  float left, right;
  bool alternate;  // sign flips every sample
  bool finite;
};
const HostileKind kKinds[] = {
    {"NaN", NAN, NAN, false, false},
    {"+Inf", INFINITY, INFINITY, false, false},
    {"-Inf", -INFINITY, -INFINITY, false, false},
    {"+-Inf alternating", INFINITY, -INFINITY, true, false},
    {"NaN left only", NAN, 0.5f, false, false},
    {"1e30", 1e30f, 1e30f, false, true},
    {"+-1e30 alternating", 1e30f, -1e30f, true, true},
    {"FLT_MAX", std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), false, true},
    {"denormals", 1e-40f, -1e-42f, true, true},
};

// Runs frames of one constant (or alternating) value through the instance.
void runValueBlock(Instance& fx, const HostileKind& kind, BlockStats& stats) {
  std::vector<float> in[2], out[2];
  for (int c = 0; c < 2; ++c) {
    in[c].resize(kBlock);
    out[c].assign(kBlock, unwrittenMarker());
    float v = c == 0 ? kind.left : kind.right;
    for (int i = 0; i < kBlock; ++i) in[c][i] = (kind.alternate && (i & 1)) ? -v : v;
  }
  float* ins[2] = {in[0].data(), in[1].data()};
  float* outs[2] = {out[0].data(), out[1].data()};
  fx.processReplacing(ins, outs, kBlock);
  ++stats.blocks;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kBlock; ++i) {
      if (bitsOf(out[c][i]) == kUnwrittenBits) ++stats.unwritten;
      else if (!isFinite(out[c][i])) ++stats.nonFinite;
    }
}

void runHostileBlocks(const PluginLibrary& library, uint32_t seed) {
  int64_t blocks = 0;
  for (const HostileKind& kind : kKinds) {
    Instance fx;
    if (!fx.start(library, 44100.0f, kBlock)) return;
    Rng rng(seed);
    BlockStats before, during, after;
    int64_t position = 0;
    report::setStep("hostile input %s", kind.name);
    for (int b = 0; b < 20; ++b, position += kBlock)
      runCheckedBlock(fx, BufferMode::Separate, kBlock, position, rng, GuardSide::AfterEnd, before);
    for (int b = 0; b < 8; ++b) runValueBlock(fx, kind, during);
    // One delay line (4 s) and a block later every slot in use has been rewritten.
    int recoveryBlocks = (4 * 44100) / kBlock + 2;
    int64_t lastBad = -1;
    for (int b = 0; b < recoveryBlocks; ++b, position += kBlock) {
      BlockStats block;
      runCheckedBlock(fx, BufferMode::Separate, kBlock, position, rng, GuardSide::AfterEnd, block);
      if (block.nonFinite) lastBad = b;
      after.blocks += block.blocks;
      after.unwritten += block.unwritten;
    }
    blocks += before.blocks + during.blocks + after.blocks;
    checkBlockStats(before, "finite input before hostile blocks");
    CHECK(during.unwritten == 0 && after.unwritten == 0, "%s: output samples left unwritten", kind.name);
    if (kind.finite)
      CHECK(during.nonFinite == 0, "%s: %lld non-finite output samples for finite input", kind.name,
            static_cast<long long>(during.nonFinite));
    CHECK(lastBad < recoveryBlocks - 2, "%s: output still non-finite %d blocks (%.1f s) after finite input "
          "returned", kind.name, recoveryBlocks, recoveryBlocks * kBlock / 44100.0);
    report::note("%-20s: %lld of %d output samples non-finite during, finite again %s", kind.name,
                 static_cast<long long>(during.nonFinite), 8 * kBlock * 2,
                 lastBad < 0 ? "at once" : "later");
  }
  report::figure("%d hostile kinds x 8 blocks, each followed by one line length of finite input: %lld blocks",
                 static_cast<int>(sizeof kKinds / sizeof kKinds[0]), static_cast<long long>(blocks));
}

double nowSeconds() {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// An impulse, then silence, at maximum feedback with every section in the path.
void runImpulseDecay(const PluginLibrary& library, double seconds) {
  const float kFeedbacks[] = {1.0f, 0.99f};
  for (float feedback : kFeedbacks) {
    Instance fx;
    if (!fx.start(library, 44100.0f, kBlock)) return;
    fx.setParameter(17, 0.0f);  // own delay times
    fx.setParameter(0, 0.0f);   // DelayL 0.1 ms
    fx.setParameter(5, 0.001f);
    fx.setParameter(2, feedback);
    fx.setParameter(7, feedback);
    fx.setParameter(3, 0.0f);  // no cross-feed: the loop gain is the feedback alone
    fx.setParameter(8, 0.0f);
    fx.setParameter(11, 1.0f);  // diffusion 100
    fx.setParameter(12, 0.3f);  // low-cut on
    fx.setParameter(14, 0.6f);  // high-cut on
    fx.setParameter(4, 1.0f);
    fx.setParameter(9, 1.0f);
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
      in[c].assign(kBlock, 0.0f);
      out[c].assign(kBlock, 0.0f);
    }
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    int blocks = static_cast<int>(seconds * 44100 / kBlock);
    int64_t subnormal = 0, nonFinite = 0;
    std::vector<double> early, late;
    float lastPeak = 0.0f;
    report::setStep("impulse decay at feedback %g", feedback);
    for (int b = 0; b < blocks; ++b) {
      in[0][0] = in[1][0] = b == 0 ? 1.0f : 0.0f;
      double t0 = nowSeconds();
      fx.processReplacing(ins, outs, kBlock);
      double t = nowSeconds() - t0;
      if (b < blocks / 10) early.push_back(t);
      if (b >= blocks - blocks / 10) late.push_back(t);
      float peak = 0.0f;
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i) {
          if (isSubnormal(out[c][i])) ++subnormal;
          if (!isFinite(out[c][i])) ++nonFinite;
          peak = std::max(peak, std::fabs(out[c][i]));
        }
      lastPeak = peak;
    }
    CHECK(subnormal == 0, "feedback %g: %lld subnormal output samples in the silence after an impulse",
          feedback, static_cast<long long>(subnormal));
    CHECK(nonFinite == 0, "feedback %g: %lld non-finite output samples after an impulse", feedback,
          static_cast<long long>(nonFinite));
    report::figure("impulse then %.0f s of silence at feedback %g (delays 0.1 ms, diffusion and filters on): "
                   "%d blocks of %d, last peak %.3g, median block time %.1f us in the first tenth, %.1f us "
                   "in the last, max %.1f us", seconds, feedback, blocks, kBlock, lastPeak, median(early) * 1e6,
                   median(late) * 1e6, late.empty() ? 0.0 : *std::max_element(late.begin(), late.end()) * 1e6);
  }
}

// The host's own FP modes (flush to zero, round toward zero, x87 at double precision) must
// come back from every call as the host set them; the wrappers check each call.
void runUnusualHostFpModes(const PluginLibrary& library, uint32_t seed) {
  FpState saved = readFpState();
  const FpState kModes[] = {
      {0x1F80u | 0x8040u, 0x027F},  // FTZ + DAZ, x87 53-bit (what MSVC hosts run with)
      {0x1F80u | 0x6000u, 0x037F},  // round toward zero
      {0x1F80u | 0x2000u, 0x0F7F},  // round down, x87 round toward zero
  };
  int64_t calls = 0;
  for (const FpState& mode : kModes) {
    writeFpState(mode);
    Instance fx;
    if (!fx.start(library, 48000.0f, 256)) break;
    Rng rng(seed);
    BlockStats stats;
    for (int b = 0; b < 50; ++b) {
      fx.setParameter(rng.below(21), rng.unit());
      fx.getParameter(rng.below(21));
      fx.text(effGetParamDisplay, rng.below(21));
      runCheckedBlock(fx, BufferMode::Separate, 256, b * 256, rng, GuardSide::AfterEnd, stats);
    }
    fx.mains(false);
    calls += fx.calls;
    fx.close();
    FpState after = readFpState();
    CHECK(after.controlBits() == mode.controlBits() && after.x87 == mode.x87,
          "host FP mode MXCSR %08x / CW %04x came back as %08x / %04x", mode.mxcsr, mode.x87, after.mxcsr, after.x87);
  }
  writeFpState(saved);
  report::figure("3 unusual host FP modes, %lld calls, FP state checked around every call: %lld changes "
                 "(over the whole section)", static_cast<long long>(calls), static_cast<long long>(fpStateFaults()));
}

}  // namespace

void runHostile(const RunContext& run) {
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  runHostileBlocks(library, run.scale.seed);
  runImpulseDecay(library, run.scale.soak ? 60.0 : 10.0);
  runUnusualHostFpModes(library, run.scale.seed);
}
