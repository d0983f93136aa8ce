/*
 * Runs the stereo delay network on the audio thread, deriving its numbers only when something
 * changed. recomputeGains, followHostTempo and allocateLines mark a derivation as due; runBlock
 * then turns the steps into lengths, gains and filter coefficients and lays them out in a plan. It
 * cuts the block into pieces, and runPiece sends each through the diffusers and cuts in use, then
 * through the delays and the mix. The plan points into the lines and the engine's own memory, so
 * new lines always need a new plan.
 */
#include "delay_engine.h"

#include <cmath>
#include <new>

#include "delay_sections.h"
#include "params/parameters.h"

using namespace params;

static_assert(DelayEngine::kSkewRoom >= kFilterSkew, "room for the filters' skew");

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kDiffuserBuffer1 = 512;
constexpr int32_t kDiffuserBuffer2 = 1024;
constexpr int32_t kClipHold = 6;
// Lines of 4 x rate floats; a rate beyond this one could not be allocated anyway.
constexpr float kMaxSampleRate = 100000000.0f;

// The host's sample rate truncated to an integer; 0 for a rate the engine cannot run at.
int32_t sampleRateInt(float sampleRate) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(sampleRate >= 1.0f) || sampleRate > kMaxSampleRate) return 0;
  return static_cast<int32_t>(sampleRate);
}

int32_t holdWithin(int64_t value, int32_t low, int32_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return static_cast<int32_t>(value);
}

// Diffuser length for the DiffTime step d: scale * d / 83, within its buffer.
int32_t diffuserLength(int32_t scale, int32_t d, int32_t buffer) {
  // The length is never 0, even at step 0. Step 50 with scale 698 gives 34900 / 83 = 420.
  return holdWithin(static_cast<int64_t>(scale) * d / 83, 1, buffer);
}

// A corner at or above half the sample rate is held at the last whole hertz below it.
float heldCorner(int32_t hz, int32_t fsInt) {
  // At 44100 the highest corner is 22049. At exactly half the rate the tangent in
  // computeFilterCoefficients would have its pole.
  int32_t highest = (fsInt - 1) / 2;
  return static_cast<float>(hz > highest ? highest : hz);
}

const TempoFactor& factorRow(int32_t step) {
  return tempoFactors[holdWithin(step, 0, kNumTempoFactors - 1)];
}

// A rounded delay step held to 1 .. 40000; NaN (no beat) gives the longest.
int32_t heldDelayStep(double step) {
  // Both ends are held before the cast, since converting NaN or a double too large for int32_t is
  // undefined.
  if (!(step <= kLongestDelayStep)) return kLongestDelayStep;
  if (step < 1.0) return 1;
  return static_cast<int32_t>(step);
}

float stepFraction(int32_t step) { return static_cast<float>(step) * 0.01f; }

}  // namespace

// The frequency must be below half the rate and q above 0. k1 is (t - 1) / (t + 1), a first-order
// coefficient; k2 and k3 are second-order ones, both divided by 1 + alpha. At a quarter of the
// rate with q = 1, t is 1 and alpha 0.5, so k1 and k3 come out near 0 and k2 near 0.333.
FilterCoefficients computeFilterCoefficients(float frequency, float q, float sampleRate) {
  const float w = frequency * kPi / sampleRate;
  const float twoW = 2.0f * w;
  const double alpha = std::sin(static_cast<double>(twoW)) / static_cast<double>(2.0f * q);
  const float n = static_cast<float>(1.0 / (1.0 + alpha));
  const double t = std::tan(static_cast<double>(w));
  FilterCoefficients k;
  k.k1 = static_cast<float>(-(1.0 - t) / (t + 1.0));
  k.k2 = static_cast<float>((1.0 - alpha) * n);
  k.k3 = static_cast<float>(-2.0 * std::cos(static_cast<double>(twoW)) * n);
  return k;
}

