#include "block_runner.h"

#include <windows.h>

#include <vector>

#include "report.h"

const char* bufferModeName(BufferMode mode) {
  switch (mode) {
    case BufferMode::InPlace: return "in place";
    case BufferMode::Separate: return "separate";
    case BufferMode::Adding: return "process (adding)";
  }
  return "?";
}

namespace {
constexpr float kAddBase = 0.25f;  // what the output holds before `process` adds to it

// Guarded buffers are costly to make (four page-protection calls each); every thread keeps
// the last few sizes it used. Win32 TLS, since the compiler's thread_local does not survive
// threads made with CreateThread in this static runtime.
struct CachedBuffers {
  GuardedStereo input, output;
  int32_t frames = -1;
  GuardSide side = GuardSide::AfterEnd;
};
struct BufferCache {
  static constexpr int kEntries = 8;
  CachedBuffers entry[kEntries];
  int next = 0;
};

CachedBuffers& cachedBuffers(int32_t frames, GuardSide side) {
  static DWORD slot = TlsAlloc();
  auto* cache = static_cast<BufferCache*>(TlsGetValue(slot));
  if (!cache) {
    cache = new BufferCache();  // one per thread, kept for the life of the process
    TlsSetValue(slot, cache);
  }
  for (CachedBuffers& e : cache->entry)
    if (e.frames == frames && e.side == side) return e;
  CachedBuffers& e = cache->entry[cache->next];
  cache->next = (cache->next + 1) % BufferCache::kEntries;
  e.input.allocate(frames, side);
  e.output.allocate(frames, side);
  e.frames = frames;
  e.side = side;
  return e;
}
}

void runCheckedBlock(BlockProcessor& instance, BufferMode mode, int32_t frames, int64_t position, Rng& rng,
                     GuardSide side, BlockStats& stats, float* outL, float* outR) {
  CachedBuffers& buffers = cachedBuffers(frames, side);
  GuardedStereo& input = buffers.input;
  GuardedStereo& output = buffers.output;
  std::vector<float> keepL(frames), keepR(frames);
  fillProgramSignal(input.pointers[0], input.pointers[1], frames, position, rng);
  for (int32_t i = 0; i < frames; ++i) {
    keepL[i] = input.pointers[0][i];
    keepR[i] = input.pointers[1][i];
  }
  float** outs = input.pointers;
  if (mode != BufferMode::InPlace) {
    output.fill(mode == BufferMode::Adding ? kAddBase : unwrittenMarker());
    outs = output.pointers;
  }
  instance.processBlock(input.pointers, outs, frames, mode == BufferMode::Adding);

  ++stats.blocks;
  stats.frames += frames;
  for (int c = 0; c < 2; ++c) {
    const float* out = outs[c];
    const std::vector<float>& keep = c == 0 ? keepL : keepR;
    float* copy = c == 0 ? outL : outR;
    for (int32_t i = 0; i < frames; ++i) {
      float y = out[i];
      if (bitsOf(y) == kUnwrittenBits) ++stats.unwritten;
      else if (!isFinite(y)) ++stats.nonFinite;
      if (isSubnormal(y)) ++stats.subnormal;
      if (mode != BufferMode::InPlace && bitsOf(input.pointers[c][i]) != bitsOf(keep[i])) ++stats.inputModified;
      if (copy) copy[i] = mode == BufferMode::Adding ? y - kAddBase : y;
    }
  }
}

bool checkBlockStats(const BlockStats& stats, const char* what) {
  bool ok = CHECK(stats.unwritten == 0, "%s: %lld output samples left unwritten", what,
                  static_cast<long long>(stats.unwritten));
  ok &= CHECK(stats.nonFinite == 0, "%s: %lld non-finite output samples for finite input", what,
              static_cast<long long>(stats.nonFinite));
  ok &= CHECK(stats.inputModified == 0, "%s: %lld input samples modified with separate outputs", what,
              static_cast<long long>(stats.inputModified));
  return ok;
}
