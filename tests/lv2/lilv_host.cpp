// Our test host on lilv: loads the built bundle by its URI (LV2_PATH names its folder).
//   lilv_host ports                   the bundle's ports against the parameter table
//   lilv_host presets <factory.ini>   each preset loaded as state against the preset file
//   lilv_host state                   the editor's state through lilv's state, as a project keeps it
//   lilv_host render <in.wav> <out.wav> [options] [Key=step:N | Key=value ...]
//     --block N     frames per run (default 512)     --in-place   outputs in the input buffers
//     --tempo BPM   time:Position atoms with this tempo, one in each of the first runs
//     --rate R      sample rate (default: the file's) --preset URI the preset loaded as state
//     --moving      other buffers connected for every second run
//   prints "delay in use: L R" (ms) after a render.
#include <lilv/lilv.h>
#include <lv2/port-props/port-props.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lv2/lv2_uri.h"
#include "lv2/port_table.h"
#include "presets/data_line.h"
#include "presets/portable_ini.h"
#include "presets/preset_format.h"
#include "test_host_lv2.h"
#include "tools/host/wav_file.h"

using namespace params;
using namespace lv2ports;

namespace {

using testhost::mapUri;

LV2_URID_Map uridMap = {nullptr, mapUri};
LV2_Feature mapFeature = {LV2_URID__map, &uridMap};
const LV2_Feature* features[] = {&mapFeature, nullptr};

struct World {
  LilvWorld* world = lilv_world_new();
  const LilvPlugin* plugin = nullptr;
  World() {
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, kQzDelayUri);
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
  }
  ~World() { lilv_world_free(world); }
};

std::string symbolOf(int32_t index) {
  char text[16];
  portSymbol(index, text);
  return text;
}

int failures = 0;
void fail(const std::string& what) {
  std::printf("FAIL %s\n", what.c_str());
  ++failures;
}

// The ports as the bundle declares them against the table: order, names, symbols, ranges,
// defaults, the labels of the stepped choices.
int checkPorts(World& w) {
  const LilvPlugin* p = w.plugin;
  if (lilv_plugin_get_num_ports(p) != kNumPorts)
    fail("port count " + std::to_string(lilv_plugin_get_num_ports(p)));
  std::vector<float> low(kNumPorts), high(kNumPorts), start(kNumPorts);
  lilv_plugin_get_port_ranges_float(p, low.data(), high.data(), start.data());
  LilvNode* audio = lilv_new_uri(w.world, LILV_URI_AUDIO_PORT);
  LilvNode* notOnGui = lilv_new_uri(w.world, LV2_PORT_PROPS__notOnGUI);
  LilvNode* input = lilv_new_uri(w.world, LILV_URI_INPUT_PORT);
  const char* audioSymbols[4] = {"in_l", "in_r", "out_l", "out_r"};
  for (uint32_t k = 0; k < 4; ++k) {
    const LilvPort* port = lilv_plugin_get_port_by_index(p, k);
    if (!lilv_port_is_a(p, port, audio) || lilv_port_is_a(p, port, input) != (k < 2) ||
        std::strcmp(lilv_node_as_string(lilv_port_get_symbol(p, port)), audioSymbols[k]) != 0)
      fail("audio port " + std::to_string(k));
  }
  for (int32_t i = 0; i < kNumParams; ++i) {
    const ParamInfo& info = kTable[i];
    const uint32_t index = kFirstControl + i;
    const LilvPort* port = lilv_plugin_get_port_by_index(p, index);
    LilvNode* name = lilv_port_get_name(p, port);
    const std::string where = std::string(info.key) + ": ";
    if (std::string(lilv_node_as_string(lilv_port_get_symbol(p, port))) != symbolOf(i))
      fail(where + "symbol");
    if (std::string(lilv_node_as_string(name)) != info.key) fail(where + "name");
    lilv_node_free(name);
    if (low[index] != portValue(i, info.minStep) || high[index] != portValue(i, info.maxStep) ||
        start[index] != portValue(i, info.defaultStep))
      fail(where + "range or default");
    if (stepFromPort(i, start[index]) != info.defaultStep) fail(where + "default step");
    // Link alone stays out of generic host windows: it acts in our editor only.
    if (lilv_port_has_property(p, port, notOnGui) != (i == kLink)) fail(where + "notOnGUI");
    // Every labelled point is a step of the range with the label the texts give it, and every
    // label of the texts is there.
    LilvScalePoints* points = lilv_port_get_scale_points(p, port);
    int labelled = 0;
    for (int k = 0; k < kTexts[i].namedCount; ++k) labelled += kTexts[i].named[k].label ? 1 : 0;
    if (static_cast<int>(points ? lilv_scale_points_size(points) : 0) != labelled)
      fail(where + "number of scale points");
    LILV_FOREACH(scale_points, it, points) {
      const LilvScalePoint* point = lilv_scale_points_get(points, it);
      const float value = lilv_node_as_float(lilv_scale_point_get_value(point));
      const int32_t step = stepFromPort(i, value);
      if (portValue(i, step) != value) fail(where + "scale point off the steps");
      const char* label = nullptr;
      for (int k = 0; k < kTexts[i].namedCount; ++k)
        if (kTexts[i].named[k].step == step) label = kTexts[i].named[k].label;
      if (!label || std::strcmp(label, lilv_node_as_string(lilv_scale_point_get_label(point))) != 0)
        fail(where + "scale point label");
    }
    lilv_scale_points_free(points);
  }
  lilv_node_free(audio);
  lilv_node_free(input);
  lilv_node_free(notOnGui);
  std::printf("%s: %u ports checked\n", failures ? "FAIL" : "ok", lilv_plugin_get_num_ports(p));
  return failures ? 1 : 0;
}

