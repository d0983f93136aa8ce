// Test signals, a fixed-seed generator and the sample classifications the checks use.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// xorshift: small, fast, the same sequence everywhere.
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed ? seed : 1u) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int32_t below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
  float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float bipolar() { return unit() * 2.0f - 1.0f; }
};

inline bool isSubnormal(float x) { return x != 0.0f && std::fabs(x) < std::numeric_limits<float>::min(); }
inline bool isFinite(float x) { return std::isfinite(x); }

inline uint32_t bitsOf(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline float floatOf(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// A NaN with a payload that arithmetic never produces: a sample still holding it was not
// written by the effect.
constexpr uint32_t kUnwrittenBits = 0x7FA5A5A5u;
inline float unwrittenMarker() { return floatOf(kUnwrittenBits); }

// Music-like finite input: a tone, noise and an occasional full-scale click.
inline void fillProgramSignal(float* left, float* right, int32_t frames, int64_t position, Rng& rng) {
  for (int32_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(position + i);
    float tone = static_cast<float>(0.4 * std::sin(t * 0.0123));
    float click = ((position + i) % 9973) == 0 ? 0.99f : 0.0f;
    left[i] = tone + 0.2f * rng.bipolar() + click;
    right[i] = -tone * 0.5f + 0.2f * rng.bipolar();
  }
}

// The rates and block sizes every processing check walks.
constexpr float kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000,
                            88200, 96000, 176400, 192000, 352800, 384000};
constexpr int kNumRates = sizeof(kRates) / sizeof(kRates[0]);
constexpr int32_t kBlockSizes[] = {1, 2, 3, 7, 16, 31, 32, 64, 100, 127, 128, 255, 256, 441,
                                   511, 512, 1000, 1023, 1024, 2047, 2048, 4095, 4096, 8191, 8192};
constexpr int kNumBlockSizes = sizeof(kBlockSizes) / sizeof(kBlockSizes[0]);