// Plain data, the same for both builds of the sections.
void setCrossoverCoefficients(CrossoverCoefficients& lanes, const FilterCoefficients& high,
                              const FilterCoefficients& low) {
  for (int c = 0; c < 4; ++c) {
    // Lanes 0 and 1 take the high cut's coefficients, lanes 2 and 3 the low cut's.
    const bool lowCut = c >= 2;
    const FilterCoefficients& k = lowCut ? low : high;
    lanes.k1[c] = k.k1;
    lanes.k2[c] = k.k2;
    lanes.k3[c] = k.k3;
    // The two zeros compare equal and differ only in the sign bit, so this lane matters as a bit
    // pattern, not as a number.
    lanes.sign[c] = lowCut ? -0.0f : 0.0f;
  }
}

DelayEngine::DelayEngine(std::atomic<int32_t>* steps, std::atomic<bool>* gainsDirty)
    : steps(steps), gainsDirty(gainsDirty) {}

DelayEngine::~DelayEngine() { releaseLines(); }

void DelayEngine::releaseLines() {
  for (int k = 0; k < kNumLines; ++k) {
    delete[] lineBuffer[k];
    lineBuffer[k] = nullptr;
    lineLengths[k] = 0;
  }
}

bool DelayEngine::allocateLines(float sampleRate) {
  releaseLines();
  clipHoldL.store(0, std::memory_order_relaxed);
  clipHoldR.store(0, std::memory_order_relaxed);
  // The plan still holds the addresses of the lines just freed, so it must be rebuilt before the
  // next block uses it.
  derivationDue = true;
  const int32_t fsInt = sampleRateInt(sampleRate);
  if (fsInt == 0) return false;
  // Four seconds per delay line is just what the longest step needs: 40000 * 48000 / 10000 =
  // 192000 = 4 * 48000. At kMaxSampleRate the count is 400 million, which still fits int32_t.
  const int32_t lengths[kNumLines] = {4 * fsInt,        4 * fsInt,        kDiffuserBuffer1,
                                      kDiffuserBuffer1, kDiffuserBuffer2, kDiffuserBuffer2};
  for (int k = 0; k < kNumLines; ++k) {
    lineBuffer[k] = new (std::nothrow) float[lengths[k]];  // cleared below
    // One failure gives back the lines already made, so the engine has either all of them or none.
    if (!lineBuffer[k]) {
      releaseLines();
      return false;
    }
    lineLengths[k] = lengths[k];
  }
  clearLines();
  return true;
}

void DelayEngine::clearLines() {
  clipHoldL.store(0, std::memory_order_relaxed);
  clipHoldR.store(0, std::memory_order_relaxed);
  for (int k = 0; k < kNumLines; ++k) {
    for (int32_t i = 0; i < lineLengths[k]; ++i) lineBuffer[k][i] = 0.0f;
    linePos[k] = 0;
  }
  lowCutL = lowCutR = highCutL = highCutR = FilterState{};
  crossover = CrossoverMemory{};
}

void DelayEngine::recomputeGains() {
  // Lowered with an exchange, so that a step stored while this block reads the steps raises
  // the flag again for the next block instead of being lost under this block's lowering.
  gainsDirty->exchange(false, std::memory_order_acq_rel);
  derivationDue = true;
  const int32_t output = steps[kOutput].load(std::memory_order_relaxed);
  const int32_t mixL = steps[kMixL].load(std::memory_order_relaxed);
  const int32_t mixR = steps[kMixR].load(std::memory_order_relaxed);
  // Output steps are tenths of a decibel: step -60 gives 10^-0.3, about 0.501. At or below the
  // silent step the gain is exactly 0.
  const float g = output <= kOutputSilentStep ? 0.0f
                                              : static_cast<float>(std::pow(10.0, output * 0.005));
  // The factor is pi / 200, so a mix step of 100 is a quarter turn. Cosine and sine keep the
  // summed power of dry and wet constant: step 50 gives about 0.707 to both.
  const float thetaL = static_cast<float>(mixL) * 0.015707964f;
  const float thetaR = static_cast<float>(mixR) * 0.015707964f;
  dryGainL = static_cast<float>(g * std::cos(static_cast<double>(thetaL)));
  wetGainL = static_cast<float>(g * std::sin(static_cast<double>(thetaL)));
  dryGainR = static_cast<float>(g * std::cos(static_cast<double>(thetaR)));
  wetGainR = static_cast<float>(g * std::sin(static_cast<double>(thetaR)));
}

