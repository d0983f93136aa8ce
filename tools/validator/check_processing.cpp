// The processing matrix: every rate x block sizes from 1 to 8192 x buffer modes, compared
// across modes; rate changes with and without mains off; random block sizes with 0-frame
// calls; every buffer against guard pages; and host rates no host should send.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "block_runner.h"
#include "plugin.h"
#include "report.h"
#include "sections.h"

namespace {

// One loaded DLL serves four passes, and each pass makes its own instances and lets them go before
// the library is destroyed. Blocks run through runCheckedBlock, which gathers a BlockStats;
// checkBlockStats then judges it under a label, and the counts are summed into totals for the
// report. An instance that fails to start ends the helper that made it, while the later passes
// still run. The order of these modes matters: the matrix uses the index for instance and output
// alike, and compares 0 (in place) and 2 (adding) against 1 (separate).
constexpr BufferMode kModes[] = {BufferMode::InPlace, BufferMode::Separate, BufferMode::Adding};

// Three instances in lockstep, one per buffer mode, on the same input: in place and separate
// must agree to the bit, `process` must have added the same result.
void runMatrixForRate(const PluginLibrary& library, float rate, uint32_t seed, BlockStats& total,
                      int64_t& mismatches) {
  Instance fx[3];
  for (Instance& x : fx)
    if (!x.start(library, rate, 8192)) return;
  std::vector<float> out[3][2];
  int64_t position = 0;
  for (int s = 0; s < kNumBlockSizes; ++s) {
    int32_t frames = kBlockSizes[s];
    // The side alternates with the size index, so neighbouring sizes in the table test opposite
    // ends of the buffers.
    GuardSide side = (s % 2) ? GuardSide::BeforeStart : GuardSide::AfterEnd;
    // Small sizes repeat to cover about 2048 frames: 1 frame gives 2048 blocks, 64 gives 32, 333
    // gives 6. From 1024 up, two blocks still carry state from one call into the next. A size of 0
    // in the table would divide by zero here.
    int blocks = frames >= 1024 ? 2 : 2048 / frames;
    for (int m = 0; m < 3; ++m) {
      out[m][0].resize(frames);
      out[m][1].resize(frames);
    }
    for (int b = 0; b < blocks; ++b) {
      report::setStep("rate %.0f, block %d of %d frames", rate, b, frames);
      BlockStats stats[3];
      for (int m = 0; m < 3; ++m) {
        // Reseeding inside the mode loop gives all three instances identical input. One generator
        // shared across the modes would advance between them and make the comparison meaningless.
        Rng rng(seed + static_cast<uint32_t>(position));
        runCheckedBlock(fx[m], kModes[m], frames, position, rng, side, stats[m], out[m][0].data(),
                        out[m][1].data());
        char what[96];
        std::snprintf(what, sizeof what, "rate %.0f, %d frames, %s", rate, frames, bufferModeName(kModes[m]));
        checkBlockStats(stats[m], what);
        total.blocks += stats[m].blocks;
        total.frames += stats[m].frames;
        total.subnormal += stats[m].subnormal;
      }
      for (int c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < frames; ++i) {
          float separate = out[1][c][i];
          // Comparing bits tells +0 from -0 and accepts identical NaNs, which == would do the
          // other way round.
          bool same = bitsOf(out[0][c][i]) == bitsOf(separate);
          // Adding into a buffer rounds, so this mode gets a margin that grows with the signal:
          // 1e-6 at silence, 4e-6 at a level of 3. NaN fails every <=, hence the separate test for
          // it.
          float tolerance = 1e-6f * (1.0f + std::fabs(separate));
          bool added = std::fabs(out[2][c][i] - separate) <= tolerance || (std::isnan(separate) && std::isnan(out[2][c][i]));
          if (!same || !added) {
            // The count runs across all rates, but only the first five mismatches are printed. The
            // break below leaves this channel's block, so the total counts channel blocks, not
            // samples.
            if (++mismatches <= 5)
              CHECK(false, "rate %.0f, %d frames, channel %d, frame %d: in place %.9g, separate %.9g, "
                    "added %.9g", rate, frames, c, i, out[0][c][i], separate, out[2][c][i]);
            break;
          }
        }
      }
      // Moves on only after all three modes have used this position, and is not reset between
      // sizes, so the instances hear one continuous run.
      position += frames;
    }
  }
}