struct PresetValues {
  float values[kNumParams];
  bool seen[kNumParams];
};

void takePortValue(const char* symbol, void* data, const void* value, uint32_t size,
                   uint32_t type) {
  PresetValues& v = *static_cast<PresetValues*>(data);
  for (int32_t i = 0; i < kNumParams; ++i)
    if (symbolOf(i) == symbol && size == sizeof(float)) {
      std::memcpy(&v.values[i], value, sizeof(float));
      v.seen[i] = true;
    }
}

bool loadPreset(World& w, const std::string& uri, PresetValues& values) {
  LilvNode* node = lilv_new_uri(w.world, uri.c_str());
  lilv_world_load_resource(w.world, node);  // the preset's own file, as hosts load it
  LilvState* state = lilv_state_new_from_world(w.world, &uridMap, node);
  lilv_node_free(node);
  if (!state) return false;
  values = PresetValues{};
  lilv_state_emit_port_values(state, takePortValue, &values);
  lilv_state_free(state);
  return true;
}

// Each factory preset, in file order, loaded from the bundle as state: all 21 ports set to the
// values of the file's steps, held to their ranges as the Windows plug-in applies them.
int checkPresets(World& w, const char* file) {
  presets::PortableIni ini;
  presets::Preset preset;
  int n = 1;
  for (; presets::readPresetSection(ini, file, n, preset); ++n) {
    int32_t steps[kNumParams];
    for (int i = 0; i < kNumParams; ++i) steps[i] = kTable[i].defaultStep;
    presets::readDataLine(preset.data.c_str(), steps);
    PresetValues v;
    const std::string uri = std::string(kQzDelayUri) + "#preset" + std::to_string(n);
    if (!loadPreset(w, uri, v)) {
      fail(preset.name + ": not in the bundle");
      continue;
    }
    for (int32_t i = 0; i < kNumParams; ++i)
      if (!v.seen[i] || v.values[i] != portValue(i, steps[i]) ||
          stepFromPort(i, v.values[i]) != steps[i])
        fail(preset.name + ": " + kTable[i].key);
  }
  std::printf("%s: %d presets checked\n", failures ? "FAIL" : "ok", n - 1);
  return failures ? 1 : 0;
}

struct RenderOptions {
  int block = 512;
  bool inPlace = false, moving = false;
  double tempo = -1.0;
  int rate = 0;
  std::string preset;
  std::vector<std::string> settings;
};

// "Key=step:N" is the port value of step N; "Key=value" a raw port value (nan, inf allowed).
bool applySetting(const std::string& setting, float controls[kNumParams]) {
  const size_t eq = setting.find('=');
  if (eq == std::string::npos) return false;
  const std::string key = setting.substr(0, eq), value = setting.substr(eq + 1);
  for (int32_t i = 0; i < kNumParams; ++i) {
    if (key != kTable[i].key) continue;
    if (value.compare(0, 5, "step:") == 0)
      controls[i] = portValue(i, std::atoi(value.c_str() + 5));
    else
      controls[i] = std::strtof(value.c_str(), nullptr);
    return true;
  }
  return false;
}

using testhost::writeTempo;