bool hostTempoStep(double bpm, int32_t& tempoStep) {
  // Hosts without a tempo send 0, some a negative or a non-finite value: none of them is a
  // tempo, and the delays stay as they are. A real tempo is held to the Tempo parameter's range.
  if (!(bpm > 0.0) || !std::isfinite(bpm)) return false;
  const double tenths = bpm * 10.0 + 0.5;  // rounded half up by the truncation below
  const int32_t fastest = kTable[kTempo].maxStep;
  // The upper end is compared as a double, so a huge tempo never reaches the cast. 120.46 BPM
  // becomes 1205.1, then step 1205.
  tempoStep = tenths >= fastest ? fastest : params::clampStep(kTempo, static_cast<int32_t>(tenths));
  return true;
}

int32_t hostTempoDelayStep(int32_t tempoStep, int32_t factorStep) {
  const TempoFactor& factor = factorRow(factorStep);
  // Multiplies before dividing and rounds half up: a beat of 5000 steps at a factor of 1/3 gives
  // 1666.67, then 1667.
  return heldDelayStep(
      std::floor(beatSteps(tempoStep) * factor.numerator / factor.denominator + 0.5));
}

int32_t manualTempoDelayStep(int32_t tempoStep, int32_t factorStep) {
  return heldDelayStep(tempoDelayStep(tempoStep, factorStep));
}

void DelayEngine::followHostTempo(const HostTempo& tempo) {
  if (!tempo.valid || steps[kUseTempo].load(std::memory_order_relaxed) != stepOf(TempoMode::Host))
    return;
  int32_t t = 0;
  if (!hostTempoStep(tempo.bpm, t)) return;
  // An unchanged tempo writes nothing, so a delay step set by hand stays until the host's tempo
  // moves.
  if (t == steps[kTempo].load(std::memory_order_relaxed)) return;
  // Set directly rather than through gainsDirty, because the output and mix gains do not depend on
  // the tempo. The call must come before runBlock for this block to use the new delays.
  derivationDue = true;
  steps[kTempo].store(t, std::memory_order_relaxed);
  hostTempoUpdated.store(1, std::memory_order_relaxed);
  steps[kDelayL].store(hostTempoDelayStep(t, steps[kFactorL].load(std::memory_order_relaxed)),
                       std::memory_order_relaxed);
  steps[kDelayR].store(hostTempoDelayStep(t, steps[kFactorR].load(std::memory_order_relaxed)),
                       std::memory_order_relaxed);
}

