// The sections of the delay network, each run over a piece of a block: diffusion, the crossover
// filters, and the delay lines with the output mix. Audio thread only. Left and right travel
// together in SSE2 registers; the lines are processed four frames at a time between wraps.
#pragma once

#include <cstdint>

#include "delay_engine.h"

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

// in + guard through the two allpass stages of each channel, then the filters, into work.
// lines: left 1, right 1, left 2, right 2. The filters run frame by frame right behind the
// diffusers, so that the filters' recursion and the diffusers' independent work overlap.
void diffuseAndCut(const float* inL, const float* inR, float* work, int32_t frames, LineCursor lines[4],
                   float g1, float g2, const CrossoverRun& cuts);

// work = in + guard, then the filters (the diffusers being off).
void guardAndCut(const float* inL, const float* inR, float* work, int32_t frames, const CrossoverRun& cuts);

// The coefficients of both filters in their lanes.
void setCrossoverCoefficients(CrossoverCoefficients& lanes, const FilterCoefficients& high,
                              const FilterCoefficients& low);

// Holds the histories finite (a value that is not becomes 0) and copies them into the records.
void finishCrossover(CrossoverMemory& memory, FilterState& highL, FilterState& highR,
                     FilterState& lowL, FilterState& lowR);

// The delay lines with feedback and cross-feed, fed with the working signal (work, or the
// guarded input when work is null), and the output mix stored or added into out. peaks[0..1]
// grow to the largest absolute output of each channel.
void delayAndMix(const float* inL, const float* inR, const float* work, float* outL, float* outR,
                 int32_t frames, LineCursor& lineL, LineCursor& lineR, const MixFactors& mix,
                 OutputMode mode, float peaks[2]);
