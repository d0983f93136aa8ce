// LV2 benchmark harness on lilv: plug-ins loaded by URI run on the same stereo noise at 48 kHz
// at each block length from 32 to 4096 frames; prints ns per stereo frame (best of the rounds).
//   lv2_bench <label> <uri> [x2] [symbol=value ...]  ...  separated by "--"
// "x2": a mono plug-in run as two instances, one per channel. Control ports not named keep
// their defaults; atom inputs get empty sequences.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/lv2/test_host_lv2.h"

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 480000;  // 10 s per round
constexpr int kRounds = 5;
const uint32_t kBlocks[] = {32, 64, 128, 256, 512, 1024, 2048, 4096};

using testhost::mapUri;
using testhost::unmapUri;
// The feature structures have static storage, so the pointers handed out at instantiation hold for
// as long as an instance lives.
LV2_URID_Map uridMap = {nullptr, mapUri};
LV2_URID_Unmap uridUnmap = {nullptr, unmapUri};
LV2_Feature mapFeature = {LV2_URID__map, &uridMap};
LV2_Feature unmapFeature = {LV2_URID__unmap, &uridUnmap};
// Block lengths and rate as options, which some plug-ins require.
const int32_t kMinBlock = 1, kMaxBlock = 4096;
// Derived from kRate, so the rate given as an option agrees with the one passed to
// lilv_plugin_instantiate.
const float kRateOption = static_cast<float>(kRate);
LV2_Options_Option options[4];
LV2_Feature optionsFeature = {LV2_OPTIONS__options, options};
LV2_Feature boundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
// LV2 gives no count with this array: a plug-in reads it up to the null pointer, so new features
// go before it.
const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr};

// Must run before the first makeInstance. Until then the options array is all zeros, and its first
// entry already reads as the end of the list.
void setOptions() {
  const LV2_URID intType = mapUri(nullptr, LV2_ATOM__Int), floatType = mapUri(nullptr, LV2_ATOM__Float);
  // Each value is passed by address, so the size and type beside it must match the variable it
  // points to: int32_t for the block lengths, float for the rate.
  options[0] = {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &kMinBlock};
  options[1] = {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &kMaxBlock};
  options[2] = {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &kRateOption};
  // The entry with zero key and null value ends the list.
  options[3] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
}

// One group of arguments between "--" separators. main fills the label first, then the URI, and
// only after these looks for "x2" and settings.
struct Subject {
  std::string label, uri;
  bool twoMono = false;
  std::vector<std::pair<std::string, float>> settings;
};

// One instance with every port connected: audio to the given channels, controls to values.
struct Instance {
  // Set by makeInstance and freed by main after the subject's last measurement.
  LilvInstance* lilv = nullptr;
  // Controls and atoms are indexed by port number, with unused slots for ports of other kinds. The
  // plug-in holds pointers into them, so neither may be resized once the ports are connected.
  std::vector<float> controls;
  std::vector<std::vector<uint8_t>> atoms;
  // Port numbers by kind, in port order: the first audio input listed gets the first channel.
  std::vector<uint32_t> audioIn, audioOut, atomIn, atomOut;
};

