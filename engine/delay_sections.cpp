#include "delay_sections.h"

#include <emmintrin.h>

#include <cmath>

// Every operation here is one IEEE single-precision operation in the order the network
// defines, in vectors and in the scalar tails alike, so that both give the same samples.

namespace {

inline __m128 finiteOrZero(__m128 v) {
  // v - v is 0 for a finite v and NaN otherwise.
  return _mm_and_ps(v, _mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps()));
}

inline float finiteOrZero(float v) { return v - v == 0.0f ? v : 0.0f; }

inline float* slotOf(const LineCursor& line) { return line.buffer + (line.bufferLength - 1 - *line.pos); }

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

// Both channels of one crossover filter, lanes (left, right, 0, 0).
struct CrossoverLanes {
  __m128 ap1Out, in1, in2, ap2Out1, ap2Out2;
  __m128 k1, k2, k3;
  __m128 sign;  // 0 for the high-cut's sum, the sign bit for the low-cut's difference
};

CrossoverLanes loadCrossover(const FilterCoefficients& k, const FilterState& l, const FilterState& r,
                             bool difference) {
  CrossoverLanes f;
  f.ap1Out = _mm_setr_ps(l.ap1Out, r.ap1Out, 0.0f, 0.0f);
  f.in1 = _mm_setr_ps(l.in1, r.in1, 0.0f, 0.0f);
  f.in2 = _mm_setr_ps(l.in2, r.in2, 0.0f, 0.0f);
  f.ap2Out1 = _mm_setr_ps(l.ap2Out1, r.ap2Out1, 0.0f, 0.0f);
  f.ap2Out2 = _mm_setr_ps(l.ap2Out2, r.ap2Out2, 0.0f, 0.0f);
  f.k1 = _mm_set1_ps(k.k1);
  f.k2 = _mm_set1_ps(k.k2);
  f.k3 = _mm_set1_ps(k.k3);
  f.sign = difference ? _mm_set1_ps(-0.0f) : _mm_setzero_ps();
  return f;
}

inline float lane(__m128 v, int index) {
  alignas(16) float values[4];
  _mm_store_ps(values, v);
  return values[index];
}

void storeCrossover(const CrossoverLanes& f, FilterState& l, FilterState& r, int32_t frames) {
  if (frames == 0) return;
  FilterState* states[2] = {&l, &r};
  for (int c = 0; c < 2; ++c) {
    FilterState& s = *states[c];
    s.ap1Out = lane(f.ap1Out, c);
    s.in1 = lane(f.in1, c);
    s.in2 = lane(f.in2, c);
    s.ap2Out1 = lane(f.ap2Out1, c);
    s.ap2Out2 = lane(f.ap2Out2, c);
    s.ap2Out = s.ap2Out1;
  }
}

inline __m128 crossoverStep(CrossoverLanes& f, __m128 s) {
  __m128 a1 = _mm_add_ps(_mm_mul_ps(f.k1, _mm_sub_ps(s, f.ap1Out)), f.in1);
  __m128 a2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(f.k2, _mm_sub_ps(s, f.ap2Out2)),
                                    _mm_mul_ps(f.k3, _mm_sub_ps(f.in1, f.ap2Out1))),
                         f.in2);
  f.ap1Out = a1;
  f.ap2Out2 = f.ap2Out1;
  f.ap2Out1 = a2;
  f.in2 = f.in1;
  f.in1 = s;
  // a1 + (-a2) is exactly a1 - a2.
  return _mm_mul_ps(_mm_add_ps(a1, _mm_xor_ps(a2, f.sign)), _mm_set1_ps(0.5f));
}

inline __m128 loadPair(const float* left, const float* right, int32_t i) {
  return _mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i));
}

inline void storePair(float* left, float* right, int32_t i, __m128 v) {
  _mm_store_ss(left + i, v);
  _mm_store_ss(right + i, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

void runOneCut(float* left, float* right, int32_t frames, const FilterCoefficients& k,
               FilterState& stateL, FilterState& stateR, bool difference) {
  CrossoverLanes f = loadCrossover(k, stateL, stateR, difference);
  for (int32_t i = 0; i < frames; ++i) storePair(left, right, i, crossoverStep(f, loadPair(left, right, i)));
  storeCrossover(f, stateL, stateR, frames);
}

const __m128 kAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));

