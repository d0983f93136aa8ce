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

// Crossover filter channels side by side in one vector: lanes (left, right) of one filter, or
// (high-cut left, high-cut right, low-cut left, low-cut right).
struct CrossoverLanes {
  __m128 ap1Out, in1, in2, ap2Out1, ap2Out2;
  __m128 k1, k2, k3;
  __m128 sign;  // 0 in a high-cut's lanes (half the sum), the sign bit in a low-cut's
};

struct LaneSource {
  const FilterState* state;
  const FilterCoefficients* k;
  bool difference;
};

CrossoverLanes loadCrossover(const LaneSource (&lanes)[4]) {
  float v[9][4];
  for (int c = 0; c < 4; ++c) {
    const FilterState& s = *lanes[c].state;
    const float values[9] = {s.ap1Out, s.in1, s.in2, s.ap2Out1, s.ap2Out2, lanes[c].k->k1,
                             lanes[c].k->k2, lanes[c].k->k3, lanes[c].difference ? -0.0f : 0.0f};
    for (int m = 0; m < 9; ++m) v[m][c] = values[m];
  }
  CrossoverLanes f;
  __m128* members[9] = {&f.ap1Out, &f.in1, &f.in2, &f.ap2Out1, &f.ap2Out2, &f.k1, &f.k2, &f.k3, &f.sign};
  for (int m = 0; m < 9; ++m) *members[m] = _mm_loadu_ps(v[m]);
  return f;
}

void storeLanes(const CrossoverLanes& f, FilterState* lanes[4]) {
  float v[5][4];
  const __m128 members[5] = {f.ap1Out, f.in1, f.in2, f.ap2Out1, f.ap2Out2};
  for (int m = 0; m < 5; ++m) _mm_storeu_ps(v[m], members[m]);
  for (int c = 0; c < 4; ++c) {
    if (!lanes[c]) continue;
    FilterState& s = *lanes[c];
    s.ap1Out = v[0][c];
    s.in1 = v[1][c];
    s.in2 = v[2][c];
    s.ap2Out1 = v[3][c];
    s.ap2Out2 = v[4][c];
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

inline __m128 loadPair(const float* pair) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(pair))); }

inline void storePair(float* pair, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(pair), v); }

void runOneCut(float* work, int32_t frames, const FilterCoefficients& k, FilterState& stateL,
               FilterState& stateR, bool difference) {
  const FilterState zero = {};
  const LaneSource lanes[4] = {{&stateL, &k, difference}, {&stateR, &k, difference},
                               {&zero, &k, difference}, {&zero, &k, difference}};
  CrossoverLanes f = loadCrossover(lanes);
  for (int32_t i = 0; i < frames; ++i) storePair(work + 2 * i, crossoverStep(f, loadPair(work + 2 * i)));
  FilterState* out[4] = {&stateL, &stateR, nullptr, nullptr};
  if (frames > 0) storeLanes(f, out);
}

// Lanes 0 and 1 from a, lanes 2 and 3 from b.
inline __m128 highFromLowFrom(__m128 a, __m128 b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 1, 0)); }

void takeLowCutLanes(CrossoverLanes& f, const CrossoverLanes& from) {
  f.ap1Out = highFromLowFrom(f.ap1Out, from.ap1Out);
  f.in1 = highFromLowFrom(f.in1, from.in1);
  f.in2 = highFromLowFrom(f.in2, from.in2);
  f.ap2Out1 = highFromLowFrom(f.ap2Out1, from.ap2Out1);
  f.ap2Out2 = highFromLowFrom(f.ap2Out2, from.ap2Out2);
}

// Frames [from, to) of the skewed pair: the high-cut on frame k, the low-cut on frame k - skew.
inline void runSkewed(CrossoverLanes& f, float* work, float* highOut, int32_t from, int32_t to) {
  for (int32_t k = from; k < to; ++k) {
    __m128 s = _mm_loadh_pi(loadPair(work + 2 * k), reinterpret_cast<const __m64*>(highOut + 2 * (k - kFilterSkew)));
    __m128 y = crossoverStep(f, s);
    storePair(highOut + 2 * k, y);
    _mm_storeh_pi(reinterpret_cast<__m64*>(work + 2 * (k - kFilterSkew)), y);
  }
}

inline float lane(__m128 v, int index) {
  alignas(16) float values[4];
  _mm_store_ps(values, v);
  return values[index];
}

const __m128 kAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));

