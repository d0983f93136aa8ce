// A plain, frame-by-frame rendering of the delay network, written for clarity: the reference
// that the engine must match sample for sample, and the scalar loop the benchmark measures.
// Lines are laid out directly by position (position p is element p).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/delay_engine.h"
#include "params/parameters.h"

namespace reference {

inline float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

// A circular buffer that runs backwards: pos counts down and wraps to length - 1, so the length in
// use can be shorter than the buffer.
struct Line {
  std::vector<float> buffer;
  int32_t pos = 0;
};

struct Filter {
  float ap1Out = 0, ap2Out = 0, in2 = 0, in1 = 0, ap2Out2 = 0, ap2Out1 = 0;

  // Runs a first-order and a second-order allpass on the same input and shares in1 between them.
  // in1 must still hold the previous input while a1 and a2 are computed, so the history shifts
  // only afterwards.
  float allpassPair(const FilterCoefficients& k, float s, float& a1) {
    a1 = k.k1 * (s - ap1Out) + in1;
    ap1Out = a1;
    float a2 = k.k2 * (s - ap2Out2) + k.k3 * (in1 - ap2Out1) + in2;
    ap2Out = a2;
    ap2Out2 = ap2Out1;
    in2 = in1;
    in1 = s;
    ap2Out1 = a2;
    return a2;
  }
  // Both allpasses pass DC with gain 1, while at half the sample rate a1 gives -1 and a2 gives 1.
  // Half the sum therefore keeps lows and cancels highs; half the difference does the opposite.
  float highCut(const FilterCoefficients& k, float s) {
    float a1;
    float a2 = allpassPair(k, s, a1);
    return (a1 + a2) * 0.5f;
  }
  float lowCut(const FilterCoefficients& k, float s) {
    float a1;
    float a2 = allpassPair(k, s, a1);
    return (a1 - a2) * 0.5f;
  }
  void scrub() {
    for (float* v : {&ap1Out, &ap2Out, &in2, &in1, &ap2Out2, &ap2Out1}) *v = finiteOrZero(*v);
  }
};

struct Delay {
  int32_t steps[params::kNumParams];
  int32_t fsInt = 44100;
  Line lines[6];  // left delay, right delay, left diff 1, right diff 1, left diff 2, right diff 2
  Filter lowL, lowR, highL, highR;
  float peakL = 0, peakR = 0;
  bool clipL = false, clipR = false;
  float ceiling = kLineCeiling;  // what a delay line holds at most, either way

  explicit Delay(int32_t rate) : fsInt(rate) {
    for (int i = 0; i < params::kNumParams; ++i) steps[i] = params::kTable[i].defaultStep;
    // These sizes must cover the largest lengths process() allows: four seconds for the delays,
    // 512 and 1024 for the diffusers.
    const int32_t sizes[6] = {4 * rate, 4 * rate, 512, 512, 1024, 1024};
    for (int k = 0; k < 6; ++k) lines[k].buffer.assign(sizes[k], 0.0f);
  }

  static float within(float v, float ceiling) { return std::min(std::max(v, -ceiling), ceiling); }

  // Takes 64 bits so that a large product is clamped before it is narrowed.
  static int32_t within(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v);
  }

  void followHostTempo(bool valid, double bpm) {
    // The negated comparison also rejects NaN.
    if (!valid || !(bpm > 0.0) || !std::isfinite(bpm)) return;  // no tempo
    const double tenths = bpm * 10.0 + 0.5;
    // Tempo is kept in tenths of a BPM, so 120.0 becomes 1200. Testing the upper limit first keeps
    // a huge value out of the integer cast.
    int32_t t = tenths >= 9999 ? 9999 : within(static_cast<int32_t>(tenths), 50, 9999);
    // An unchanged tempo returns early, so delay steps set by other means stay until the tempo
    // moves.
    if (steps[params::kUseTempo] != 2 || t == steps[params::kTempo]) return;
    steps[params::kTempo] = t;
    // Length of a beat in tenths of a millisecond: 1200 gives 5000, or half a second.
    double beat = 60.0 / (t * 0.1) * 10000.0;
    for (int side = 0; side < 2; ++side) {
      const params::TempoFactor& f = params::tempoFactors[within(steps[side ? 6 : 1], 0, 19)];
      double d = std::floor(beat * f.numerator / f.denominator + 0.5);
      steps[side ? 5 : 0] = d > 40000 ? 40000 : static_cast<int32_t>(d);
    }
  }

  // Keeps the corner below half the sample rate: at 44100, 22050 or more becomes 22049.
  static float corner(int32_t hz, int32_t fs) {
    return static_cast<float>(hz >= fs / 2.0 ? (fs - 1) / 2 : hz);
  }

