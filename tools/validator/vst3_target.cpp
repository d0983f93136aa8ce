#include "vst3_target.h"

#include "plugin.h"
#include "fp_state.h"
#include "report.h"

bool loadVst3Module(vst3host::Module& module, const std::string& path) {
  std::string error;
  bool loaded = false;
  {
    FpCheck fp("loading the module (InitDll, GetPluginFactory)");
    loaded = module.load(path, error);
  }
  return CHECK(loaded, "%s", error.c_str());
}

bool Vst3Target::create(const vst3host::Module& module) {
  destroy();
  std::string error;
  bool made = false;
  {
    FpCheck fp("create_instance and initialize");
    made = plugin.create(module, error);
  }
  ++calls;
  return CHECK(made, "%s", error.c_str());
}

bool Vst3Target::start(const vst3host::Module& module, double rate, int32_t maxBlock) {
  if (!create(module)) return false;
  std::string error;
  bool started = false;
  {
    FpCheck fp("setup_processing, set_active, set_processing");
    started = plugin.start(rate, maxBlock, error);
  }
  ++calls;
  return CHECK(started, "%s", error.c_str());
}

void Vst3Target::destroy() {
  if (!plugin.component) return;
  FpCheck fp("set_processing, set_active, terminate, release");
  plugin.destroy();
  ++calls;
}

void Vst3Target::processBlock(float** in, float** out, int32_t frames, bool adding) {
  CHECK(!adding, "a VST 3 block asked to add into its outputs");
  process(in, out, frames, changes.empty() ? nullptr : &changes);
  changes.clear();
}

v3_result Vst3Target::process(float** in, float** out, int32_t frames, vst3host::ParameterChanges* queue) {
  FpCheck fp("process");
  ++calls;
  return plugin.process(in, out, frames, queue, tempo);
}

void Vst3Target::setNormalized(v3_param_id id, double value) {
  FpCheck fp("set_parameter_normalised");
  ++calls;
  plugin.setNormalized(id, value);
}

double Vst3Target::normalized(v3_param_id id) {
  FpCheck fp("get_parameter_normalised");
  ++calls;
  return plugin.normalized(id);
}

std::string Vst3Target::text(v3_param_id id, double value) {
  FpCheck fp("get_parameter_string_for_value");
  ++calls;
  return plugin.text(id, value);
}