// Connects everything except the audio ports, whose addresses change with each block and are set
// in measure. Returns false, with nothing to clean up, if the plug-in refuses to instantiate.
bool makeInstance(LilvWorld* world, const LilvPlugin* plugin, const Subject& s, Instance& in) {
  in.lilv = lilv_plugin_instantiate(plugin, kRate, features);
  if (!in.lilv) return false;
  const uint32_t n = lilv_plugin_get_num_ports(plugin);
  std::vector<float> low(n), high(n), start(n);
  lilv_plugin_get_port_ranges_float(plugin, low.data(), high.data(), start.data());
  // Sized once before the loop, because the loop hands out addresses of its elements.
  in.controls.assign(n, 0.0f);
  in.atoms.resize(n);
  LilvNode* audio = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
  LilvNode* control = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
  LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
  LilvNode* input = lilv_new_uri(world, LILV_URI_INPUT_PORT);
  for (uint32_t k = 0; k < n; ++k) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, k);
    const bool isInput = lilv_port_is_a(plugin, port, input);
    if (lilv_port_is_a(plugin, port, audio)) {
      (isInput ? in.audioIn : in.audioOut).push_back(k);
    } else if (lilv_port_is_a(plugin, port, control)) {
      // lilv reports NaN for a port that states no default; such a port starts at 0.
      in.controls[k] = std::isnan(start[k]) ? 0.0f : start[k];
      const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
      // A setting replaces the default when its name equals the port's symbol. If a symbol is
      // given twice the last one wins, and a name that matches no port has no effect.
      for (const auto& setting : s.settings)
        if (setting.first == symbol) in.controls[k] = setting.second;
      lilv_instance_connect_port(in.lilv, k, &in.controls[k]);
    } else if (lilv_port_is_a(plugin, port, atom)) {
      // 64 KiB for each atom port. The same size is announced to the plug-in for outputs in
      // resetAtoms.
      in.atoms[k].assign(65536, 0);
      (isInput ? in.atomIn : in.atomOut).push_back(k);
      lilv_instance_connect_port(in.lilv, k, in.atoms[k].data());
    } else {
      lilv_instance_connect_port(in.lilv, k, nullptr);
    }
  }
  lilv_node_free(audio);
  lilv_node_free(control);
  lilv_node_free(atom);
  lilv_node_free(input);
  lilv_instance_activate(in.lilv);
  return true;
}

// Type numbers used by resetAtoms. main maps them before the first measurement.
LV2_URID sequence = 0, chunk = 0;

// Called before every run, because a plug-in overwrites its output atoms: without this it would
// take the size of its last output for the room it has.
void resetAtoms(Instance& in) {
  for (uint32_t k : in.atomIn) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(in.atoms[k].data());
    // An empty sequence still counts its body header, so the size is 8 and not 0. The atom's own
    // header is never part of the size.
    seq->atom = {sizeof(LV2_Atom_Sequence_Body), sequence};
    seq->body = {0, 0};
  }
  // An output port tells its capacity as a chunk: 65536 bytes less the 8-byte header gives 65528.
  for (uint32_t k : in.atomOut) {
    auto* a = reinterpret_cast<LV2_Atom*>(in.atoms[k].data());
    *a = {static_cast<uint32_t>(in.atoms[k].size() - sizeof(LV2_Atom)), chunk};
  }
}