  // One block as the network defines it; add selects process over processReplacing.
  void process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
               bool add, bool tempoValid = true, double bpm = 120.0) {
    using namespace params;
    const int32_t* s = steps;
    int32_t out = s[kOutput];
    float g = out <= -361 ? 0.0f : static_cast<float>(std::pow(10.0, out * 0.005));
    // The factor is pi/200, so a mix of 50 gives 45 degrees and equal dry and wet gains of about
    // 0.707 times g.
    float thL = s[kMixL] * 0.015707964f, thR = s[kMixR] * 0.015707964f;
    float dryL = static_cast<float>(g * std::cos(static_cast<double>(thL)));
    float wetL = static_cast<float>(g * std::sin(static_cast<double>(thL)));
    float dryR = static_cast<float>(g * std::cos(static_cast<double>(thR)));
    float wetR = static_cast<float>(g * std::sin(static_cast<double>(thR)));
    // Must come before the lengths are computed, because it may rewrite the delay steps that s
    // points to.
    followHostTempo(tempoValid, bpm);

    int32_t lenL = within(static_cast<int64_t>(s[kDelayL]) * fsInt / 10000, 1, 4 * fsInt);
    int32_t lenR = within(static_cast<int64_t>(s[kDelayR]) * fsInt / 10000, 1, 4 * fsInt);
    float fbL = s[kFeedbkL] * 0.01f, xfL = s[kXfeedL] * 0.01f;
    float fbR = s[kFeedbkR] * 0.01f, xfR = s[kXfeedR] * 0.01f;
    float g1 = -0.735f * s[kDiffAmnt] * 0.01f, g2 = -0.618f * s[kDiffAmnt] * 0.01f;
    int32_t d = s[kDiffTime];
    int32_t diffLen[4] = {within(424LL * d / 83, 1, 512), within(368LL * d / 83, 1, 512),
                          within(698LL * d / 83, 1, 1024), within(577LL * d / 83, 1, 1024)};
    float fs = static_cast<float>(fsInt);
    FilterCoefficients low = computeFilterCoefficients(corner(lowCutHz(s[kLowFreq]), fsInt),
                                                       s[kLowQ] * 0.01f, fs);
    FilterCoefficients high = computeFilterCoefficients(corner(highCutHz(s[kHighFreq]), fsInt),
                                                        s[kHighQ] * 0.01f, fs);
    bool diffusion = s[kDiffAmnt] != 0, highOn = s[kHighFreq] != 301, lowOn = s[kLowFreq] != 0;
    // Silences only the dry path; the input still feeds the delay lines.
    if (s[kMuteInpt] != 0) dryL = dryR = 0.0f;

    float pkL = 0, pkR = 0;
    for (int32_t i = 0; i < frames; ++i) {
      float xL = inL[i] + 1.0e-30f, xR = inR[i] + 1.0e-30f;
      float sL = xL, sR = xR;
      if (diffusion) {
        sL = allpass(lines[2], sL, g1, diffLen[0]);
        sL = allpass(lines[4], sL, g2, diffLen[2]);
        sR = allpass(lines[3], sR, g1, diffLen[1]);
        sR = allpass(lines[5], sR, g2, diffLen[3]);
      }
      if (highOn) {
        sL = highL.highCut(high, sL);
        sR = highR.highCut(high, sR);
      }
      if (lowOn) {
        sL = lowL.lowCut(low, sL);
        sR = lowR.lowCut(low, sR);
      }
      Line& l = lines[0];
      Line& r = lines[1];
      // Both lines are read before either is written, so each cross-feed uses the other side's old
      // sample.
      float dL = l.buffer[l.pos], dR = r.buffer[r.pos];
      // finiteOrZero goes first because the clamp would let NaN through, and infinity is to become
      // zero, not the ceiling.
      l.buffer[l.pos] = within(finiteOrZero(dL * fbL + dR * xfR + sL), ceiling);
      r.buffer[r.pos] = within(finiteOrZero(dR * fbR + dL * xfL + sR), ceiling);
      if (--l.pos < 0) l.pos = lenL - 1;
      if (--r.pos < 0) r.pos = lenR - 1;
      float yL = xL * dryL + dL * wetL, yR = xR * dryR + dR * wetR;
      // Clip flags stay set across blocks, while the peaks are replaced by each block.
      if (yL > 1.0f || yL < -1.0f) clipL = true;
      if (yR > 1.0f || yR < -1.0f) clipR = true;
      if (std::fabs(yL) > pkL) pkL = std::fabs(yL);
      if (std::fabs(yR) > pkR) pkR = std::fabs(yR);
      if (add) {
        outL[i] += yL;
        outR[i] += yR;
      } else {
        outL[i] = yL;
        outR[i] = yR;
      }
    }
    // Filter state is cleaned once per block, not per sample, and only for filters that ran.
    if (highOn) {
      highL.scrub();
      highR.scrub();
    }
    if (lowOn) {
      lowL.scrub();
      lowR.scrub();
    }
    peakL = pkL;
    peakR = pkR;
  }

  // With an empty line, s = 1 and g = -0.735, it returns 0.735 and stores about 0.46, which comes
  // back length samples later.
  static float allpass(Line& line, float s, float g, int32_t length) {
    float y = line.buffer[line.pos] - g * s;
    line.buffer[line.pos] = finiteOrZero(g * y + s);
    if (--line.pos < 0) line.pos = length - 1;
    return y;
  }
};

}  // namespace reference
