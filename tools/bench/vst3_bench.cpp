// The VST 3 glue's cost: ns per frame through the built module (loaded as a host loads it, one
// process call per block with a process context), beside the engine alone on the same signal
// and settings, at blocks of 32, 512 and 4096 frames; and the module again with one parameter
// change in the middle of every block (the block then runs in two stretches).
//   vst3_bench <bundle>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/delay_engine.h"
#include "params/parameters.h"
#include "tools/host/vst3_host.h"

using namespace params;

namespace {

constexpr int32_t kRate = 48000;
constexpr int kRounds = 9;

struct Setting {
  int32_t index;
  int32_t step;
};

// The benchmarks' "every section": diffusion, both filters, feedback, cross-feed; tempo off.
const std::vector<Setting> kEvery = {
    {kDelayL, 1234}, {kDelayR, 877}, {kFeedbkL, 60},   {kFeedbkR, 45}, {kXfeedL, 30},
    {kXfeedR, 25},   {kMixL, 55},    {kMixR, 40},      {kDiffTime, 60}, {kDiffAmnt, 80},
    {kLowFreq, 60},  {kLowQ, 70},    {kHighFreq, 230}, {kHighQ, 120}, {kOutput, -20}, {kUseTempo, 0}};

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

// The engine as the effect core drives it, without any format around it.
struct EngineAlone {
  EngineAlone() : engine(steps, &dirty) {
    for (int i = 0; i < kNumParams; ++i) steps[i] = kTable[i].defaultStep;
    for (const Setting& s : kEvery) steps[s.index] = s.step;
    engine.allocateLines(kRate);
  }
  void run(Signal& in, Signal& out, int32_t block) {
    for (size_t pos = 0; pos + block <= in.left.size(); pos += block) {
      float* inputs[2] = {in.left.data() + pos, in.right.data() + pos};
      float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
      if (dirty.load(std::memory_order_acquire)) engine.recomputeGains();
      engine.followHostTempo({true, 120.0});
      engine.runBlock(inputs, outputs, block, kRate, OutputMode::Replace);
    }
  }
  std::atomic<int32_t> steps[kNumParams];
  std::atomic<bool> dirty{true};
  DelayEngine engine;
};

__attribute__((noinline)) void runModule(vst3host::Instance& plugin, Signal& in, Signal& out, int32_t block,
                                         bool changeEveryBlock) {
  vst3host::ParameterChanges changes;
  int flip = 0;
  for (size_t pos = 0; pos + block <= in.left.size(); pos += block) {
    float* inputs[2] = {in.left.data() + pos, in.right.data() + pos};
    float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
    if (changeEveryBlock) {
      changes.clear();
      changes.add(kMixL, block / 2, stepToValue(kMixL, 55 + (flip ^= 1)));
    }
    plugin.process(inputs, outputs, block, changeEveryBlock ? &changes : nullptr, 120.0);
  }
}

template <typename Run>
double nsPerFrame(Run run, size_t frames) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vst3_bench <qzDelay.vst3>\n");
    return 2;
  }
  vst3host::Module module;
  std::string error;
  if (!module.load(argv[1], error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  const int32_t blocks[3] = {32, 512, 4096};
  std::vector<vst3host::Instance> plugins(6);
  EngineAlone engines[3];
  for (vst3host::Instance& plugin : plugins) {
    if (!plugin.create(module, error) || !plugin.start(kRate, 4096, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 3;
    }
    for (const Setting& s : kEvery) plugin.setNormalized(s.index, stepToValue(s.index, s.step));
  }
  Signal in = noise(static_cast<size_t>(kRate) * 10);
  Signal out = in;
  const size_t frames = in.left.size();
  // The machine is shared: every variant takes its turn in each round and keeps its best.
  double best[3][3];
  for (auto& row : best) std::fill(row, row + 3, 1e30);
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms the lines and caches
    for (int b = 0; b < 3; ++b) {
      const double ns[3] = {nsPerFrame([&] { engines[b].run(in, out, blocks[b]); }, frames),
                            nsPerFrame([&] { runModule(plugins[b], in, out, blocks[b], false); }, frames),
                            nsPerFrame([&] { runModule(plugins[3 + b], in, out, blocks[b], true); }, frames)};
      for (int k = 0; round > 0 && k < 3; ++k) best[b][k] = std::min(best[b][k], ns[k]);
    }
  }
  std::printf("every section, 48 kHz, ns/frame (best of %d rounds)\n", kRounds);
  std::printf("%-6s %12s %12s %10s %22s\n", "block", "engine alone", "VST 3 glue", "glue cost", "change in every block");
  for (int b = 0; b < 3; ++b)
    std::printf("%-6d %12.2f %12.2f %9.1f%% %22.2f\n", blocks[b], best[b][0], best[b][1],
                100.0 * (best[b][1] - best[b][0]) / best[b][0], best[b][2]);
  return 0;
}
