// Engine benchmark: the effect's processReplacing against the plain reference loop, on the
// same signal and settings, in one run.
//   engine_bench time                 ns per frame, engine at 32/512/4096 frames, reference
//   engine_bench count <settings> N [B]  N frames in blocks of B (512), for callgrind to count
//   engine_bench count-reference <settings> N  the same through the reference loop
// settings: "default" (no diffusion, no filters) or "every" (every section on).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vst2/delay_effect.h"
#include "tests/engine/reference_delay.h"
#include "tools/host/host_core.h"

extern "C" AEffect* pluginEntry(audioMasterCallback host);

using namespace params;

namespace {

constexpr int32_t kRate = 48000;

struct Setting {
  int32_t index;
  int32_t step;
};

// The same set as the tests' "every section": diffusion, both filters, feedback, cross-feed.
const std::vector<Setting> kEvery = {
    {kDelayL, 1234}, {kDelayR, 877}, {kFeedbkL, 60},   {kFeedbkR, 45}, {kXfeedL, 30},
    {kXfeedR, 25},   {kMixL, 55},    {kMixR, 40},      {kDiffTime, 60}, {kDiffAmnt, 80},
    {kLowFreq, 60},  {kLowQ, 70},    {kHighFreq, 230}, {kHighQ, 120}, {kOutput, -20}};

const std::vector<Setting>& settingsNamed(const std::string& name) {
  static const std::vector<Setting> none;
  return name == "every" ? kEvery : none;
}

struct Signal {
  std::vector<float> left, right;
};

Signal noise(size_t frames) {
  Signal s{std::vector<float>(frames), std::vector<float>(frames)};
  std::mt19937 random(1);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  for (size_t i = 0; i < frames; ++i) {
    s.left[i] = dist(random);
    s.right[i] = dist(random);
  }
  return s;
}

AEffect* openEffect(const std::vector<Setting>& settings) {
  AEffect* effect = pluginEntry(hostCallback);
  dispatch(effect, effOpen);
  dispatch(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  DelayEffect* delay = static_cast<DelayEffect*>(effect->object);
  for (const Setting& s : settings) delay->setParameterStep(s.index, s.step);
  dispatch(effect, effMainsChanged, 0, 1);
  return effect;
}

__attribute__((noinline)) void runEngine(AEffect* effect, Signal& in, Signal& out, int32_t block) {
  const size_t frames = in.left.size();
  for (size_t pos = 0; pos + block <= frames; pos += block) {
    float* inputs[2] = {in.left.data() + pos, in.right.data() + pos};
    float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
    effect->processReplacing(effect, inputs, outputs, block);
  }
}

__attribute__((noinline)) void runReference(reference::Delay& r, Signal& in, Signal& out) {
  for (size_t pos = 0; pos + 512 <= in.left.size(); pos += 512)
    r.process(in.left.data() + pos, in.right.data() + pos, out.left.data() + pos,
              out.right.data() + pos, 512, false);
}

template <typename Run>
double nsPerFrame(Run run, size_t frames) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
}

// The machine is shared: the engine at each block size and the reference loop take turns in
// every round, so that a busy moment slows all of them, and each keeps its best round.
int timeAll() {
  Signal in = noise(static_cast<size_t>(kRate) * 10);
  Signal out = in;
  const int32_t blocks[3] = {32, 512, 4096};
  constexpr int kRounds = 9;
  for (const char* name : {"default", "every"}) {
    const std::vector<Setting>& s = settingsNamed(name);
    AEffect* effects[3];
    double best[4] = {1e30, 1e30, 1e30, 1e30};  // 32, 512, 4096, reference
    reference::Delay r(kRate);
    r.steps[kUseTempo] = 0;
    for (const Setting& x : s) r.steps[x.index] = x.step;
    for (int b = 0; b < 3; ++b) effects[b] = openEffect(s);
    for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the lines and caches
      double ns[4];
      for (int b = 0; b < 3; ++b) ns[b] = nsPerFrame([&] { runEngine(effects[b], in, out, blocks[b]); }, in.left.size());
      ns[3] = nsPerFrame([&] { runReference(r, in, out); }, in.left.size());
      for (int k = 0; round > 0 && k < 4; ++k) best[k] = std::min(best[k], ns[k]);
    }
    for (AEffect* e : effects) dispatch(e, effClose);
    std::printf("%-8s engine ns/frame: 32 %.2f  512 %.2f  4096 %.2f   reference loop %.2f\n", name,
                best[0], best[1], best[2], best[3]);
    std::printf("%-8s speed-up over reference (512): %.2fx   cost 32 vs 4096: %.2fx\n", name,
                best[3] / best[1], best[0] / best[2]);
  }
  return 0;
}

int countFrames(const std::string& name, long frames, bool reference, int32_t block) {
  Signal in = noise(static_cast<size_t>(frames));
  Signal out = in;
  const std::vector<Setting>& s = settingsNamed(name);
  if (reference) {
    reference::Delay r(kRate);
    r.steps[kUseTempo] = 0;
    for (const Setting& x : s) r.steps[x.index] = x.step;
    runReference(r, in, out);
  } else {
    AEffect* effect = openEffect(s);
    runEngine(effect, in, out, block);
    dispatch(effect, effClose);
  }
  return out.left[frames / 2] == 12345.0f;  // keeps the work observable
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "time") == 0) return timeAll();
  if (argc >= 4 && (std::strcmp(argv[1], "count") == 0 || std::strcmp(argv[1], "count-reference") == 0))
    return countFrames(argv[2], std::atol(argv[3]), std::strcmp(argv[1], "count-reference") == 0,
                       argc >= 5 ? std::atoi(argv[4]) : 512);
  std::fprintf(stderr, "usage: engine_bench time | count|count-reference default|every FRAMES [BLOCK]\n");
  return 2;
}
