// The values the sections of the delay network work on: the filters' histories and
// coefficients, the lines as cursors, the mix factors. Portable, no host or window types.
#pragma once

#include <cstdint>

// One channel of one crossover filter: a first-order and a second-order allpass on one input.
struct FilterState {
  float ap1Out;   // last output of the first-order allpass
  float ap2Out;   // second-order allpass output of the sample just processed
  float in2;      // section input two samples back
  float in1;      // section input one sample back
  float ap2Out2;  // second-order allpass output two samples back
  float ap2Out1;  // second-order allpass output one sample back
};

struct FilterCoefficients {
  float k1;  // first-order allpass
  float k2;  // second-order allpass
  float k3;
};

// The four filter channels side by side, in lanes (high-cut left, high-cut right, low-cut left,
// low-cut right), as the block runs them: their histories between blocks, and the block's
// coefficients in the same lanes.
struct CrossoverMemory {
  float ap1Out[4], in1[4], in2[4], ap2Out1[4], ap2Out2[4];
};
struct CrossoverCoefficients {
  float k1[4], k2[4], k3[4];
  float sign[4];  // 0 in the high-cut's lanes (half the sum), -0 in the low-cut's (half the difference)
};

enum class OutputMode { Replace, Add };

// A circular line as the sections see it. The position counts down and wraps to length - 1;
// position p lives in slot bufferLength - 1 - p, so that successive frames touch ascending
// addresses and four of them load as one vector.
struct LineCursor {
  float* buffer;
  int32_t bufferLength;
  int32_t length;  // 1 .. bufferLength
  int32_t* pos;    // 0 .. bufferLength - 1
};

constexpr float kDenormalGuard = 1.0e-30f;

// What a delay line holds at most, either way: +24.1 dBFS, far above any level music reaches.
// Feedback and cross-feed adding up past 100 % grow the echoes into it, where they stay (the
// loop has no other limit), so no output sample passes the input's own level plus this, times
// the output gain. Below it every sample is what the loop without a ceiling gives.
constexpr float kLineCeiling = 16.0f;

struct MixFactors {
  float feedbackL, feedbackR;
  float crossFeedL, crossFeedR;  // left output into the right line, right output into the left
  float dryL, dryR;              // dry gains in use (0 when the input is muted)
  float wetL, wetR;
};

// The working signal between the sections is interleaved: work[2 i] left, work[2 i + 1] right.

// Which crossover filters run on the working signal.
enum class Cuts { None, High, Low, Both };

// The crossover filters as a piece runs them: which of them, and their coefficients and
// histories in lanes. Both filters run in one vector, the low-cut kFilterSkew frames behind the
// high-cut, so work then needs kFilterSkew frames of room before the piece. Two frames are
// enough for the high-cut's output to reach the low-cut's lanes without slowing the
// recursion. A single filter runs in its own lanes and leaves the other filter's lanes as
// they were.
constexpr int32_t kFilterSkew = 2;
struct CrossoverRun {
  Cuts cuts;
  const CrossoverCoefficients* k;
  CrossoverMemory* memory;
};
