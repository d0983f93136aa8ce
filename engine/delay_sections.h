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

// in + guard through the two allpass stages of each channel into work.
// lines: left 1, right 1, left 2, right 2.
void diffuse(const float* inL, const float* inR, float* work, int32_t frames, LineCursor lines[4],
             float g1, float g2);

// work = in + guard, for the filters when the diffusers are off.
void addDenormalGuard(const float* inL, const float* inR, float* work, int32_t frames);

// One crossover filter on work in place, in its own lanes of the histories: the high-cut (half
// the sum of the allpasses) or the low-cut (half their difference). The other filter's lanes
// are left as they were.
void runHighCut(float* work, int32_t frames, const CrossoverCoefficients& k, CrossoverMemory& memory);
void runLowCut(float* work, int32_t frames, const CrossoverCoefficients& k, CrossoverMemory& memory);

// The high-cut, then the low-cut on its output, on work in place. The four filter channels run
// in one vector, the low-cut kFilterSkew frames behind the high-cut, whose outputs wait in
// highOut. work needs kFilterSkew frames of room after the piece, highOut kFilterSkew frames
// of zeros before it and room for the piece after them.
constexpr int32_t kFilterSkew = 3;
void runBothCuts(float* work, float* highOut, int32_t frames, const CrossoverCoefficients& k,
                 CrossoverMemory& memory);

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