// The delay lines and the output mix over one run of frames in which neither line wraps.
template <bool kFromWork, bool kAdd>
void delayRun(const float* inL, const float* inR, const float* work, float* outL, float* outR, int32_t frames, float* lineL, float* lineR,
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
      __m128 sL = xL, sR = xR;
      if (kFromWork) {
        __m128 a = _mm_loadu_ps(work + 2 * i), b = _mm_loadu_ps(work + 2 * i + 4);
        sL = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        sR = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      }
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
    float sL = kFromWork ? work[2 * i] : xL, sR = kFromWork ? work[2 * i + 1] : xR;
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
void delayAndMixRuns(const float* inL, const float* inR, const float* work, float* outL, float* outR, int32_t frames, LineCursor& lineL, LineCursor& lineR,
                     const MixFactors& mix, float peaks[2]) {
  // Four frames at once need both lines at least four samples long (see allpass4).
  const bool vectors = lineL.length >= 4 && lineR.length >= 4;
  __m128 peakL = _mm_setzero_ps(), peakR = _mm_setzero_ps();
  for (int32_t done = 0; done < frames;) {
    int32_t run = minInt(frames - done, minInt(framesToWrap(lineL), framesToWrap(lineR)));
    delayRun<kFromWork, kAdd>(inL + done, inR + done, work + 2 * done, outL + done, outR + done, run, slotOf(lineL), slotOf(lineR), vectors, mix, peakL,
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

void diffuse(const float* inL, const float* inR, float* work, int32_t frames, LineCursor lines[4],
             float g1, float g2) {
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
    float* s = work + 2 * done;
    int32_t i = 0;
    if (vectors) {
      for (; i + 4 <= run; i += 4) {
        __m128 l = _mm_add_ps(_mm_loadu_ps(xL + i), tiny);
        l = allpass4(left2 + i, allpass4(left1 + i, l, vg1), vg2);
        __m128 r = _mm_add_ps(_mm_loadu_ps(xR + i), tiny);
        r = allpass4(right2 + i, allpass4(right1 + i, r, vg1), vg2);
        _mm_storeu_ps(s + 2 * i, _mm_unpacklo_ps(l, r));
        _mm_storeu_ps(s + 2 * i + 4, _mm_unpackhi_ps(l, r));
      }
    }
    for (; i < run; ++i) {
      s[2 * i] = allpass1(left2 + i, allpass1(left1 + i, xL[i] + kDenormalGuard, g1), g2);
      s[2 * i + 1] = allpass1(right2 + i, allpass1(right1 + i, xR[i] + kDenormalGuard, g1), g2);
    }
    for (int k = 0; k < 4; ++k) advance(lines[k], run);
    done += run;
  }
}

void addDenormalGuard(const float* inL, const float* inR, float* work, int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) {
    work[2 * i] = inL[i] + kDenormalGuard;
    work[2 * i + 1] = inR[i] + kDenormalGuard;
  }
}

void runHighCut(float* work, int32_t frames, const FilterCoefficients& k, FilterState& stateL,
                FilterState& stateR) {
  runOneCut(work, frames, k, stateL, stateR, false);
}

void runLowCut(float* work, int32_t frames, const FilterCoefficients& k, FilterState& stateL,
               FilterState& stateR) {
  runOneCut(work, frames, k, stateL, stateR, true);
}

void runBothCuts(float* work, float* highOut, int32_t frames, const FilterCoefficients& high,
                 FilterState& highL, FilterState& highR, const FilterCoefficients& low,
                 FilterState& lowL, FilterState& lowR) {
  if (frames <= 0) return;
  const LaneSource lanes[4] = {{&highL, &high, false}, {&highR, &high, false},
                               {&lowL, &low, true}, {&lowR, &low, true}};
  CrossoverLanes f = loadCrossover(lanes);
  const CrossoverLanes start = f;
  // The first kFilterSkew steps have no high-cut output for the low-cut lanes yet, the last
  // kFilterSkew no input for the high-cut lanes: those lanes run on zeros and are put back.
  for (int32_t k = 0; k < kFilterSkew; ++k) work[2 * (frames + k)] = work[2 * (frames + k) + 1] = 0.0f;
  CrossoverLanes highDone = f;
  if (frames >= kFilterSkew) {
    runSkewed(f, work, highOut, 0, kFilterSkew);
    takeLowCutLanes(f, start);
    runSkewed(f, work, highOut, kFilterSkew, frames);
    highDone = f;
    runSkewed(f, work, highOut, frames, frames + kFilterSkew);
  } else {
    runSkewed(f, work, highOut, 0, frames);
    highDone = f;
    runSkewed(f, work, highOut, frames, kFilterSkew);
    takeLowCutLanes(f, start);
    runSkewed(f, work, highOut, kFilterSkew, frames + kFilterSkew);
  }
  FilterState* highLanes[4] = {&highL, &highR, nullptr, nullptr};
  FilterState* lowLanes[4] = {nullptr, nullptr, &lowL, &lowR};
  storeLanes(highDone, highLanes);
  storeLanes(f, lowLanes);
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

void scrubFilterState(FilterState& state) {
  float* values[6] = {&state.ap1Out, &state.ap2Out, &state.in2,
                      &state.in1,    &state.ap2Out2, &state.ap2Out1};
  for (float* v : values) *v = finiteOrZero(*v);
}