// Best ns per stereo frame for one block length.
double measure(std::vector<Instance>& instances, const std::vector<float> in[2], std::vector<float> out[2],
               uint32_t block) {
  // Larger than any real time, so the first round replaces it.
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    // Only whole blocks are run. The buffers end at kFrames, so a last partial block is left out.
    for (uint32_t done = 0; done + block <= kFrames; done += block) {
      // The index i is also the first channel of the instance. With "x2", instance 1 reads in[1];
      // a single stereo instance reads in[0] and in[1]. The sum i + c must stay below 2, as there
      // are two buffers each way.
      for (size_t i = 0; i < instances.size(); ++i) {
        Instance& inst = instances[i];
        resetAtoms(inst);
        // Two mono instances take one channel each; a stereo one takes both.
        for (size_t c = 0; c < inst.audioIn.size(); ++c)
          lilv_instance_connect_port(inst.lilv, inst.audioIn[c], const_cast<float*>(&in[i + c][done]));
        for (size_t c = 0; c < inst.audioOut.size(); ++c)
          lilv_instance_connect_port(inst.lilv, inst.audioOut[c], &out[i + c][done]);
        // Resetting atoms and connecting ports are inside the timed span. That cost comes once per
        // block, so it weighs more on short blocks: 15000 calls per round at 32 frames, 117 at
        // 4096.
        lilv_instance_run(inst.lilv, block);
      }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    // Divides by the frames really run. At 4096 that is 117 * 4096 = 479232, not 480000; at 32 to
    // 256 the division leaves no remainder.
    const double perFrame = ns / (kFrames / block * block);
    if (perFrame < best) best = perFrame;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // Starts with one subject, so the first group needs no "--" before it.
  std::vector<Subject> subjects(1);
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    Subject& s = subjects.back();
    // The order of these tests matters: the first two arguments of a group are taken as label and
    // URI whatever they contain. For "mix=0.5" as a later argument the setting is {"mix", 0.5};
    // anything that fits no case is ignored.
    if (a == "--") subjects.emplace_back();
    else if (s.label.empty()) s.label = a;
    else if (s.uri.empty()) s.uri = a;
    else if (a == "x2") s.twoMono = true;
    else if (a.find('=') != std::string::npos)
      s.settings.push_back({a.substr(0, a.find('=')), std::strtof(a.c_str() + a.find('=') + 1, nullptr)});
  }
  setOptions();
  sequence = mapUri(nullptr, LV2_ATOM__Sequence);
  chunk = mapUri(nullptr, LV2_ATOM__Chunk);
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  std::vector<float> in[2], out[2];
  // The fixed seed gives each run of the same build the same noise, so figures from separate runs
  // can be compared.
  std::mt19937 random(1);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  for (int c = 0; c < 2; ++c) {
    in[c].resize(kFrames);
    out[c].resize(kFrames);
  }
  for (uint32_t i = 0; i < kFrames; ++i) in[0][i] = noise(random), in[1][i] = noise(random);

  std::vector<std::vector<double>> table;
  for (const Subject& s : subjects) {
    LilvNode* uri = lilv_new_uri(world, s.uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    // Sized before makeInstance fills the elements, so none of them moves afterwards.
    std::vector<Instance> instances(s.twoMono ? 2 : 1);
    bool ok = plugin != nullptr;
    for (Instance& inst : instances) ok = ok && makeInstance(world, plugin, s, inst);
    if (!ok) {
      std::fprintf(stderr, "lv2_bench: %s (%s) could not be loaded\n", s.label.c_str(), s.uri.c_str());
      return 1;
    }
    std::vector<double> row;
    // The instances are kept through all block lengths and rounds, so their internal state carries
    // over from one measurement to the next.
    for (uint32_t block : kBlocks) row.push_back(measure(instances, in, out, block));
    // One row per subject in the same order. The printing below relies on table[r] belonging to
    // subjects[r], which holds because a subject that fails to load ends the program.
    table.push_back(row);
    for (Instance& inst : instances) {
      lilv_instance_deactivate(inst.lilv);
      lilv_instance_free(inst.lilv);
    }
  }
  std::printf("ns per stereo frame at 48 kHz (best of %d rounds of 10 s), by block length\n", kRounds);
  std::printf("%-44s", "plug-in");
  for (uint32_t block : kBlocks) std::printf("%8u", block);
  std::printf("\n");
  for (size_t r = 0; r < subjects.size(); ++r) {
    std::printf("%-44s", subjects[r].label.c_str());
    for (double v : table[r]) std::printf("%8.2f", v);
    std::printf("\n");
  }
  // Ratios: each peer's time over each of ours (the rows labelled "qz:"); above 1, ours is faster.
  for (size_t r = 0; r < subjects.size(); ++r) {
    // Rows labelled "qz:" serve only as divisors. A peer at 30 ns against 20 ns prints 1.50.
    if (subjects[r].label.compare(0, 3, "qz:") == 0) continue;
    for (size_t q = 0; q < subjects.size(); ++q) {
      if (subjects[q].label.compare(0, 3, "qz:") != 0) continue;
      std::printf("%-44s", ("ratio " + subjects[r].label.substr(0, 12) + " / " + subjects[q].label).c_str());
      for (size_t b = 0; b < table[r].size(); ++b) std::printf("%8.2f", table[r][b] / table[q][b]);
      std::printf("\n");
    }
  }
  // Comes after every instance has been freed, since the plug-in descriptions belong to the world.
  lilv_world_free(world);
  return 0;
}
