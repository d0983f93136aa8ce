#include "delay_sections.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>

// Every operation here is one IEEE single-precision operation in the order the network
// defines, in vectors and in the scalar tails alike, so that both give the same samples.

namespace {

inline __m128 finiteOrZero(__m128 v) {
  // v - v is 0 for a finite v and NaN otherwise.
  return _mm_and_ps(v, _mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps()));
}

inline float finiteOrZero(float v) { return v - v == 0.0f ? v : 0.0f; }

// What a delay line is given: finite, then held within the ceiling (a max and a min, no branch).
inline __m128 lineValue(__m128 v, __m128 ceiling, __m128 floor) {
  return _mm_min_ps(_mm_max_ps(finiteOrZero(v), floor), ceiling);
}

inline float lineValue(float v) {
  return _mm_cvtss_f32(
      lineValue(_mm_set_ss(v), _mm_set_ss(kLineCeiling), _mm_set_ss(-kLineCeiling)));
}

inline float* slotOf(const LineCursor& line) {
  return line.buffer + (line.bufferLength - 1 - *line.pos);
}

inline int32_t framesToWrap(const LineCursor& line) { return *line.pos + 1; }

// frames is at most framesToWrap(line).
inline void advance(LineCursor& line, int32_t frames) {
  int32_t p = *line.pos - frames;
  *line.pos = p < 0 ? line.length - 1 : p;
}

inline int32_t minInt(int32_t a, int32_t b) { return a < b ? a : b; }

// One allpass stage on four successive frames: no slot is read again within four frames as
// long as the stage is at least four samples long.
inline __m128 allpass4(float* slots, __m128 s, __m128 g) {
  __m128 y = _mm_sub_ps(_mm_loadu_ps(slots), _mm_mul_ps(g, s));
  _mm_storeu_ps(slots, finiteOrZero(_mm_add_ps(_mm_mul_ps(g, y), s)));
  return y;
}

inline float allpass1(float* slot, float s, float g) {
  float y = *slot - g * s;
  *slot = finiteOrZero(g * y + s);
  return y;
}

// The four filter channels in registers while a piece runs (lanes as in CrossoverMemory).
struct CrossoverLanes {
  __m128 ap1Out, in1, in2, ap2Out1, ap2Out2;
};

struct CrossoverK {
  __m128 k1, k2, k3, sign;
};

// The effect object is not always 16-byte aligned (32-bit Windows heaps give 8), so the lanes
// in it are read and written unaligned.
inline CrossoverLanes loadLanes(const CrossoverMemory& m) {
  return {_mm_loadu_ps(m.ap1Out), _mm_loadu_ps(m.in1), _mm_loadu_ps(m.in2), _mm_loadu_ps(m.ap2Out1),
          _mm_loadu_ps(m.ap2Out2)};
}

inline void storeLanes(CrossoverMemory& m, const CrossoverLanes& f) {
  _mm_storeu_ps(m.ap1Out, f.ap1Out);
  _mm_storeu_ps(m.in1, f.in1);
  _mm_storeu_ps(m.in2, f.in2);
  _mm_storeu_ps(m.ap2Out1, f.ap2Out1);
  _mm_storeu_ps(m.ap2Out2, f.ap2Out2);
}

inline CrossoverK loadK(const CrossoverCoefficients& k) {
  return {_mm_loadu_ps(k.k1), _mm_loadu_ps(k.k2), _mm_loadu_ps(k.k3), _mm_loadu_ps(k.sign)};
}

// Lanes 0 and 1 from a, lanes 2 and 3 from b.
inline __m128 highFromLowFrom(__m128 a, __m128 b) {
  return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 1, 0));
}

inline CrossoverLanes highFromLowFrom(const CrossoverLanes& a, const CrossoverLanes& b) {
  return {highFromLowFrom(a.ap1Out, b.ap1Out), highFromLowFrom(a.in1, b.in1),
          highFromLowFrom(a.in2, b.in2), highFromLowFrom(a.ap2Out1, b.ap2Out1),
          highFromLowFrom(a.ap2Out2, b.ap2Out2)};
}

