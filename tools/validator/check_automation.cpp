// Automation: random parameters between 32-frame sub-blocks at every rate, every parameter
// swept 0 -> 1, host values outside the interface, and the extreme corners of the parameter
// space, each followed by sane settings that must bring finite output back within one line.
#include <cmath>
#include <cstdio>
#include <limits>

#include "block_runner.h"
#include "plugin.h"
#include "report.h"
#include "sections.h"

namespace {

constexpr int32_t kNumParams = 21;
constexpr int32_t kSubBlock = 32;
enum { kDelayL = 0, kFeedbkL = 2, kXfeedL = 3, kDelayR = 5, kFeedbkR = 7, kXfeedR = 8, kDiffTime = 10,
       kDiffAmnt = 11, kLowFreq = 12, kLowQ = 13, kHighFreq = 14, kHighQ = 15, kOutput = 16,
       kUseTempo = 17, kMuteInpt = 20 };

// The loop gain stays at or below 1 when each line's feedback plus the cross-feed it receives,
// and each line's feedback plus the cross-feed it sends, stay at or below 1. Above that the
// design lets the signal grow without bound, and finite output is not promised.
void holdLoopGain(Instance& fx) {
  float fbL = fx.getParameter(kFeedbkL), fbR = fx.getParameter(kFeedbkR);
  float xfL = fx.getParameter(kXfeedL), xfR = fx.getParameter(kXfeedR);
  float limitL = 1.0f - std::fmax(fbL, fbR);
  if (xfL > limitL) fx.setParameter(kXfeedL, limitL * 0.99f);
  if (xfR > limitL) fx.setParameter(kXfeedR, limitL * 0.99f);
}

// Sane settings: no feedback or cross-feed, diffusion and filters out of the path; every line
// slot in use is then rewritten with fresh input within one line length.
void applySane(Instance& fx) {
  fx.setParameter(kFeedbkL, 0.0f);
  fx.setParameter(kFeedbkR, 0.0f);
  fx.setParameter(kXfeedL, 0.0f);
  fx.setParameter(kXfeedR, 0.0f);
  fx.setParameter(kDiffAmnt, 0.0f);
  fx.setParameter(kLowFreq, 0.0f);
  fx.setParameter(kHighFreq, 1.0f);
  fx.setParameter(kOutput, 0.8574822f);
}

// Runs frames in sub-blocks and returns the first frame (counted from the start) from which
// every later output was finite, or -1 when the last sub-block still held a non-finite sample.
int64_t framesUntilFinite(Instance& fx, int64_t frames, Rng& rng, BlockStats& stats) {
  int64_t lastBad = -1;
  for (int64_t done = 0; done < frames; done += 4096) {
    BlockStats block;
    runCheckedBlock(fx, BufferMode::Separate, 4096, done, rng, GuardSide::AfterEnd, block);
    stats.blocks += block.blocks;
    stats.frames += block.frames;
    if (block.nonFinite) lastBad = done + 4096;
    CHECK(block.unwritten == 0, "unwritten output while recovering");
  }
  return lastBad >= frames ? -1 : lastBad + 1;
}

void runRandomAutomation(const PluginLibrary& library, const Scale& scale, BlockStats& total, int64_t& changes) {
  for (int r = 0; r < kNumRates; ++r) {
    Instance fx;
    if (!fx.start(library, kRates[r], kSubBlock)) return;
    Rng rng(scale.seed + 1000 * r);
    BlockStats stats;
    for (int b = 0; b < scale.automationBlocksPerRate; ++b) {
      int n = 1 + rng.below(4);
      for (int k = 0; k < n; ++k) {
        fx.setParameter(rng.below(kNumParams), rng.unit() * 1.0001f);
        ++changes;
      }
      holdLoopGain(fx);
      report::setStep("random automation at %.0f Hz, sub-block %d", kRates[r], b);
      runCheckedBlock(fx, b % 3 == 0 ? BufferMode::InPlace : BufferMode::Separate, kSubBlock, b * kSubBlock, rng,
                      GuardSide::AfterEnd, stats);
    }
    char what[64];
    std::snprintf(what, sizeof what, "random automation at %.0f Hz", kRates[r]);
    checkBlockStats(stats, what);
    total.blocks += stats.blocks;
    total.frames += stats.frames;
  }
}

void runSweeps(const PluginLibrary& library, uint32_t seed, BlockStats& total) {
  const float kSweepRates[] = {8000.0f, 44100.0f, 384000.0f};
  for (float rate : kSweepRates) {
    for (int32_t p = 0; p < kNumParams; ++p) {
      Instance fx;
      if (!fx.start(library, rate, kSubBlock)) return;
      Rng rng(seed + p);
      BlockStats stats;
      for (int s = 0; s <= 256; ++s) {
        fx.setParameter(p, s / 256.0f);
        report::setStep("sweep of parameter %d at %.0f Hz, value %g", p, rate, s / 256.0);
        runCheckedBlock(fx, BufferMode::Separate, kSubBlock, s * kSubBlock, rng, GuardSide::AfterEnd, stats);
      }
      char what[64];
      std::snprintf(what, sizeof what, "sweep of parameter %d at %.0f Hz", p, rate);
      checkBlockStats(stats, what);
      total.blocks += stats.blocks;
      total.frames += stats.frames;
    }
  }
}

void runHostValues(const PluginLibrary& library, uint32_t seed, int64_t& tried) {
  const float kValues[] = {-1.0f, 2.0f, NAN, INFINITY, -INFINITY, 1e-40f, -1e-40f,
                           std::numeric_limits<float>::denorm_min(), 1e30f, -0.0f};
  Instance fx;
  if (!fx.start(library, 44100.0f, kSubBlock)) return;
  Rng rng(seed);
  BlockStats stats;
  for (float v : kValues) {
    for (int32_t p = 0; p < kNumParams; ++p) {
      report::setStep("host value %g for parameter %d", v, p);
      fx.setParameter(p, v);
      ++tried;
      float back = fx.getParameter(p);
      CHECK(back >= 0.0f && back <= 1.0f, "parameter %d set to %g reads back %g", p, v, back);
      std::string text = fx.text(effGetParamDisplay, p);
      CHECK(!text.empty() && text.size() <= 8, "parameter %d set to %g displays \"%s\"", p, v, text.c_str());
    }
    holdLoopGain(fx);
    runCheckedBlock(fx, BufferMode::Separate, kSubBlock, 0, rng, GuardSide::AfterEnd, stats);
  }
  checkBlockStats(stats, "host values outside 0..1");
}

struct Corner {
  const char* name;
  float feedback, crossFeed, delayL, delayR, lowFreq, highFreq, q, diffAmnt, diffTime, output;
  bool boundedLoop;  // loop gain at most 1: the output must stay finite throughout
};
const Corner kCorners[] = {
    {"all feedback and cross-feed 100, delays 1", 1, 1, 0, 0, 0, 1, 0.7f, 0, 0.4f, 0.857f, false},
    {"all feedback and cross-feed 100, delays 40000", 1, 1, 1, 1, 0, 1, 0.7f, 0, 0.4f, 0.857f, false},
    {"feedback 100, delays 1 and 40000", 1, 0, 0, 1, 0, 1, 0.7f, 0, 0.4f, 1.0f, true},
    {"cross-feed 100 both ways, no feedback", 0, 1, 0.3f, 0.7f, 0, 1, 0.7f, 0, 0.4f, 1.0f, true},
    {"filters at their top ends, Q 1.30", 0.5f, 0.5f, 0, 0, 1, 1, 1, 1, 1, 1.0f, true},
    {"filters at their bottom ends, Q 0.30", 0.5f, 0.5f, 0, 1, 1.0f / 301, 0, 0, 1, 0, 1.0f, true},
    {"filters crossed: low-cut 20 kHz, high-cut 20 Hz", 0.5f, 0.0f, 1, 0, 1, 0, 1, 0, 0, 1.0f, true},
    {"diffusion 100, length 100, feedback 100", 1, 0, 0.5f, 0.5f, 0, 1, 0.7f, 1, 1, 0.0f, true},
    {"output +6 dB, mix wet, mute", 0.99f, 0, 0, 0, 0.5f, 0.5f, 0.7f, 1, 0.5f, 1.0f, true},
};

void runCorners(const PluginLibrary& library, uint32_t seed) {
  const float kCornerRates[] = {8000.0f, 44100.0f, 192000.0f};
  int tried = 0;
  for (float rate : kCornerRates) {
    for (const Corner& c : kCorners) {
      Instance fx;
      if (!fx.start(library, rate, 4096)) return;
      fx.setParameter(kUseTempo, 0.0f);
      fx.setParameter(kFeedbkL, c.feedback);
      fx.setParameter(kFeedbkR, c.feedback);
      fx.setParameter(kXfeedL, c.crossFeed);
      fx.setParameter(kXfeedR, c.crossFeed);
      fx.setParameter(kDelayL, c.delayL);
      fx.setParameter(kDelayR, c.delayR);
      fx.setParameter(kLowFreq, c.lowFreq);
      fx.setParameter(kHighFreq, c.highFreq);
      fx.setParameter(kLowQ, c.q);
      fx.setParameter(kHighQ, c.q);
      fx.setParameter(kDiffAmnt, c.diffAmnt);
      fx.setParameter(kDiffTime, c.diffTime);
      fx.setParameter(kOutput, c.output);
      fx.setParameter(4, 1.0f);
      fx.setParameter(9, 1.0f);
      if (c.output == 1.0f) fx.setParameter(kMuteInpt, 1.0f);
      Rng rng(seed);
      BlockStats stats;
      report::setStep("corner \"%s\" at %.0f Hz", c.name, rate);
      int64_t cornerFrames = static_cast<int64_t>(rate * 0.5);
      int64_t firstBad = -1;
      for (int64_t done = 0; done < cornerFrames; done += 4096) {
        BlockStats block;
        runCheckedBlock(fx, BufferMode::Separate, 4096, done, rng, GuardSide::AfterEnd, block);
        if (block.nonFinite && firstBad < 0) firstBad = done;
        stats.blocks += block.blocks;
        stats.unwritten += block.unwritten;
      }
      CHECK(stats.unwritten == 0, "corner \"%s\" at %.0f Hz left output unwritten", c.name, rate);
      if (c.boundedLoop)
        CHECK(firstBad < 0, "corner \"%s\" at %.0f Hz: non-finite output from frame %lld", c.name, rate,
              static_cast<long long>(firstBad));
      else if (firstBad >= 0)
        report::note("corner \"%s\" at %.0f Hz: loop gain 2 grew past float range after %lld frames "
                     "(unbounded by design)", c.name, rate, static_cast<long long>(firstBad));
      applySane(fx);
      int64_t line = static_cast<int64_t>(rate) * 4;
      BlockStats recovery;
      int64_t finiteFrom = framesUntilFinite(fx, line + 2 * 4096 + 8192, rng, recovery);
      CHECK(finiteFrom >= 0 && finiteFrom <= line + 8192,
            "corner \"%s\" at %.0f Hz: no finite output within one line length (%lld frames) of sane "
            "settings (finite from %lld)", c.name, rate, static_cast<long long>(line), static_cast<long long>(finiteFrom));
      ++tried;
    }
  }
  report::figure("%d corners x 3 rates, each 0.5 s then one line length of sane settings", static_cast<int>(tried / 3));
}

}  // namespace


void runAutomation(const RunContext& run) {
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  BlockStats random;
  int64_t changes = 0;
  runRandomAutomation(library, run.scale, random, changes);
  report::figure("random automation: %d rates x %d sub-blocks of %d frames, %lld parameter changes",
                 kNumRates, run.scale.automationBlocksPerRate, kSubBlock, static_cast<long long>(changes));
  BlockStats sweeps;
  runSweeps(library, run.scale.seed, sweeps);
  report::figure("sweeps: 21 parameters x 257 values x 3 rates: %lld sub-blocks", static_cast<long long>(sweeps.blocks));
  int64_t values = 0;
  runHostValues(library, run.scale.seed, values);
  report::figure("host values -1, 2, NaN, +-Inf, denormals, 1e30, -0: %lld settings", static_cast<long long>(values));
  runCorners(library, run.scale.seed);
}
