// The engine through each format's glue: ns per stereo frame of the engine alone and of the
// VST 2, CLAP and LV2 modules as hosts load them (each by path, driven through its own entry), at
// 32, 512 and 4096-frame blocks, on the same noise and settings at 48 kHz. The subjects take
// turns in every round, so that a busy moment of the shared machine slows all of them; each keeps
// its best round. A host's own work is kept to nothing: buffers made once, no events, no copies.
//   format_bench <qzDelay.so (VST 2)> <qzDelay.clap> <qzDelay.lv2/qzDelay.so>
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "clap/clap_abi.h"
#include "engine/delay_engine.h"
#include "lv2/port_table.h"
#include "params/parameters.h"
#include "vst2/vst2.h"

using namespace params;

namespace {

constexpr float kRate = 48000.0f;
constexpr uint32_t kFrames = 480000;  // 10 s per round
constexpr int kRounds = 25;
const uint32_t kBlocks[] = {32, 512, 4096};

struct Setting {
  int32_t index;
  int32_t step;
};
// Every section on, the tempo off: the tests' "every section".
const std::vector<Setting> kEvery = {
    {kDelayL, 1234}, {kDelayR, 877}, {kFeedbkL, 60},   {kFeedbkR, 45}, {kXfeedL, 30},     {kXfeedR, 25},
    {kMixL, 55},     {kMixR, 40},    {kDiffTime, 60},  {kDiffAmnt, 80}, {kLowFreq, 60},   {kLowQ, 70},
    {kHighFreq, 230}, {kHighQ, 120}, {kOutput, -20},   {kUseTempo, 0}};

std::vector<float> noise(uint32_t seed) {
  std::vector<float> v(kFrames);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  for (float& x : v) x = d(random);
  return v;
}

std::vector<float> inL = noise(1), inR = noise(2), outL(kFrames), outR(kFrames);

// One subject: runs the whole signal in blocks of the given length.
struct Subject {
  std::string name;
  std::function<void(uint32_t block)> run;
  double best[3] = {1e30, 1e30, 1e30};
};

// --- The engine alone ---------------------------------------------------------------------

struct EngineAlone {
  std::atomic<int32_t> steps[kNumParams];
  std::atomic<bool> dirty{true};
  DelayEngine engine{steps, &dirty};
  explicit EngineAlone(const std::vector<Setting>& settings) {
    for (int i = 0; i < kNumParams; ++i) steps[i] = kTable[i].defaultStep;
    for (const Setting& s : settings) steps[s.index] = s.step;
    engine.allocateLines(kRate);
  }
  void run(uint32_t block) {
    for (uint32_t pos = 0; pos + block <= kFrames; pos += block) {
      float* in[2] = {inL.data() + pos, inR.data() + pos};
      float* out[2] = {outL.data() + pos, outR.data() + pos};
      if (dirty.load(std::memory_order_acquire)) engine.recomputeGains();
      engine.followHostTempo({false, 0.0});
      engine.runBlock(in, out, static_cast<int32_t>(block), kRate, OutputMode::Replace);
    }
  }
};

// --- VST 2 ----------------------------------------------------------------------------------

intptr_t VSTCALL vstHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;  // no time info: the tempo is off anyway
}

AEffect* openVst2(const char* path, const std::vector<Setting>& settings) {
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry = module ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain")) : nullptr;
  AEffect* e = entry ? entry(vstHost) : nullptr;
  if (!e) return nullptr;
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, kRate);
  e->dispatcher(e, effSetBlockSize, 0, 4096, nullptr, 0.0f);
  for (const Setting& s : settings) e->setParameter(e, s.index, stepToValue(s.index, s.step));
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  return e;
}

void runVst2(AEffect* e, uint32_t block) {
  for (uint32_t pos = 0; pos + block <= kFrames; pos += block) {
    float* in[2] = {inL.data() + pos, inR.data() + pos};
    float* out[2] = {outL.data() + pos, outR.data() + pos};
    e->processReplacing(e, in, out, static_cast<int32_t>(block));
  }
}