inline __m128 crossoverStep(CrossoverLanes& f, const CrossoverK& k, __m128 s) {
  __m128 a1 = _mm_add_ps(_mm_mul_ps(k.k1, _mm_sub_ps(s, f.ap1Out)), f.in1);
  __m128 a2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k.k2, _mm_sub_ps(s, f.ap2Out2)),
                                    _mm_mul_ps(k.k3, _mm_sub_ps(f.in1, f.ap2Out1))),
                         f.in2);
  f.ap1Out = a1;
  f.ap2Out2 = f.ap2Out1;
  f.ap2Out1 = a2;
  f.in2 = f.in1;
  f.in1 = s;
  // a1 + (-a2) is exactly a1 - a2.
  return _mm_mul_ps(_mm_add_ps(a1, _mm_xor_ps(a2, k.sign)), _mm_set1_ps(0.5f));
}

inline __m128 loadPair(const float* pair) {
  return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(pair)));
}

inline void storePair(float* pair, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(pair), v); }

inline void storePairHigh(float* pair, __m128 v) {
  _mm_storeh_pi(reinterpret_cast<__m64*>(pair), v);
}

// The filter lanes of one piece in registers. start: the histories as the piece found them.
// When both filters run, the low-cut's lanes take the high-cut's output of kFilterSkew frames
// before (the low half of y2), and highDone keeps the high-cut's lanes after the piece's last
// frame while they run on past it for the low-cut's last frames.
struct CrossoverPass {
  CrossoverK c;
  CrossoverLanes start, f, highDone;
  __m128 y1, y2;  // the outputs of the last two steps, newest first
};
static_assert(kFilterSkew == 2, "CrossoverPass keeps two outputs");

template <Cuts kCuts>
inline CrossoverPass beginCuts(const CrossoverRun& run) {
  CrossoverPass p = {};
  if (kCuts == Cuts::None) return p;
  p.c = loadK(*run.k);
  p.start = loadLanes(*run.memory);
  const CrossoverLanes zero = {};
  // The filter that is off runs in its lanes from zero on zeros (no denormals, nothing kept).
  p.f = kCuts == Cuts::High  ? highFromLowFrom(p.start, zero)
        : kCuts == Cuts::Low ? highFromLowFrom(zero, p.start)
                             : p.start;
  return p;
}

// One frame of the filters: pair holds the frame's left and right in its low half. The result
// goes into work in place, or kFilterSkew frames back when both run.
template <Cuts kCuts>
inline void cutFrame(CrossoverPass& p, __m128 pair, float* work, int32_t i) {
  const __m128 zero = _mm_setzero_ps();
  if (kCuts == Cuts::High) {
    storePair(work + 2 * i, crossoverStep(p.f, p.c, _mm_movelh_ps(pair, zero)));
  } else if (kCuts == Cuts::Low) {
    storePairHigh(work + 2 * i, crossoverStep(p.f, p.c, _mm_movelh_ps(zero, pair)));
  } else if (kCuts == Cuts::Both) {
    const __m128 y = crossoverStep(p.f, p.c, _mm_movelh_ps(pair, p.y2));
    p.y2 = p.y1;
    p.y1 = y;
    storePairHigh(work + 2 * (i - kFilterSkew), y);
  }
}

// The same for one of a piece's first frames: when both run, the low-cut's lanes have had
// no high-cut output before frame kFilterSkew (they ran on zeros) and start over there.
template <Cuts kCuts>
inline void cutFirstFrame(CrossoverPass& p, __m128 pair, float* work, int32_t i) {
  cutFrame<kCuts>(p, pair, work, i);
  if (kCuts == Cuts::Both && i == kFilterSkew - 1) p.f = highFromLowFrom(p.f, p.start);
}

// Four frames as two vectors of successive samples, left and right.
template <Cuts kCuts>
inline void cutGroup(CrossoverPass& p, __m128 l, __m128 r, float* work, int32_t i) {
  const __m128 low = _mm_unpacklo_ps(l, r), high = _mm_unpackhi_ps(l, r);
  const __m128 pairs[4] = {low, _mm_movehl_ps(low, low), high, _mm_movehl_ps(high, high)};
  if (kCuts == Cuts::Both && i < kFilterSkew) {
    for (int k = 0; k < 4; ++k) cutFirstFrame<kCuts>(p, pairs[k], work, i + k);
  } else {
    for (int k = 0; k < 4; ++k) cutFrame<kCuts>(p, pairs[k], work, i + k);
  }
}

