// Engine state of the delay network. (Placeholder until the engine lands: passes audio through.)
#pragma once

#include <atomic>
#include <cstdint>

struct DelayEngine {
  std::atomic<int32_t> hostTempoUpdated{0};
  std::atomic<int32_t> clipHoldL{0};
  std::atomic<int32_t> clipHoldR{0};
  std::atomic<int32_t> clipShownL{0};
  std::atomic<int32_t> clipShownR{0};
  std::atomic<float> peakL{0.0f};
  std::atomic<float> peakR{0.0f};
  std::atomic<int32_t> peakRestart{0};

  void releaseLines() {}
};
