// The host's audio entries: the two processing calls and the host's tempo; the effect every
// format wraps does the rest.
#include "delay_effect.h"

HostTempo DelayEffect::hostTempo() {
  VstTimeInfo* time = getTimeInfo(kVstTempoValid);
  if (!time || !(time->flags & kVstTempoValid)) return {false, 0.0};
  return {true, time->tempo};
}

void DelayEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
  processBlock(inputs, outputs, frames, getSampleRate(), OutputMode::Replace);
}

void DelayEffect::process(float** inputs, float** outputs, int32_t frames) {
  processBlock(inputs, outputs, frames, getSampleRate(), OutputMode::Add);
}