template <Cuts kCuts>
inline void endCuts(CrossoverPass& p, float* work, int32_t frames, CrossoverMemory& memory) {
  if (kCuts == Cuts::High) {
    storeLanes(memory, highFromLowFrom(p.f, p.start));
  } else if (kCuts == Cuts::Low) {
    storeLanes(memory, highFromLowFrom(p.start, p.f));
  } else if (kCuts == Cuts::Both) {
    // The low-cut's last kFilterSkew frames: the high-cut lanes run on zeros and are put back.
    p.highDone = p.f;
    for (int32_t i = frames; i < frames + kFilterSkew; ++i)
      cutFirstFrame<kCuts>(p, _mm_setzero_ps(), work, i);
    storeLanes(memory, highFromLowFrom(p.highDone, p.f));
  }
}

// The largest of the four lanes (none is NaN: see delayRun).
inline float largestLane(__m128 v) {
  v = _mm_max_ps(v, _mm_movehl_ps(v, v));
  return _mm_cvtss_f32(_mm_max_ss(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))));
}

const __m128 kAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));

// The delay lines and the output mix over one run of frames in which neither line wraps.
template <bool kFromWork, bool kAdd>
void delayRun(const float* inL, const float* inR, const float* work, float* outL, float* outR,
              int32_t frames, float* lineL, float* lineR, bool vectors, const MixFactors& m,
              __m128& peakL, __m128& peakR, float peaks[2]) {
  int32_t i = 0;
  if (vectors) {
    const __m128 tiny = _mm_set1_ps(kDenormalGuard);
    const __m128 fbL = _mm_set1_ps(m.feedbackL), fbR = _mm_set1_ps(m.feedbackR);
    const __m128 xfL = _mm_set1_ps(m.crossFeedL), xfR = _mm_set1_ps(m.crossFeedR);
    const __m128 dryL = _mm_set1_ps(m.dryL), dryR = _mm_set1_ps(m.dryR);
    const __m128 wetL = _mm_set1_ps(m.wetL), wetR = _mm_set1_ps(m.wetR);
    const __m128 ceiling = _mm_set1_ps(kLineCeiling), floor = _mm_set1_ps(-kLineCeiling);
    for (; i + 4 <= frames; i += 4) {
      __m128 xL = _mm_add_ps(_mm_loadu_ps(inL + i), tiny);
      __m128 xR = _mm_add_ps(_mm_loadu_ps(inR + i), tiny);
      __m128 sL = xL, sR = xR;
      if (kFromWork) {
        __m128 a = _mm_loadu_ps(work + 2 * i), b = _mm_loadu_ps(work + 2 * i + 4);
        sL = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        sR = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      }
      __m128 dL = _mm_loadu_ps(lineL + i);
      __m128 dR = _mm_loadu_ps(lineR + i);
      const __m128 intoL = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dL, fbL), _mm_mul_ps(dR, xfR)), sL);
      _mm_storeu_ps(lineL + i, lineValue(intoL, ceiling, floor));
      const __m128 intoR = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dR, fbR), _mm_mul_ps(dL, xfL)), sR);
      _mm_storeu_ps(lineR + i, lineValue(intoR, ceiling, floor));
      __m128 yL = _mm_add_ps(_mm_mul_ps(xL, dryL), _mm_mul_ps(dL, wetL));
      __m128 yR = _mm_add_ps(_mm_mul_ps(xR, dryR), _mm_mul_ps(dR, wetR));
      // The running peak is the second operand, so a NaN output leaves it as it was.
      peakL = _mm_max_ps(_mm_and_ps(yL, kAbsMask), peakL);
      peakR = _mm_max_ps(_mm_and_ps(yR, kAbsMask), peakR);
      if (kAdd) {
        yL = _mm_add_ps(_mm_loadu_ps(outL + i), yL);
        yR = _mm_add_ps(_mm_loadu_ps(outR + i), yR);
      }
      _mm_storeu_ps(outL + i, yL);
      _mm_storeu_ps(outR + i, yR);
    }
  }
  for (; i < frames; ++i) {
    float xL = inL[i] + kDenormalGuard, xR = inR[i] + kDenormalGuard;
    float sL = kFromWork ? work[2 * i] : xL, sR = kFromWork ? work[2 * i + 1] : xR;
    float dL = lineL[i], dR = lineR[i];
    lineL[i] = lineValue(dL * m.feedbackL + dR * m.crossFeedR + sL);
    lineR[i] = lineValue(dR * m.feedbackR + dL * m.crossFeedL + sR);
    float yL = xL * m.dryL + dL * m.wetL, yR = xR * m.dryR + dR * m.wetR;
    float aL = std::fabs(yL), aR = std::fabs(yR);
    if (aL > peaks[0]) peaks[0] = aL;
    if (aR > peaks[1]) peaks[1] = aR;
    if (kAdd) {
      outL[i] += yL;
      outR[i] += yR;
    } else {
      outL[i] = yL;
      outR[i] = yR;
    }
  }
}

