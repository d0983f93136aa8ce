// The host's audio entries: mains on and off, and the two processing calls. The effect asks
// the host for its tempo; the engine does the rest.
#include "delay_effect.h"

namespace {

HostTempo askHostTempo(DelayEffect& effect) {
  VstTimeInfo* time = effect.getTimeInfo(kVstTempoValid);
  if (!time || !(time->flags & kVstTempoValid)) return {false, 0.0};
  return {true, time->tempo};
}

// Audio thread: one block, bypassed or through the network.
void processBlock(DelayEffect& effect, float** inputs, float** outputs, int32_t frames,
                  OutputMode mode) {
  DelayEngine& engine = effect.engine;
  if (frames < 0) frames = 0;
  // Before the first resume, or without lines, the input passes through as when bypassed.
  if (effect.editorState.bypassed.load(std::memory_order_relaxed) != 0 || !engine.linesReady()) {
    engine.passThrough(inputs, outputs, frames, mode);
    return;
  }
  if (effect.gainsDirty.load(std::memory_order_acquire)) engine.recomputeGains();
  engine.followHostTempo(askHostTempo(effect));
  engine.runBlock(inputs, outputs, frames, effect.getSampleRate(), mode);
}

}  // namespace

void DelayEffect::suspend() {
  engine.peakL.store(0.0f, std::memory_order_relaxed);
  engine.peakR.store(0.0f, std::memory_order_relaxed);
}

// Host's thread, while not processing: fresh lines for the current sample rate.
void DelayEffect::resume() { engine.allocateLines(getSampleRate()); }

void DelayEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
  processBlock(*this, inputs, outputs, frames, OutputMode::Replace);
}

void DelayEffect::process(float** inputs, float** outputs, int32_t frames) {
  processBlock(*this, inputs, outputs, frames, OutputMode::Add);
}
