// The parameter/engine exchange under concurrency: an audio thread processing while two
// threads set and read parameters and display texts. Built with the thread sanitizer by
// tools/reliability-native.sh, and with the address sanitizer in the native test build.
//   reliability_exchange [seconds]
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "native_effect.h"

namespace {

constexpr int32_t kNumParams = 21;

float boundedValue(int32_t index, NativeRng& rng) {
  bool loop = index == 2 || index == 3 || index == 7 || index == 8;
  return loop ? rng.unit() * 0.5f : rng.unit();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  NativeHost host;
  AEffect* fx = openNativeEffect(&host, 48000.0f, 1024);
  if (!fx) {
    std::printf("FAIL: no effect\n");
    return 1;
  }
  std::atomic<bool> stop{false};
  std::atomic<int64_t> blocks{0}, nonFinite{0}, ops[2] = {{0}, {0}};
  float lastWrite[kNumParams] = {};

  std::thread audio([&] {
    NativeRng rng(7);
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
      in[c].resize(2048);
      out[c].resize(2048);
    }
    while (!stop.load()) {
      int32_t frames = rng.below(2049);
      for (int32_t i = 0; i < frames; ++i) {
        in[0][i] = rng.unit() - 0.5f;
        in[1][i] = rng.unit() - 0.5f;
      }
      float* ins[2] = {in[0].data(), in[1].data()};
      float* outs[2] = {out[0].data(), out[1].data()};
      fx->processReplacing(fx, ins, outs, frames);
      for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
          if (!std::isfinite(out[c][i])) ++nonFinite;
      ++blocks;
    }
  });
  auto parameterThread = [&](int which) {
    NativeRng rng(11 + which);
    char text[64];
    while (!stop.load()) {
      int32_t index = which + 2 * rng.below((kNumParams - which + 1) / 2);
      float value = boundedValue(index, rng);
      fx->setParameter(fx, index, value);
      lastWrite[index] = value;
      int32_t probe = rng.below(kNumParams);
      fx->getParameter(fx, probe);
      fx->dispatcher(fx, effGetParamDisplay, probe, 0, text, 0.0f);
      fx->dispatcher(fx, effGetParamName, probe, 0, text, 0.0f);
      ++ops[which];
    }
  };
  std::thread p0(parameterThread, 0), p1(parameterThread, 1);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  audio.join();
  p0.join();
  p1.join();

  int failures = 0;
  for (int32_t i = 0; i < kNumParams; ++i) {
    float value = fx->getParameter(fx, i);
    if (value != lastWrite[i] && lastWrite[i] != 0.0f) {
      std::printf("FAIL: parameter %d reads %.9g, last written %.9g\n", i, value, lastWrite[i]);
      ++failures;
    }
  }
  if (nonFinite.load()) {
    std::printf("FAIL: %lld non-finite output samples\n", static_cast<long long>(nonFinite.load()));
    ++failures;
  }
  closeNativeEffect(fx);
  std::printf(
      "exchange: %.1f s, audio %lld blocks, parameter threads %lld and %lld operations, %d failures\n",
      seconds, static_cast<long long>(blocks.load()), static_cast<long long>(ops[0].load()),
      static_cast<long long>(ops[1].load()), failures);
  return failures ? 1 : 0;
}