template <bool kFromWork, bool kAdd>
void delayAndMixRuns(const float* inL, const float* inR, const float* work, float* outL,
                     float* outR, int32_t frames, LineCursor& lineL, LineCursor& lineR,
                     const MixFactors& mix, float peaks[2]) {
  // Four frames at once need both lines at least four samples long (see allpass4).
  const bool vectors = lineL.length >= 4 && lineR.length >= 4;
  __m128 peakL = _mm_setzero_ps(), peakR = _mm_setzero_ps();
  for (int32_t done = 0; done < frames;) {
    int32_t run = minInt(frames - done, minInt(framesToWrap(lineL), framesToWrap(lineR)));
    delayRun<kFromWork, kAdd>(inL + done, inR + done, kFromWork ? work + 2 * done : nullptr,
                              outL + done, outR + done, run, slotOf(lineL), slotOf(lineR), vectors,
                              mix, peakL, peakR, peaks);
    advance(lineL, run);
    advance(lineR, run);
    done += run;
  }
  const float l = largestLane(peakL), r = largestLane(peakR);
  if (l > peaks[0]) peaks[0] = l;
  if (r > peaks[1]) peaks[1] = r;
}

}  // namespace

namespace {

template <Cuts kCuts>
void diffuseAndCutPiece(const float* inL, const float* inR, float* work, int32_t frames,
                        LineCursor lines[4], float g1, float g2, const CrossoverRun& cuts) {
  bool vectors = true;
  for (int k = 0; k < 4; ++k) vectors = vectors && lines[k].length >= 4;
  const __m128 tiny = _mm_set1_ps(kDenormalGuard);
  const __m128 vg1 = _mm_set1_ps(g1), vg2 = _mm_set1_ps(g2);
  CrossoverPass pass = beginCuts<kCuts>(cuts);
  for (int32_t done = 0; done < frames;) {
    int32_t run = frames - done;
    for (int k = 0; k < 4; ++k) run = minInt(run, framesToWrap(lines[k]));
    float* left1 = slotOf(lines[0]);
    float* right1 = slotOf(lines[1]);
    float* left2 = slotOf(lines[2]);
    float* right2 = slotOf(lines[3]);
    const float* xL = inL + done;
    const float* xR = inR + done;
    float* s = work + 2 * done;
    int32_t i = 0;
    if (vectors) {
      for (; i + 4 <= run; i += 4) {
        __m128 l = _mm_add_ps(_mm_loadu_ps(xL + i), tiny);
        l = allpass4(left2 + i, allpass4(left1 + i, l, vg1), vg2);
        __m128 r = _mm_add_ps(_mm_loadu_ps(xR + i), tiny);
        r = allpass4(right2 + i, allpass4(right1 + i, r, vg1), vg2);
        if (kCuts == Cuts::None) {
          _mm_storeu_ps(s + 2 * i, _mm_unpacklo_ps(l, r));
          _mm_storeu_ps(s + 2 * i + 4, _mm_unpackhi_ps(l, r));
        } else {
          cutGroup<kCuts>(pass, l, r, work, done + i);
        }
      }
    }
    for (; i < run; ++i) {
      s[2 * i] = allpass1(left2 + i, allpass1(left1 + i, xL[i] + kDenormalGuard, g1), g2);
      s[2 * i + 1] = allpass1(right2 + i, allpass1(right1 + i, xR[i] + kDenormalGuard, g1), g2);
      cutFirstFrame<kCuts>(pass, loadPair(s + 2 * i), work, done + i);
    }
    for (int k = 0; k < 4; ++k) advance(lines[k], run);
    done += run;
  }
  endCuts<kCuts>(pass, work, frames, *cuts.memory);
}

template <Cuts kCuts>
void guardAndCutPiece(const float* inL, const float* inR, float* work, int32_t frames,
                      const CrossoverRun& cuts) {
  for (int32_t i = 0; i < frames; ++i) {
    work[2 * i] = inL[i] + kDenormalGuard;
    work[2 * i + 1] = inR[i] + kDenormalGuard;
  }
  CrossoverPass pass = beginCuts<kCuts>(cuts);
  int32_t i = 0;
  for (; i < frames && i < kFilterSkew; ++i)
    cutFirstFrame<kCuts>(pass, loadPair(work + 2 * i), work, i);
  for (; i < frames; ++i) cutFrame<kCuts>(pass, loadPair(work + 2 * i), work, i);
  endCuts<kCuts>(pass, work, frames, *cuts.memory);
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

static_assert(offsetof(FilterState, ap2Out) == 4 && offsetof(FilterState, in2) == 8 &&
                  offsetof(FilterState, in1) == 12 && offsetof(FilterState, ap2Out2) == 16 &&
                  offsetof(FilterState, ap2Out1) == 20,
              "a record is ap1Out, ap2Out, in2, in1, ap2Out2, ap2Out1");

void finishCrossover(CrossoverMemory& memory, FilterState& highL, FilterState& highR,
                     FilterState& lowL, FilterState& lowR) {
  CrossoverLanes f = loadLanes(memory);
  f = {finiteOrZero(f.ap1Out), finiteOrZero(f.in1), finiteOrZero(f.in2), finiteOrZero(f.ap2Out1),
       finiteOrZero(f.ap2Out2)};
  storeLanes(memory, f);
  // Lanes to records: the first four floats of a record (ap1Out, ap2Out, in2, in1) as one
  // column of the transposed rows, then its last two (ap2Out2, ap2Out1) as a pair.
  __m128 first[4] = {f.ap1Out, f.ap2Out1, f.in2, f.in1};
  _MM_TRANSPOSE4_PS(first[0], first[1], first[2], first[3]);
  const __m128 lastLow = _mm_unpacklo_ps(f.ap2Out2, f.ap2Out1);
  const __m128 lastHigh = _mm_unpackhi_ps(f.ap2Out2, f.ap2Out1);
  const __m128 last[4] = {lastLow, _mm_movehl_ps(lastLow, lastLow), lastHigh,
                          _mm_movehl_ps(lastHigh, lastHigh)};
  FilterState* records[4] = {&highL, &highR, &lowL, &lowR};
  for (int c = 0; c < 4; ++c) {
    _mm_storeu_ps(&records[c]->ap1Out, first[c]);
    storePair(&records[c]->ap2Out2, last[c]);
  }
}

void delayAndMix(const float* inL, const float* inR, const float* work, float* outL, float* outR,
                 int32_t frames, LineCursor& lineL, LineCursor& lineR, const MixFactors& mix,
                 OutputMode mode, float peaks[2]) {
  const bool add = mode == OutputMode::Add;
  if (work && add)
    delayAndMixRuns<true, true>(inL, inR, work, outL, outR, frames, lineL, lineR, mix, peaks);
  else if (work)
    delayAndMixRuns<true, false>(inL, inR, work, outL, outR, frames, lineL, lineR, mix, peaks);
  else if (add)
    delayAndMixRuns<false, true>(inL, inR, nullptr, outL, outR, frames, lineL, lineR, mix, peaks);
  else
    delayAndMixRuns<false, false>(inL, inR, nullptr, outL, outR, frames, lineL, lineR, mix, peaks);
}
