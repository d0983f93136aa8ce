// The host's audio entries: mains on and off, and the two processing calls.
#include "delay_effect.h"

void DelayEffect::suspend() {
  engine.peakL.store(0.0f, std::memory_order_relaxed);
  engine.peakR.store(0.0f, std::memory_order_relaxed);
}

void DelayEffect::resume() {}

void DelayEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i];
}

void DelayEffect::process(float** inputs, float** outputs, int32_t frames) {
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < frames; ++i) outputs[c][i] += inputs[c][i];
}
