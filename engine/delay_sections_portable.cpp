// The sections of the delay network in plain C++, one frame at a time: the build for processors
// without SSE2 (64-bit ARM). Every operation is the same IEEE single-precision operation, in the
// same order, as in the SSE2 sections, so both give the same samples.
#include <cmath>

#include "delay_sections.h"

namespace {

inline float finiteOrZero(float v) { return v - v == 0.0f ? v : 0.0f; }

// What a delay line is given: finite, then held within the ceiling by a max and a min (one
// instruction each on 64-bit ARM, no branch; no NaN reaches them, so they are exact).
inline float lineValue(float v) {
  return std::fmin(std::fmax(finiteOrZero(v), -kLineCeiling), kLineCeiling);
}

inline float* slotOf(const LineCursor& line) {
  return line.buffer + (line.bufferLength - 1 - *line.pos);
}

inline void stepOn(LineCursor& line) {
  const int32_t p = *line.pos - 1;
  *line.pos = p < 0 ? line.length - 1 : p;
}

// One allpass stage on one sample; the line moves on by one.
inline float allpass(LineCursor& line, float s, float g) {
  float* slot = slotOf(line);
  const float y = *slot - g * s;
  *slot = finiteOrZero(g * y + s);
  stepOn(line);
  return y;
}

// Lanes of CrossoverMemory and CrossoverCoefficients.
enum Lane { kHighL = 0, kHighR = 1, kLowL = 2, kLowR = 3 };

// One filter channel on one sample: half the sum of the two allpasses (high-cut) or half their
// difference (low-cut).
inline float crossoverStep(CrossoverMemory& m, const CrossoverCoefficients& k, int lane,
                           bool lowCut, float s) {
  const float a1 = k.k1[lane] * (s - m.ap1Out[lane]) + m.in1[lane];
  const float a2 = (k.k2[lane] * (s - m.ap2Out2[lane]) +
                    k.k3[lane] * (m.in1[lane] - m.ap2Out1[lane])) +
                   m.in2[lane];
  m.ap1Out[lane] = a1;
  m.ap2Out2[lane] = m.ap2Out1[lane];
  m.ap2Out1[lane] = a2;
  m.in2[lane] = m.in1[lane];
  m.in1[lane] = s;
  return (lowCut ? a1 - a2 : a1 + a2) * 0.5f;
}

// The filters that run on one frame of the working signal, in place: high-cut, then low-cut.
template <Cuts kCuts>
inline void cutFrame(const CrossoverRun& run, float* pair) {
  CrossoverMemory& m = *run.memory;
  const CrossoverCoefficients& k = *run.k;
  if (kCuts == Cuts::High || kCuts == Cuts::Both) {
    pair[0] = crossoverStep(m, k, kHighL, false, pair[0]);
    pair[1] = crossoverStep(m, k, kHighR, false, pair[1]);
  }
  if (kCuts == Cuts::Low || kCuts == Cuts::Both) {
    pair[0] = crossoverStep(m, k, kLowL, true, pair[0]);
    pair[1] = crossoverStep(m, k, kLowR, true, pair[1]);
  }
}

template <Cuts kCuts>
void diffuseAndCutPiece(const float* inL, const float* inR, float* work, int32_t frames,
                        LineCursor lines[4], float g1, float g2, const CrossoverRun& cuts) {
  for (int32_t i = 0; i < frames; ++i) {
    float* pair = work + 2 * i;
    pair[0] = allpass(lines[2], allpass(lines[0], inL[i] + kDenormalGuard, g1), g2);
    pair[1] = allpass(lines[3], allpass(lines[1], inR[i] + kDenormalGuard, g1), g2);
    cutFrame<kCuts>(cuts, pair);
  }
}

template <Cuts kCuts>
void guardAndCutPiece(const float* inL, const float* inR, float* work, int32_t frames,
                      const CrossoverRun& cuts) {
  for (int32_t i = 0; i < frames; ++i) {
    float* pair = work + 2 * i;
    pair[0] = inL[i] + kDenormalGuard;
    pair[1] = inR[i] + kDenormalGuard;
    cutFrame<kCuts>(cuts, pair);
  }
}

template <bool kFromWork, bool kAdd>
void delayAndMixFrames(const float* inL, const float* inR, const float* work, float* outL,
                       float* outR, int32_t frames, LineCursor& lineL, LineCursor& lineR,
                       const MixFactors& m, float peaks[2]) {
  for (int32_t i = 0; i < frames; ++i) {
    const float xL = inL[i] + kDenormalGuard, xR = inR[i] + kDenormalGuard;
    const float sL = kFromWork ? work[2 * i] : xL, sR = kFromWork ? work[2 * i + 1] : xR;
    float* slotL = slotOf(lineL);
    float* slotR = slotOf(lineR);
    const float dL = *slotL, dR = *slotR;
    *slotL = lineValue(dL * m.feedbackL + dR * m.crossFeedR + sL);
    *slotR = lineValue(dR * m.feedbackR + dL * m.crossFeedL + sR);
    stepOn(lineL);
    stepOn(lineR);
    const float yL = xL * m.dryL + dL * m.wetL, yR = xR * m.dryR + dR * m.wetR;
    const float aL = std::fabs(yL), aR = std::fabs(yR);
    if (aL > peaks[0]) peaks[0] = aL;  // a NaN output leaves the peak as it was
    if (aR > peaks[1]) peaks[1] = aR;
    outL[i] = kAdd ? outL[i] + yL : yL;
    outR[i] = kAdd ? outR[i] + yR : yR;
  }
}

inline void copyRecord(const CrossoverMemory& m, int lane, FilterState& record) {
  record.ap1Out = m.ap1Out[lane];
  record.ap2Out = m.ap2Out1[lane];
  record.in2 = m.in2[lane];
  record.in1 = m.in1[lane];
  record.ap2Out2 = m.ap2Out2[lane];
  record.ap2Out1 = m.ap2Out1[lane];
}

}  // namespace

