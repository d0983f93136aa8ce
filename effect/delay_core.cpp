/*
 * Parameter writes through writeValue and writeStep keep a step and its normalized value side by
 * side, then raise gainsDirty and notify the editor. The audio thread picks the change up in
 * processBlock: gains first, then the steps the host's tempo rewrites, and only then the block
 * itself, so one derivation covers both. restoreState sends saved steps back through writeStep, so
 * they take the same route as a host's or the editor's write.
 */
#include "delay_core.h"

#include <cmath>

using params::kNumParams;

DelayCore::DelayCore() {
  for (int i = 0; i < kNumParams; ++i) {
    paramSteps[i].store(0, std::memory_order_relaxed);
    paramValues[i].store(0.0f, std::memory_order_relaxed);
  }
  gainsDirty.store(true, std::memory_order_relaxed);
  editorState.bypassed.store(0, std::memory_order_relaxed);
  editorState.activeSetup = 0;
  editorState.currentPresetId = -1;
}

// The index must already be checked. The two stores are separate, so another thread can briefly
// see the new step beside the old value; valueStored runs after both.
void DelayCore::store(int32_t index, float value, int32_t step) {
  paramSteps[index].store(step, std::memory_order_relaxed);
  paramValues[index].store(value, std::memory_order_relaxed);
  valueStored(index, value);
}

void DelayCore::writeValue(int32_t index, float value) {
  if (params::isValidIndex(index)) {
    const float held = params::sanitizeValue(value);
    store(index, held, params::valueToStep(index, held));
  }
  // Raised after the store and with release, so a block that sees the flag with acquire also sees
  // the new step.
  gainsDirty.store(true, std::memory_order_release);
  notifyEditor();
}

void DelayCore::writeStep(int32_t index, int32_t step) {
  if (params::isValidIndex(index)) store(index, params::stepToValue(index, step), step);
  gainsDirty.store(true, std::memory_order_release);
  notifyEditor();
}

float DelayCore::value(int32_t index) const {
  if (!params::isValidIndex(index)) return 0.0f;
  return paramValues[index].load(std::memory_order_relaxed);
}

int32_t DelayCore::getParameterStep(int32_t index) const {
  if (!params::isValidIndex(index)) return 0;
  return paramSteps[index].load(std::memory_order_relaxed);
}

// Leaves the normalized value, the flag and the editor's notice alone, so by itself it makes the
// engine derive nothing anew. The index must be valid.
void DelayCore::holdStep(int32_t index, int32_t step) {
  paramSteps[index].store(step, std::memory_order_relaxed);
}

void DelayCore::resetPeaks() {
  engine.peakL.store(0.0f, std::memory_order_relaxed);
  engine.peakR.store(0.0f, std::memory_order_relaxed);
}

void DelayCore::processBlock(float** inputs, float** outputs, int32_t frames, float sampleRate,
                             OutputMode mode) {
  if (frames < 0) frames = 0;
  // This returns before the flag is looked at and leaves the delay lines untouched, so a change
  // made during bypass waits for the first block after it.
  if (bypassed() || !engine.linesReady()) {
    engine.passThrough(inputs, outputs, frames, mode);
    return;
  }
  if (gainsDirty.load(std::memory_order_acquire)) engine.recomputeGains();
  engine.followHostTempo(hostTempo());
  engine.runBlock(inputs, outputs, frames, sampleRate, mode);
}

namespace {

// Passes of a loop whose gain per pass is `gain` (below 1) until its repeats are 100 dB down.
double passesToFall(double gain) {
  // The factor for 100 dB down is 1.0e-5. A gain of 0.5 gives 16.6 passes, rounded up to 17, plus
  // one is 18. Zero is answered apart because its logarithm is not finite.
  return gain <= 0.0 ? 1.0 : std::ceil(std::log(1.0e-5) / std::log(gain)) + 1.0;
}

}  // namespace