void DelayEngine::deriveBlockValues(int32_t fsInt) {
  int32_t s[kDerivedSteps];
  // One snapshot serves the whole derivation, so a step stored meanwhile cannot give two values
  // that disagree.
  for (int i = 0; i < kDerivedSteps; ++i) s[i] = steps[i].load(std::memory_order_relaxed);
  BlockValues& v = values;
  const int32_t lineMax[2] = {lineLengths[kLeftDelay], lineLengths[kRightDelay]};
  // The product needs 64 bits: 40000 * 96000 is 3.84 billion. Step 5000 at 44100 gives 22050
  // samples. Holding to the line's length also covers a rate that rose without new lines.
  v.delayLength[0] = holdWithin(static_cast<int64_t>(s[kDelayL]) * fsInt / 10000, 1, lineMax[0]);
  v.delayLength[1] = holdWithin(static_cast<int64_t>(s[kDelayR]) * fsInt / 10000, 1, lineMax[1]);
  v.feedback[0] = stepFraction(s[kFeedbkL]);
  v.crossFeed[0] = stepFraction(s[kXfeedL]);
  v.feedback[1] = stepFraction(s[kFeedbkR]);
  v.crossFeed[1] = stepFraction(s[kXfeedR]);
  // At step 50 this is -0.3675. DelayCore::tailFrames uses the same 0.735, and the 698 below, for
  // the longest diffuser, so they have to change together.
  v.diffuserGain[0] = -0.735f * static_cast<float>(s[kDiffAmnt]) * 0.01f;
  v.diffuserGain[1] = -0.618f * static_cast<float>(s[kDiffAmnt]) * 0.01f;
  const int32_t d = s[kDiffTime];
  v.diffuserLength[0] = diffuserLength(424, d, lineLengths[kLeftDiffuser1]);
  v.diffuserLength[1] = diffuserLength(368, d, lineLengths[kRightDiffuser1]);
  v.diffuserLength[2] = diffuserLength(698, d, lineLengths[kLeftDiffuser2]);
  v.diffuserLength[3] = diffuserLength(577, d, lineLengths[kRightDiffuser2]);
  const float fs = static_cast<float>(fsInt);
  v.lowCut = computeFilterCoefficients(heldCorner(lowCutHz(s[kLowFreq]), fsInt),
                                       stepFraction(s[kLowQ]), fs);
  v.highCut = computeFilterCoefficients(heldCorner(highCutHz(s[kHighFreq]), fsInt),
                                        stepFraction(s[kHighQ]), fs);
  setCrossoverCoefficients(crossoverK, v.highCut, v.lowCut);
  v.diffusionOn = s[kDiffAmnt] != 0;
  v.highCutOn = s[kHighFreq] != kHighCutOffStep;
  v.lowCutOn = s[kLowFreq] != kLowCutOffStep;
}

// In replacing mode, a channel processed in place needs no copy. The peaks are zeroed because no
// network output was measured.
void DelayEngine::passThrough(float** inputs, float** outputs, int32_t frames, OutputMode mode) {
  for (int c = 0; c < 2; ++c) {
    const float* in = inputs[c];
    float* out = outputs[c];
    if (mode == OutputMode::Add)
      for (int32_t i = 0; i < frames; ++i) out[i] += in[i];
    else if (out != in)
      for (int32_t i = 0; i < frames; ++i) out[i] = in[i];
  }
  peakL.store(0.0f, std::memory_order_relaxed);
  peakR.store(0.0f, std::memory_order_relaxed);
}

// Needs the lines and the values just derived. The sections get pointers to linePos and the
// crossover memory, so their progress carries over from block to block without a new plan. Dry and
// wet gains are left to runBlock.
void DelayEngine::planSections() {
  const BlockValues& v = values;
  SectionPlan& p = plan;
  p.diffusionOn = v.diffusionOn;
  p.fromWork = v.diffusionOn || v.highCutOn || v.lowCutOn;
  // Same order as diffuserLength in deriveBlockValues: left 1, right 1, left 2, right 2.
  const int diffuserLines[4] = {kLeftDiffuser1, kRightDiffuser1, kLeftDiffuser2, kRightDiffuser2};
  for (int k = 0; k < 4; ++k) {
    const int line = diffuserLines[k];
    p.diffusers[k] = {lineBuffer[line], lineLengths[line], v.diffuserLength[k], &linePos[line]};
  }
  for (int k = 0; k < 2; ++k) {
    const int line = k == 0 ? kLeftDelay : kRightDelay;
    p.delays[k] = {lineBuffer[line], lineLengths[line], v.delayLength[k], &linePos[line]};
  }
  const Cuts cuts = v.highCutOn && v.lowCutOn ? Cuts::Both
                    : v.highCutOn             ? Cuts::High
                    : v.lowCutOn              ? Cuts::Low
                                              : Cuts::None;
  p.crossover = {cuts, &crossoverK, &crossover};
  p.mix.feedbackL = v.feedback[0];
  p.mix.feedbackR = v.feedback[1];
  p.mix.crossFeedL = v.crossFeed[0];
  p.mix.crossFeedR = v.crossFeed[1];
}