// clang-format off
void diffuseAndCut(const float* inL, const float* inR, float* work, int32_t frames, LineCursor lines[4],
                   float g1, float g2, const CrossoverRun& cuts) {
  switch (cuts.cuts) {
    case Cuts::None: diffuseAndCutPiece<Cuts::None>(inL, inR, work, frames, lines, g1, g2, cuts); break;
    case Cuts::High: diffuseAndCutPiece<Cuts::High>(inL, inR, work, frames, lines, g1, g2, cuts); break;
    case Cuts::Low: diffuseAndCutPiece<Cuts::Low>(inL, inR, work, frames, lines, g1, g2, cuts); break;
    case Cuts::Both: diffuseAndCutPiece<Cuts::Both>(inL, inR, work, frames, lines, g1, g2, cuts); break;
  }
}
// clang-format on

void guardAndCut(const float* inL, const float* inR, float* work, int32_t frames,
                 const CrossoverRun& cuts) {
  switch (cuts.cuts) {
    case Cuts::None: guardAndCutPiece<Cuts::None>(inL, inR, work, frames, cuts); break;
    case Cuts::High: guardAndCutPiece<Cuts::High>(inL, inR, work, frames, cuts); break;
    case Cuts::Low: guardAndCutPiece<Cuts::Low>(inL, inR, work, frames, cuts); break;
    case Cuts::Both: guardAndCutPiece<Cuts::Both>(inL, inR, work, frames, cuts); break;
  }
}

void finishCrossover(CrossoverMemory& memory, FilterState& highL, FilterState& highR,
                     FilterState& lowL, FilterState& lowR) {
  for (int c = 0; c < 4; ++c) {
    memory.ap1Out[c] = finiteOrZero(memory.ap1Out[c]);
    memory.in1[c] = finiteOrZero(memory.in1[c]);
    memory.in2[c] = finiteOrZero(memory.in2[c]);
    memory.ap2Out1[c] = finiteOrZero(memory.ap2Out1[c]);
    memory.ap2Out2[c] = finiteOrZero(memory.ap2Out2[c]);
  }
  copyRecord(memory, kHighL, highL);
  copyRecord(memory, kHighR, highR);
  copyRecord(memory, kLowL, lowL);
  copyRecord(memory, kLowR, lowR);
}

void delayAndMix(const float* inL, const float* inR, const float* work, float* outL, float* outR,
                 int32_t frames, LineCursor& lineL, LineCursor& lineR, const MixFactors& mix,
                 OutputMode mode, float peaks[2]) {
  const bool add = mode == OutputMode::Add;
  if (work && add)
    delayAndMixFrames<true, true>(inL, inR, work, outL, outR, frames, lineL, lineR, mix, peaks);
  else if (work)
    delayAndMixFrames<true, false>(inL, inR, work, outL, outR, frames, lineL, lineR, mix, peaks);
  else if (add)
    delayAndMixFrames<false, true>(inL, inR, nullptr, outL, outR, frames, lineL, lineR, mix, peaks);
  else
    delayAndMixFrames<false, false>(inL, inR, nullptr, outL, outR, frames, lineL, lineR, mix,
                                    peaks);
}