// --- CLAP -----------------------------------------------------------------------------------

const void* CLAPCALL noExtension(const clap::Host*, const char*) { return nullptr; }
void CLAPCALL noRequest(const clap::Host*) {}
const clap::Host kClapHost = {clap::kVersion, nullptr, "format_bench", "", "", "1", noExtension, noRequest, noRequest,
                              noRequest};
uint32_t CLAPCALL noEvents(const clap::InputEvents*) { return 0; }
const clap::EventHeader* CLAPCALL noEvent(const clap::InputEvents*, uint32_t) { return nullptr; }
bool CLAPCALL dropEvent(const clap::OutputEvents*, const clap::EventHeader*) { return true; }

// The settings as value events, taken by flush before activation.
struct SettingEvents {
  std::vector<clap::EventParamValue> events;
  static uint32_t CLAPCALL size(const clap::InputEvents* l) {
    return static_cast<uint32_t>(static_cast<SettingEvents*>(l->ctx)->events.size());
  }
  static const clap::EventHeader* CLAPCALL get(const clap::InputEvents* l, uint32_t i) {
    return &static_cast<SettingEvents*>(l->ctx)->events[i].header;
  }
};

const clap::Plugin* openClap(const char* path, const std::vector<Setting>& settings) {
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry = module ? static_cast<const clap::PluginEntry*>(dlsym(module, "clap_entry")) : nullptr;
  if (!entry || !entry->init(path)) return nullptr;
  auto factory = static_cast<const clap::PluginFactory*>(entry->getFactory(clap::kPluginFactoryId));
  const clap::Plugin* p = factory->createPlugin(factory, &kClapHost, factory->getPluginDescriptor(factory, 0)->id);
  if (!p || !p->init(p)) return nullptr;
  SettingEvents values;
  for (const Setting& s : settings) {
    clap::EventParamValue e = {};
    e.header = {sizeof e, 0, clap::kCoreEventSpace, clap::kEventParamValue, 0};
    e.paramId = static_cast<clap::Id>(s.index);
    e.value = unitValue(s.index, s.step);
    values.events.push_back(e);
  }
  const clap::InputEvents in = {&values, SettingEvents::size, SettingEvents::get};
  const clap::OutputEvents out = {nullptr, dropEvent};
  static_cast<const clap::PluginParams*>(p->getExtension(p, clap::kParamsExtension))->flush(p, &in, &out);
  if (!p->activate(p, kRate, 1, 4096) || !p->startProcessing(p)) return nullptr;
  return p;
}

void runClap(const clap::Plugin* p, uint32_t block) {
  const clap::InputEvents in = {nullptr, noEvents, noEvent};
  const clap::OutputEvents out = {nullptr, dropEvent};
  for (uint32_t pos = 0; pos + block <= kFrames; pos += block) {
    float* i[2] = {inL.data() + pos, inR.data() + pos};
    float* o[2] = {outL.data() + pos, outR.data() + pos};
    clap::AudioBuffer input = {i, nullptr, 2, 0, 0};
    clap::AudioBuffer output = {o, nullptr, 2, 0, 0};
    const clap::Process process = {static_cast<int64_t>(pos), block, nullptr, &input, &output, 1, 1, &in, &out};
    p->process(p, &process);
  }
}

// --- LV2 --------------------------------------------------------------------------------------

struct Lv2Instance {
  const LV2_Descriptor* d = nullptr;
  LV2_Handle h = nullptr;
  float controls[kNumParams];
  float enabled = 1.0f;
  float outputs[lv2ports::kNumPorts - lv2ports::kPeakLeft] = {};
};

