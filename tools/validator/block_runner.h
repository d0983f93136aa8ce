// Runs blocks of program signal through an instance and checks what every processing check
// holds for any effect: finite output for finite input, every output sample written, the
// inputs untouched when the outputs are separate, and buffers that end at guard pages.
#pragma once

#include <cstdint>

#include "guarded_buffer.h"
#include "signals.h"

// What a checked block goes through: an instance of whichever format the validator drives.
class BlockProcessor {
public:
  // Replacing the outputs, or adding into them (VST 2's process).
  virtual void processBlock(float** in, float** out, int32_t frames, bool adding) = 0;

protected:
  ~BlockProcessor() = default;
};

enum class BufferMode { InPlace, Separate, Adding };
const char* bufferModeName(BufferMode mode);

struct BlockStats {
  int64_t blocks = 0;
  int64_t frames = 0;
  int64_t nonFinite = 0;
  int64_t unwritten = 0;
  int64_t inputModified = 0;
  int64_t subnormal = 0;
};

// One block of `frames` through the instance in the given mode, on fresh guarded buffers.
// Output samples are returned in outL/outR (may be null) for comparisons between instances.
void runCheckedBlock(BlockProcessor& instance, BufferMode mode, int32_t frames, int64_t position, Rng& rng,
                     GuardSide side, BlockStats& stats, float* outL = nullptr, float* outR = nullptr);

// Reports the stats as failures (what no block may do) and returns true when all is clean.
bool checkBlockStats(const BlockStats& stats, const char* what);
