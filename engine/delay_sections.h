// The sections of the delay network, each run over a piece of a block: diffusion, the crossover
// filters, and the delay lines with the output mix. Audio thread only. Two builds give the same
// samples: delay_sections.cpp (x86, left and right together in SSE2 registers, the lines four
// frames at a time between wraps) and delay_sections_portable.cpp (plain C++, frame by frame).
#pragma once

#include <cstdint>

#include "section_types.h"

// in + guard through the two allpass stages of each channel, then the filters, into work.
// lines: left 1, right 1, left 2, right 2. The filters run frame by frame right behind the
// diffusers, so that the filters' recursion and the diffusers' independent work overlap.
void diffuseAndCut(const float* inL, const float* inR, float* work, int32_t frames,
                   LineCursor lines[4], float g1, float g2, const CrossoverRun& cuts);

// work = in + guard, then the filters (the diffusers being off).
void guardAndCut(const float* inL, const float* inR, float* work, int32_t frames,
                 const CrossoverRun& cuts);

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