bool openLv2(const char* path, const std::vector<Setting>& settings, Lv2Instance& x) {
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry = module ? reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(module, "lv2_descriptor")) : nullptr;
  x.d = entry ? entry(0) : nullptr;
  static const LV2_Feature* none[] = {nullptr};
  x.h = x.d ? x.d->instantiate(x.d, kRate, "", none) : nullptr;
  if (!x.h) return false;
  for (int i = 0; i < kNumParams; ++i) x.controls[i] = lv2ports::portValue(i, kTable[i].defaultStep);
  for (const Setting& s : settings) x.controls[s.index] = lv2ports::portValue(s.index, s.step);
  // The controls, the host's bypass off (processing), every float output to a place of its own;
  // the atom ports (time position, the editor's messages) stay unconnected, as a host without
  // them leaves them.
  for (uint32_t port = 0; port < lv2ports::kNumPorts; ++port) {
    if (port >= lv2ports::kFirstControl && port < lv2ports::kFirstControl + kNumParams)
      x.d->connect_port(x.h, port, &x.controls[port - lv2ports::kFirstControl]);
    else if (port == lv2ports::kEnabled)
      x.d->connect_port(x.h, port, &x.enabled);
    else if ((port >= lv2ports::kPeakLeft && port <= lv2ports::kDelayRightInUse) || port == lv2ports::kPeakHoldLeft ||
             port == lv2ports::kPeakHoldRight)
      x.d->connect_port(x.h, port, &x.outputs[port - lv2ports::kPeakLeft]);
  }
  x.d->activate(x.h);
  return true;
}

void runLv2(Lv2Instance& x, uint32_t block) {
  for (uint32_t pos = 0; pos + block <= kFrames; pos += block) {
    x.d->connect_port(x.h, lv2ports::kInLeft, inL.data() + pos);
    x.d->connect_port(x.h, lv2ports::kInRight, inR.data() + pos);
    x.d->connect_port(x.h, lv2ports::kOutLeft, outL.data() + pos);
    x.d->connect_port(x.h, lv2ports::kOutRight, outR.data() + pos);
    x.d->run(x.h, block);
  }
}

double nsPerFrame(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: format_bench <qzDelay.so (VST 2)> <qzDelay.clap> <qzDelay.lv2/qzDelay.so>\n");
    return 2;
  }
  for (const char* settingsName : {"default", "every"}) {
    const std::vector<Setting> settings = std::strcmp(settingsName, "every") == 0 ? kEvery : std::vector<Setting>{};
    EngineAlone engine(settings);
    AEffect* vst2 = openVst2(argv[1], settings);
    const clap::Plugin* clap = openClap(argv[2], settings);
    Lv2Instance lv2;
    if (!vst2 || !clap || !openLv2(argv[3], settings, lv2)) {
      std::fprintf(stderr, "error: a module did not load or start\n");
      return 1;
    }
    std::vector<Subject> subjects = {
        {"engine alone", [&](uint32_t b) { engine.run(b); }},
        {"VST 2 (Linux module)", [&](uint32_t b) { runVst2(vst2, b); }},
        {"CLAP", [&](uint32_t b) { runClap(clap, b); }},
        {"LV2", [&](uint32_t b) { runLv2(lv2, b); }},
    };
    for (int round = 0; round <= kRounds; ++round)  // round 0 warms the lines and the caches
      for (int k = 0; k < 3; ++k)
        for (Subject& s : subjects) {
          const double ns = nsPerFrame([&] { s.run(kBlocks[k]); });
          if (round > 0 && ns < s.best[k]) s.best[k] = ns;
        }
    std::printf("%s settings, ns per stereo frame (best of %d rounds of 10 s at 48 kHz):\n", settingsName, kRounds);
    std::printf("  %-22s %8s %8s %8s   %s\n", "", "32", "512", "4096", "over the engine alone at 32 / 512 / 4096");
    for (const Subject& s : subjects)
      std::printf("  %-22s %8.2f %8.2f %8.2f   %+.2f / %+.2f / %+.2f ns\n", s.name.c_str(), s.best[0], s.best[1],
                  s.best[2], s.best[0] - subjects[0].best[0], s.best[1] - subjects[0].best[1],
                  s.best[2] - subjects[0].best[2]);
  }
  return 0;
}