int render(World& w, const std::string& inPath, const std::string& outPath,
           const RenderOptions& o) {
  WavData in;
  std::string error;
  if (!readWav(inPath, in, nullptr, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int rate = o.rate ? o.rate : in.sampleRate;
  LilvInstance* instance = lilv_plugin_instantiate(w.plugin, rate, features);
  if (!instance) {
    std::fprintf(stderr, "the plug-in could not be instantiated at %d Hz\n", rate);
    return 1;
  }
  float controls[kNumParams];
  for (int32_t i = 0; i < kNumParams; ++i) controls[i] = portValue(i, kTable[i].defaultStep);
  if (!o.preset.empty()) {
    PresetValues v;
    if (!loadPreset(w, o.preset, v)) {
      std::fprintf(stderr, "no preset %s\n", o.preset.c_str());
      return 1;
    }
    for (int32_t i = 0; i < kNumParams; ++i)
      if (v.seen[i]) controls[i] = v.values[i];
  }
  for (const std::string& s : o.settings)
    if (!applySetting(s, controls)) {
      std::fprintf(stderr, "bad setting %s\n", s.c_str());
      return 1;
    }
  float outputs[6] = {}, held[2] = {};
  for (int32_t i = 0; i < kNumParams; ++i)
    lilv_instance_connect_port(instance, kFirstControl + i, &controls[i]);
  for (uint32_t k = 0; k < 6; ++k) lilv_instance_connect_port(instance, kPeakLeft + k, &outputs[k]);
  lilv_instance_connect_port(instance, kPeakHoldLeft, &held[0]);
  lilv_instance_connect_port(instance, kPeakHoldRight, &held[1]);
  std::vector<uint8_t> atoms(256);
  // Without a tempo the atom port stays unconnected, as in a host without transport.
  if (o.tempo >= 0.0) lilv_instance_connect_port(instance, kTimePosition, atoms.data());
  lilv_instance_activate(instance);

  const size_t frames = in.left.size();
  WavData out;
  out.sampleRate = in.sampleRate;
  out.left.resize(frames);
  out.right.resize(frames);
  std::vector<float> buffers[2][4];  // two sets: in left, in right, out left, out right
  for (auto& set : buffers)
    for (auto& b : set) b.assign(o.block, 0.0f);
  size_t run = 0;
  for (size_t done = 0; done < frames; done += o.block, ++run) {
    const size_t n = frames - done < static_cast<size_t>(o.block) ? frames - done : o.block;
    std::vector<float>* set = buffers[o.moving ? run % 2 : 0];
    float* inL = set[0].data();
    float* inR = set[1].data();
    float* outL = o.inPlace ? inL : set[2].data();
    float* outR = o.inPlace ? inR : set[3].data();
    std::memcpy(inL, &in.left[done], n * sizeof(float));
    std::memcpy(inR, &in.right[done], n * sizeof(float));
    if (run == 0 || o.moving) {
      lilv_instance_connect_port(instance, kInLeft, inL);
      lilv_instance_connect_port(instance, kInRight, inR);
      lilv_instance_connect_port(instance, kOutLeft, outL);
      lilv_instance_connect_port(instance, kOutRight, outR);
    }
    // The host sends its position in the first runs; later runs carry no events.
    if (o.tempo >= 0.0) {
      writeTempo(uridMap, atoms, run < 4 ? o.tempo : 0.0);
    }
    lilv_instance_run(instance, static_cast<uint32_t>(n));
    std::memcpy(&out.left[done], outL, n * sizeof(float));
    std::memcpy(&out.right[done], outR, n * sizeof(float));
  }
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
  if (!writeWav(outPath, out, WavFormat::Float32, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("delay in use: %.1f %.1f\n", outputs[kDelayLeftInUse - kPeakLeft],
              outputs[kDelayRightInUse - kPeakLeft]);
  std::printf("peaks: %.2f %.2f clip: %.0f %.0f held: %.2f %.2f\n", outputs[0], outputs[1],
              outputs[2], outputs[3], held[0], held[1]);
  return 0;
}

// Connects what a run needs, with the editor's two ports; silence in.
struct EditorRig {
  explicit EditorRig(World& w) : instance(lilv_plugin_instantiate(w.plugin, 48000, features)) {
    if (!instance) return;
    for (int32_t i = 0; i < kNumParams; ++i) {
      controls[i] = portValue(i, kTable[i].defaultStep);
      lilv_instance_connect_port(instance, kFirstControl + i, &controls[i]);
    }
    for (uint32_t k = 0; k < 6; ++k)
      lilv_instance_connect_port(instance, kPeakLeft + k, &outputs[k]);
    for (uint32_t k = 0; k < 4; ++k) lilv_instance_connect_port(instance, kInLeft + k, audio[k]);
    lilv_instance_connect_port(instance, kEditorIn, editorIn.data());
    lilv_instance_connect_port(instance, kEditorOut, editorOut.data());
    lilv_instance_activate(instance);
  }
  ~EditorRig() {
    if (!instance) return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }
  std::vector<std::string> run(const char* text, bool get) {
    testhost::writeEditorMessage(uridMap, editorIn, text, get);
    testhost::clearOutputSequence(editorOut);
    lilv_instance_run(instance, 64);
    return testhost::editorReplies(editorOut);
  }
  LilvInstance* instance;
  float controls[kNumParams];
  float outputs[6] = {};
  float audio[4][64] = {};
  std::vector<uint8_t> editorIn = std::vector<uint8_t>(4096),
                       editorOut = std::vector<uint8_t>(8192);
};

const void* portValueOf(const char* symbol, void* data, uint32_t* size, uint32_t* type) {
  EditorRig& rig = *static_cast<EditorRig*>(data);
  for (int32_t i = 0; i < kNumParams; ++i)
    if (symbolOf(i) == symbol) {
      *size = sizeof(float);
      *type = mapUri(nullptr, LV2_ATOM__Float);
      return &rig.controls[i];
    }
  return nullptr;
}

void setPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
  EditorRig& rig = *static_cast<EditorRig*>(data);
  for (int32_t i = 0; i < kNumParams; ++i)
    if (symbolOf(i) == symbol && size == sizeof(float))
      std::memcpy(&rig.controls[i], value, sizeof(float));
}

// The editor's state saved by lilv as a host's project saves it (as Turtle text), then
// restored into a new instance, which sends it to its editor unasked and on request.
int checkState(World& w) {
  const std::string text = "qzDelay editor state 1\nactiveSetup 1\nundoControl 10005\n";
  LV2_URID_Unmap unmap = {nullptr, testhost::unmapUri};
  std::string saved;
  {
    EditorRig rig(w);
    if (!rig.instance) return 1;
    rig.run(text.c_str(), false);
    LilvState* state = lilv_state_new_from_instance(w.plugin, rig.instance, &uridMap, nullptr,
                                                    nullptr, nullptr, nullptr, portValueOf, &rig, 0,
                                                    nullptr);
    char* turtle = lilv_state_to_string(w.world, &uridMap, &unmap, state, "urn:qz:test-state",
                                        nullptr);
    saved = turtle ? turtle : "";
    lilv_free(turtle);
    lilv_state_free(state);
  }
  if (saved.find("activeSetup 1") == std::string::npos)
    fail("the saved state holds no editor state:\n" + saved);
  EditorRig rig(w);
  LilvState* state = lilv_state_new_from_string(w.world, &uridMap, saved.c_str());
  if (!state) {
    fail("the saved state does not read back");
    return 1;
  }
  rig.controls[kFeedbkL] = 99.0f;
  lilv_state_restore(state, rig.instance, setPortValue, &rig, 0, nullptr);
  lilv_state_free(state);
  if (rig.controls[kFeedbkL] != portValue(kFeedbkL, kTable[kFeedbkL].defaultStep))
    fail("port values not restored");
  if (rig.run(nullptr, false) != std::vector<std::string>{text})
    fail("the restored state is not sent to the editor");
  if (rig.run(nullptr, true) != std::vector<std::string>{text})
    fail("the restored state is not kept");
  std::printf("%s: the editor's state through lilv's state\n", failures ? "FAIL" : "ok");
  return failures ? 1 : 0;
}

int usage() {
  std::fprintf(
      stderr,
      "usage: lilv_host ports | presets <factory.ini> | state | render <in.wav> <out.wav> [options]\n");
  return 2;
}

}  // namespace

// clang-format off
int main(int argc, char** argv) {
  if (argc < 2) return usage();
  World w;
  if (!w.plugin) {
    std::fprintf(stderr, "lilv_host: %s not found on the LV2 path\n", kQzDelayUri);
    return 1;
  }
  const std::string command = argv[1];
  if (command == "ports") return checkPorts(w);
  if (command == "presets" && argc == 3) return checkPresets(w, argv[2]);
  if (command == "state") return checkState(w);
  if (command != "render" || argc < 4) return usage();
  RenderOptions o;
  for (int k = 4; k < argc; ++k) {
    const std::string a = argv[k];
    const bool more = k + 1 < argc;
    if (a == "--block" && more) o.block = std::atoi(argv[++k]);
    else if (a == "--tempo" && more) o.tempo = std::atof(argv[++k]);
    else if (a == "--rate" && more) o.rate = std::atoi(argv[++k]);
    else if (a == "--preset" && more) o.preset = argv[++k];
    else if (a == "--in-place") o.inPlace = true;
    else if (a == "--moving") o.moving = true;
    else o.settings.push_back(a);
  }
  if (o.block < 1) return usage();
  return render(w, argv[2], argv[3], o);
}
// clang-format on