// The delay lines and the output mix over one run of frames in which neither line wraps.
template <bool kFromWork, bool kAdd>
void delayRun(const float* inL, const float* inR, const float* workL, const float* workR,
              float* outL, float* outR, int32_t frames, float* lineL, float* lineR,
              bool vectors, const MixFactors& m, __m128& peakL, __m128& peakR, float peaks[2]) {
  int32_t i = 0;
  if (vectors) {
    const __m128 tiny = _mm_set1_ps(kDenormalGuard);
    const __m128 fbL = _mm_set1_ps(m.feedbackL), fbR = _mm_set1_ps(m.feedbackR);
    const __m128 xfL = _mm_set1_ps(m.crossFeedL), xfR = _mm_set1_ps(m.crossFeedR);
    const __m128 dryL = _mm_set1_ps(m.dryL), dryR = _mm_set1_ps(m.dryR);
    const __m128 wetL = _mm_set1_ps(m.wetL), wetR = _mm_set1_ps(m.wetR);
    for (; i + 4 <= frames; i += 4) {
      __m128 xL = _mm_add_ps(_mm_loadu_ps(inL + i), tiny);
      __m128 xR = _mm_add_ps(_mm_loadu_ps(inR + i), tiny);
      __m128 sL = kFromWork ? _mm_loadu_ps(workL + i) : xL;
      __m128 sR = kFromWork ? _mm_loadu_ps(workR + i) : xR;
      __m128 dL = _mm_loadu_ps(lineL + i);
      __m128 dR = _mm_loadu_ps(lineR + i);
      _mm_storeu_ps(lineL + i, finiteOrZero(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dL, fbL), _mm_mul_ps(dR, xfR)), sL)));
      _mm_storeu_ps(lineR + i, finiteOrZero(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dR, fbR), _mm_mul_ps(dL, xfL)), sR)));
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
    float sL = kFromWork ? workL[i] : xL, sR = kFromWork ? workR[i] : xR;
    float dL = lineL[i], dR = lineR[i];
    lineL[i] = finiteOrZero(dL * m.feedbackL + dR * m.crossFeedR + sL);
    lineR[i] = finiteOrZero(dR * m.feedbackR + dL * m.crossFeedL + sR);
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
void delayAndMixRuns(const float* inL, const float* inR, const float* workL, const float* workR,
                     float* outL, float* outR, int32_t frames, LineCursor& lineL, LineCursor& lineR,
                     const MixFactors& mix, float peaks[2]) {
  // Four frames at once need both lines at least four samples long (see allpass4).
  const bool vectors = lineL.length >= 4 && lineR.length >= 4;
  __m128 peakL = _mm_setzero_ps(), peakR = _mm_setzero_ps();
  for (int32_t done = 0; done < frames;) {
    int32_t run = minInt(frames - done, minInt(framesToWrap(lineL), framesToWrap(lineR)));
    delayRun<kFromWork, kAdd>(inL + done, inR + done, workL + done, workR + done, outL + done,
                              outR + done, run, slotOf(lineL), slotOf(lineR), vectors, mix, peakL,
                              peakR, peaks);
    advance(lineL, run);
    advance(lineR, run);
    done += run;
  }
  for (int k = 0; k < 4; ++k) {
    float l = lane(peakL, k), r = lane(peakR, k);
    if (l > peaks[0]) peaks[0] = l;
    if (r > peaks[1]) peaks[1] = r;
  }
}

}  // namespace