// One instance walks the rates, once with mains off around each change, once without.
void runRateChanges(const PluginLibrary& library, bool mainsOff, uint32_t seed, BlockStats& total) {
  Instance fx;
  if (!fx.start(library, 44100.0f, 512)) return;
  Rng rng(seed);
  // Indices into kRates: each of 0 to 12 once, in large jumps up and down, then 12 and 0 again.
  // The summary in runProcessing spells out the 15, so change both together.
  const int order[] = {5, 12, 0, 9, 3, 11, 1, 10, 2, 8, 4, 7, 6, 12, 0};
  int64_t position = 0;
  for (int r : order) {
    float rate = kRates[r];
    report::setStep("rate change to %.0f %s mains off", rate, mainsOff ? "with" : "without");
    if (mainsOff) fx.mains(false);
    fx.setRate(rate);
    if (mainsOff) fx.mains(true);
    BlockStats stats;
    // Long enough for the longest delay line at the old rate to wrap.
    int blocks = static_cast<int>(4.2 * 384000 / 4096);
    for (int b = 0; b < blocks; ++b) {
      runCheckedBlock(fx, BufferMode::Separate, 4096, position, rng, GuardSide::AfterEnd, stats);
      position += 4096;
    }
    char what[96];
    std::snprintf(what, sizeof what, "after a change to %.0f Hz %s mains off", rate, mainsOff ? "with" : "without");
    checkBlockStats(stats, what);
    total.blocks += stats.blocks;
    total.frames += stats.frames;
  }
}

void runRandomBlocks(const PluginLibrary& library, const Scale& scale, BlockStats& total, int64_t& zeroCalls) {
  for (int r = 0; r < kNumRates; ++r) {
    Instance fx;
    if (!fx.start(library, kRates[r], 4096)) return;
    // A different but repeatable sequence for each rate. Sizes, sides, modes and input all draw
    // from this generator, so adding or reordering a draw changes every later block.
    Rng rng(scale.seed + 77 * r);
    BlockStats stats;
    int64_t position = 0;
    for (int b = 0; b < scale.randomBlocksPerRate; ++b) {
      // A quarter of the calls have 0 frames; the rest are spread over 1 to 8192. Empty calls
      // leave the position where it was.
      int32_t frames = rng.below(4) == 0 ? 0 : 1 + rng.below(8192);
      if (frames == 0) ++zeroCalls;
      GuardSide side = rng.below(2) ? GuardSide::AfterEnd : GuardSide::BeforeStart;
      BufferMode mode = kModes[rng.below(3)];
      report::setStep("random blocks at %.0f Hz, block %d: %d frames, %s", kRates[r], b, frames,
                      bufferModeName(mode));
      runCheckedBlock(fx, mode, frames, position, rng, side, stats);
      position += frames;
    }
    char what[64];
    std::snprintf(what, sizeof what, "random blocks at %.0f Hz", kRates[r]);
    checkBlockStats(stats, what);
    total.blocks += stats.blocks;
    total.frames += stats.frames;
  }
}

// No host should send these; the effect must still not crash or write outside its buffers.
void runOddHostRates(const PluginLibrary& library, uint32_t seed) {
  const float kOdd[] = {0.0f, 1.0f, 100.0f, 7999.5f, 1.0e6f, -44100.0f, NAN, INFINITY, 3.0e9f};
  int tried = 0;
  for (float rate : kOdd) {
    report::setStep("odd host rate %g", rate);
    // A fresh instance per rate keeps state left by one odd value from reaching the next.
    Instance fx;
    if (!fx.start(library, rate, 512)) return;
    Rng rng(seed);
    BlockStats stats;
    for (int b = 0; b < 8; ++b) runCheckedBlock(fx, BufferMode::Separate, 512, b * 512, rng, GuardSide::AfterEnd, stats);
    char what[64];
    std::snprintf(what, sizeof what, "odd host rate %g", rate);
    checkBlockStats(stats, what);
    ++tried;
  }
  // Reached only when every rate has started and run its eight blocks. The values in the text are
  // typed by hand and must follow kOdd.
  report::figure("%d odd host rates (0, 1, 100, 7999.5, 1e6, -44100, NaN, +Inf, 3e9): no crash", tried);
}

}  // namespace

void runProcessing(const RunContext& run) {
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  BlockStats matrix;
  int64_t mismatches = 0;
  // The totals add up all three modes, so the frames reported are three times the length of the
  // input.
  for (int r = 0; r < kNumRates; ++r) runMatrixForRate(library, kRates[r], run.scale.seed, matrix, mismatches);
  report::figure("matrix: %d rates x %d block sizes (1..8192) x 3 buffer modes: %lld blocks, %lld frames, "
                 "%lld mode mismatches, %lld subnormal outputs", kNumRates, kNumBlockSizes,
                 static_cast<long long>(matrix.blocks), static_cast<long long>(matrix.frames),
                 static_cast<long long>(mismatches), static_cast<long long>(matrix.subnormal));

  BlockStats changes;
  // Both runs use the same seed, so the mains switching is the only difference between them.
  runRateChanges(library, true, run.scale.seed, changes);
  runRateChanges(library, false, run.scale.seed, changes);
  report::figure("rate changes: 2 x 15 changes (with and without mains off): %lld blocks, %lld frames",
                 static_cast<long long>(changes.blocks), static_cast<long long>(changes.frames));

  BlockStats random;
  int64_t zeroCalls = 0;
  runRandomBlocks(library, run.scale, random, zeroCalls);
  report::figure("random block sizes: %d rates x %d blocks: %lld frames, %lld 0-frame calls", kNumRates,
                 run.scale.randomBlocksPerRate, static_cast<long long>(random.frames),
                 static_cast<long long>(zeroCalls));
  runOddHostRates(library, run.scale.seed);
}