int64_t DelayCore::tailFrames(float sampleRate) const {
  int32_t s[kNumParams];
  for (int i = 0; i < kNumParams; ++i) s[i] = getParameterStep(i);
  const bool silent = s[params::kOutput] <= params::kOutputSilentStep;
  if (silent || (s[params::kMixL] == 0 && s[params::kMixR] == 0)) return 0;
  // The lines' outputs go back in as [fbL xfR; xfL fbR]: the loop decays when the larger
  // eigenvalue of that matrix (all its entries are positive) is below 1.
  const double fbL = s[params::kFeedbkL] * 0.01, fbR = s[params::kFeedbkR] * 0.01;
  const double xfL = s[params::kXfeedL] * 0.01, xfR = s[params::kXfeedR] * 0.01;
  const double half = (fbL - fbR) / 2.0;
  // With feedbacks 0.5 and 0.3 and both cross-feeds 0.2, half is 0.1 and the gain is 0.4 +
  // sqrt(0.01 + 0.04), about 0.624, which takes 26 passes.
  const double loopGain = (fbL + fbR) / 2.0 + std::sqrt(half * half + xfL * xfR);
  if (loopGain >= 1.0) return kInfiniteTail;
  const double fs = std::floor(static_cast<double>(sampleRate));
  const double longest = std::max(s[params::kDelayL], s[params::kDelayR]) * fs / 10000.0;
  double frames = longest * passesToFall(loopGain);
  if (s[params::kDiffAmnt] != 0) {
    // The longest diffuser (left 2, 698 * DiffTime / 83 samples) with its gain.
    const double length = 698.0 * s[params::kDiffTime] / 83.0;
    frames += length * passesToFall(0.735 * s[params::kDiffAmnt] * 0.01);
  }
  frames += fs * 0.01;  // the filters' ringing, well within 10 ms
  // A long but finite tail stops one short of kInfiniteTail, so a caller cannot mistake it for an
  // endless one.
  return frames >= static_cast<double>(kInfiniteTail) ? kInfiniteTail - 1
                                                      : static_cast<int64_t>(frames);
}

EffectState DelayCore::saveState() const {
  EffectState state;
  for (int i = 0; i < kNumParams; ++i) state.steps[i] = getParameterStep(i);
  state.bypassed = bypassed();
  state.activeSetup = editorState.activeSetup;
  state.setupsFilled = editorState.setupsTaken;
  for (int i = 0; i < kNumParams; ++i) {
    state.otherSetupSteps[i] = editorState.otherSetupSteps[i];
    state.undoSteps[i] = editorState.undoSteps[i];
  }
  state.undoControlId = editorState.undoControlId;
  state.currentPresetId = editorState.currentPresetId;
  state.currentPresetKey = editorState.currentPresetKey;
  return state;
}

// The state comes by value, so clearing its steps and bypass leaves the caller's copy alone; two
// states that differ only in those encode to the same bytes.
std::vector<uint8_t> DelayCore::editorShare(EffectState state) {
  for (int32_t& step : state.steps) step = 0;
  state.bypassed = false;
  return encodeState(state);
}

void DelayCore::restoreState(const EffectState& state) {
  editorState.bypassed.store(state.bypassed ? 1 : 0, std::memory_order_relaxed);
  editorState.activeSetup = state.activeSetup;
  if (state.setupsFilled) {
    for (int i = 0; i < kNumParams; ++i) {
      editorState.otherSetupSteps[i] = state.otherSetupSteps[i];
      editorState.undoSteps[i] = state.undoSteps[i];
    }
    editorState.undoControlId = state.undoControlId;
    editorState.setupsTaken = true;
  }
  editorState.currentPresetId = state.currentPresetId;
  editorState.currentPresetKey = state.currentPresetKey;
  // Steps go last, so the editor's fields are already in place when writeStep first notifies it.
  // Clamping keeps a step from outside the table's range out of the engine.
  for (int i = 0; i < kNumParams; ++i) writeStep(i, params::clampStep(i, state.steps[i]));
}
