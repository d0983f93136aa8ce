// The effect linked natively and driven through its AEffect interface, as a host would.
#pragma once

#include <cstdint>
#include <cstring>

#include "vst2/vst2.h"

extern "C" AEffect* pluginEntry(audioMasterCallback host);

// What the callback answers from. It must outlive the effect, whose user field points to it, and
// info lives here because the callback hands out its address.
struct NativeHost {
  double tempo = 120.0;
  bool giveTime = true;
  VstTimeInfo info = {};
};

inline NativeHost*& currentNativeHost() {
  static NativeHost* host = nullptr;
  return host;
}

inline intptr_t VSTCALL nativeHostCallback(AEffect* effect, int32_t opcode, int32_t, intptr_t,
                                           void*, float) {
  // Answered before user is looked at, since pluginEntry asks before openNativeEffect has set that
  // field. An answer of 0 would make the entry refuse the host.
  if (opcode == audioMasterVersion) return 2400;
  if (opcode != audioMasterGetTime) return 0;
  NativeHost* host = effect ? static_cast<NativeHost*>(effect->user) : nullptr;
  if (!host || !host->giveTime) return 0;
  std::memset(&host->info, 0, sizeof host->info);
  host->info.tempo = host->tempo;
  host->info.sampleRate = 44100.0;
  host->info.flags = kVstTempoValid;
  return reinterpret_cast<intptr_t>(&host->info);
}

// The host is attached before effOpen, and rate and block size are set before mains go on, so the
// effect resumes with its final settings. Returns null when the entry refuses.
inline AEffect* openNativeEffect(NativeHost* host, float rate, int32_t block) {
  AEffect* e = pluginEntry(nativeHostCallback);
  if (!e) return nullptr;
  e->user = host;
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
  e->dispatcher(e, effSetBlockSize, 0, block, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  return e;
}

// Suspends first, then closes; the pointer must not be used afterwards.
inline void closeNativeEffect(AEffect* e) {
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

struct NativeRng {
  uint32_t state;
  // Xorshift cannot leave a state of 0, so seed 0 becomes 1.
  explicit NativeRng(uint32_t seed) : state(seed ? seed : 1u) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // n must be above 0; the result is 0 to n - 1.
  int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
  // The upper 24 bits fit a float exactly, so the result stays below 1: at most 16777215 /
  // 16777216.
  float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
};