void DelayEngine::runPiece(const float* inL, const float* inR, float* outL, float* outR,
                           int32_t frames, OutputMode mode, float peaks[2]) {
  SectionPlan& p = plan;
  float* work = workBuffer + 2 * kSkewRoom;
  // With diffusion on, one call does the diffusers and whatever cuts are set; with cuts alone,
  // guardAndCut fills the work buffer. With neither, nothing is written there, and the delays take
  // the inputs directly through the null pointer.
  if (p.diffusionOn)
    diffuseAndCut(inL, inR, work, frames, p.diffusers, values.diffuserGain[0],
                  values.diffuserGain[1], p.crossover);
  else if (p.crossover.cuts != Cuts::None)
    guardAndCut(inL, inR, work, frames, p.crossover);
  delayAndMix(inL, inR, p.fromWork ? work : nullptr, outL, outR, frames, p.delays[0], p.delays[1],
              p.mix, mode, peaks);
}

void DelayEngine::runBlock(float** inputs, float** outputs, int32_t frames, float sampleRate,
                           OutputMode mode) {
  const int32_t fsInt = sampleRateInt(sampleRate);
  if (!linesReady() || fsInt == 0) {
    passThrough(inputs, outputs, frames, mode);
    return;
  }
  if (frames < 0) frames = 0;

  // The rate is compared as well, since a host can pass another one without any step changing.
  if (derivationDue || fsInt != derivedRate) {
    derivationDue = false;
    derivedRate = fsInt;
    deriveBlockValues(fsInt);
    planSections();
  }
  // Read afresh for each block, so muting needs no derivation. It zeroes the dry gains alone; the
  // wet gains stay, and echoes already in the lines remain audible.
  const bool muted = steps[kMuteInpt].load(std::memory_order_relaxed) != 0;
  plan.mix.dryL = muted ? 0.0f : dryGainL;
  plan.mix.dryR = muted ? 0.0f : dryGainR;
  plan.mix.wetL = wetGainL;
  plan.mix.wetR = wetGainR;

  float peaks[2] = {0.0f, 0.0f};
  // The same peaks array goes through all the pieces, so it ends up covering the whole block.
  for (int32_t done = 0; done < frames; done += kPieceFrames) {
    const int32_t n = frames - done < kPieceFrames ? frames - done : kPieceFrames;
    runPiece(inputs[0] + done, inputs[1] + done, outputs[0] + done, outputs[1] + done, n, mode,
             peaks);
  }
  // The filters keep their histories in registers through each piece; what the block leaves
  // in them is held finite, so one bad sample costs at most the rest of its block.
  if (values.highCutOn || values.lowCutOn)
    finishCrossover(crossover, highCutL, highCutR, lowCutL, lowCutR);

  if (peaks[0] > 1.0f) clipHoldL.store(kClipHold, std::memory_order_relaxed);
  if (peaks[1] > 1.0f) clipHoldR.store(kClipHold, std::memory_order_relaxed);
  // When a restart was asked for, this block's peaks replace the held ones, even if lower.
  // Otherwise the larger stays: blocks of 0.4, 0.7 and 0.5 leave 0.7.
  if (peakRestart.load(std::memory_order_relaxed) != 0) {
    peakL.store(peaks[0], std::memory_order_relaxed);
    peakR.store(peaks[1], std::memory_order_relaxed);
  } else {
    if (peaks[0] > peakL.load(std::memory_order_relaxed))
      peakL.store(peaks[0], std::memory_order_relaxed);
    if (peaks[1] > peakR.load(std::memory_order_relaxed))
      peakR.store(peaks[1], std::memory_order_relaxed);
  }
  peakRestart.store(0, std::memory_order_relaxed);
}