void diffuse(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
             LineCursor lines[4], float g1, float g2) {
  bool vectors = true;
  for (int k = 0; k < 4; ++k) vectors = vectors && lines[k].length >= 4;
  const __m128 tiny = _mm_set1_ps(kDenormalGuard);
  const __m128 vg1 = _mm_set1_ps(g1), vg2 = _mm_set1_ps(g2);
  for (int32_t done = 0; done < frames;) {
    int32_t run = frames - done;
    for (int k = 0; k < 4; ++k) run = minInt(run, framesToWrap(lines[k]));
    float* left1 = slotOf(lines[0]);
    float* right1 = slotOf(lines[1]);
    float* left2 = slotOf(lines[2]);
    float* right2 = slotOf(lines[3]);
    const float* xL = inL + done;
    const float* xR = inR + done;
    float* sL = outL + done;
    float* sR = outR + done;
    int32_t i = 0;
    if (vectors) {
      for (; i + 4 <= run; i += 4) {
        __m128 l = _mm_add_ps(_mm_loadu_ps(xL + i), tiny);
        l = allpass4(left1 + i, l, vg1);
        _mm_storeu_ps(sL + i, allpass4(left2 + i, l, vg2));
        __m128 r = _mm_add_ps(_mm_loadu_ps(xR + i), tiny);
        r = allpass4(right1 + i, r, vg1);
        _mm_storeu_ps(sR + i, allpass4(right2 + i, r, vg2));
      }
    }
    for (; i < run; ++i) {
      sL[i] = allpass1(left2 + i, allpass1(left1 + i, xL[i] + kDenormalGuard, g1), g2);
      sR[i] = allpass1(right2 + i, allpass1(right1 + i, xR[i] + kDenormalGuard, g1), g2);
    }
    for (int k = 0; k < 4; ++k) advance(lines[k], run);
    done += run;
  }
}

void addDenormalGuard(const float* inL, const float* inR, float* outL, float* outR, int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    outL[i] = inL[i] + kDenormalGuard;
    outR[i] = inR[i] + kDenormalGuard;
  }
}

void runHighCut(float* left, float* right, int32_t frames, const FilterCoefficients& k,
                FilterState& stateL, FilterState& stateR) {
  runOneCut(left, right, frames, k, stateL, stateR, false);
}

void runLowCut(float* left, float* right, int32_t frames, const FilterCoefficients& k,
               FilterState& stateL, FilterState& stateR) {
  runOneCut(left, right, frames, k, stateL, stateR, true);
}

void runBothCuts(float* left, float* right, int32_t frames, const FilterCoefficients& high,
                 FilterState& highL, FilterState& highR, const FilterCoefficients& low,
                 FilterState& lowL, FilterState& lowR) {
  CrossoverLanes h = loadCrossover(high, highL, highR, false);
  CrossoverLanes l = loadCrossover(low, lowL, lowR, true);
  for (int32_t i = 0; i < frames; ++i)
    storePair(left, right, i, crossoverStep(l, crossoverStep(h, loadPair(left, right, i))));
  storeCrossover(h, highL, highR, frames);
  storeCrossover(l, lowL, lowR, frames);
}

void delayAndMix(const float* inL, const float* inR, const float* workL, const float* workR,
                 float* outL, float* outR, int32_t frames, LineCursor& lineL, LineCursor& lineR,
                 const MixFactors& mix, OutputMode mode, float peaks[2]) {
  const bool add = mode == OutputMode::Add;
  if (workL && add)
    delayAndMixRuns<true, true>(inL, inR, workL, workR, outL, outR, frames, lineL, lineR, mix, peaks);
  else if (workL)
    delayAndMixRuns<true, false>(inL, inR, workL, workR, outL, outR, frames, lineL, lineR, mix, peaks);
  else if (add)
    delayAndMixRuns<false, true>(inL, inR, inL, inR, outL, outR, frames, lineL, lineR, mix, peaks);
  else
    delayAndMixRuns<false, false>(inL, inR, inL, inR, outL, outR, frames, lineL, lineR, mix, peaks);
}

void scrubFilterState(FilterState& state) {
  float* values[6] = {&state.ap1Out, &state.ap2Out, &state.in2,
                      &state.in1,    &state.ap2Out2, &state.ap2Out1};
  for (float* v : values) *v = finiteOrZero(*v);
}
