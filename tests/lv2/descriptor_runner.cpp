// Drives the LV2 plug-in's descriptor as a host does, linked in rather than loaded: for the
// aarch64 build under qemu-user, where there is no lilv. Renders a file at a run length, and
// fails when a run() allocated memory (it counts every C++ allocation of the process). Every run
// also carries an editor's message, a state to keep or a request for it, as an open UI sends.
//   descriptor_runner <in.wav> <out.wav> [--block N] [--tempo BPM] [--in-place] [Key=step:N ...]
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lv2/port_table.h"
#include "test_host_lv2.h"
#include "tools/host/wav_file.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

using namespace params;
using namespace lv2ports;

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Every C++ allocation of the process passes here (the array and nothrow forms call this one),
// the engine's and the glue's included.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using testhost::mapUri;
using testhost::writeTempo;

bool applySetting(const std::string& setting, float controls[kNumParams]) {
  const size_t eq = setting.find("=step:");
  if (eq == std::string::npos) return false;
  for (int32_t i = 0; i < kNumParams; ++i)
    if (setting.compare(0, eq, kTable[i].key) == 0 && std::strlen(kTable[i].key) == eq) {
      controls[i] = portValue(i, std::atoi(setting.c_str() + eq + 6));
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: descriptor_runner <in.wav> <out.wav> [--block N] [--tempo BPM] [--in-place] [Key=step:N ...]\n");
    return 2;
  }
  int block = 512;
  double tempo = 0.0;
  bool inPlace = false;
  float controls[kNumParams];
  for (int32_t i = 0; i < kNumParams; ++i) controls[i] = portValue(i, kTable[i].defaultStep);
  for (int k = 3; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--block" && k + 1 < argc)
      block = std::atoi(argv[++k]);
    else if (a == "--tempo" && k + 1 < argc)
      tempo = std::atof(argv[++k]);
    else if (a == "--in-place")
      inPlace = true;
    else if (!applySetting(a, controls)) {
      std::fprintf(stderr, "bad setting %s\n", a.c_str());
      return 2;
    }
  }
  WavData in;
  std::string error;
  if (block < 1 || !readWav(argv[1], in, nullptr, error)) {
    std::fprintf(stderr, "%s\n", error.empty() ? "bad block length" : error.c_str());
    return 1;
  }
  LV2_URID_Map map = {nullptr, mapUri};
  LV2_Feature mapFeature = {LV2_URID__map, &map};
  const LV2_Feature* features[] = {&mapFeature, nullptr};
  const LV2_Descriptor* d = lv2_descriptor(0);
  const long beforeInstance = allocations.load(std::memory_order_relaxed);
  LV2_Handle h = d->instantiate(d, in.sampleRate, "", features);
  const long atInstance = allocations.load(std::memory_order_relaxed) - beforeInstance;
  if (!h) {
    std::fprintf(stderr, "the plug-in could not be instantiated at %d Hz\n", in.sampleRate);
    return 1;
  }
  float outputs[6] = {};
  for (int32_t i = 0; i < kNumParams; ++i) d->connect_port(h, kFirstControl + i, &controls[i]);
  for (uint32_t k = 0; k < 6; ++k) d->connect_port(h, kPeakLeft + k, &outputs[k]);
  std::vector<uint8_t> atoms(256);
  if (tempo > 0.0) d->connect_port(h, kTimePosition, atoms.data());
  float enabled = 1.0f;
  std::vector<uint8_t> editorIn(4096), editorOut(8192);
  d->connect_port(h, kEnabled, &enabled);
  d->connect_port(h, kEditorIn, editorIn.data());
  d->connect_port(h, kEditorOut, editorOut.data());
  if (d->activate) d->activate(h);
  const size_t frames = in.left.size();
  WavData out;
  out.sampleRate = in.sampleRate;
  out.left.resize(frames);
  out.right.resize(frames);
  std::vector<float> buffers[4];
  for (auto& b : buffers) b.assign(block, 0.0f);
  float* outL = inPlace ? buffers[0].data() : buffers[2].data();
  float* outR = inPlace ? buffers[1].data() : buffers[3].data();
  d->connect_port(h, kInLeft, buffers[0].data());
  d->connect_port(h, kInRight, buffers[1].data());
  d->connect_port(h, kOutLeft, outL);
  d->connect_port(h, kOutRight, outR);
  long inRuns = 0;
  size_t replies = 0;
  for (size_t done = 0, run = 0; done < frames; done += block, ++run) {
    const size_t n = frames - done < static_cast<size_t>(block) ? frames - done : block;
    std::memcpy(buffers[0].data(), &in.left[done], n * sizeof(float));
    std::memcpy(buffers[1].data(), &in.right[done], n * sizeof(float));
    if (tempo > 0.0) writeTempo(map, atoms, run == 0 ? tempo : 0.0);
    const std::string state = "qzDelay editor state 1\nactiveSetup " + std::to_string(run % 2) +
                              "\n";
    testhost::writeEditorMessage(map, editorIn, run % 3 == 0 ? state.c_str() : nullptr,
                                 run % 3 == 1);
    testhost::clearOutputSequence(editorOut);
    const long before = allocations.load(std::memory_order_relaxed);
    d->run(h, static_cast<uint32_t>(n));
    inRuns += allocations.load(std::memory_order_relaxed) - before;
    replies += testhost::editorReplies(editorOut).size();
    std::memcpy(&out.left[done], outL, n * sizeof(float));
    std::memcpy(&out.right[done], outR, n * sizeof(float));
  }
  if (d->deactivate) d->deactivate(h);
  d->cleanup(h);
  std::printf("allocations: %ld at instantiation, %ld in run(); %zu editor states sent back\n",
              atInstance, inRuns, replies);
  if (inRuns != 0) {
    std::fprintf(stderr, "FAIL: run() allocated memory\n");
    return 1;
  }
  if (!writeWav(argv[2], out, WavFormat::Float32, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
