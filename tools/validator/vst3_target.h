// The validator's VST 3 front end: a VST 3 instance driven as our VST 3 host drives it (the
// bundle loaded as a host loads it), every call into the module FP-state checked, and blocks
// run through the checked block runner with the host's changes and transport of the moment.
#pragma once

#include <cstdint>
#include <string>

#include "block_runner.h"
#include "tools/host/vst3_host.h"

// The bundle, loaded; false (and a failure printed) when it does not load.
bool loadVst3Module(vst3host::Module& module, const std::string& path);

class Vst3Target : public BlockProcessor {
public:
  // Made through the module's factory and initialized, with the host's handler; false (and a
  // failure printed) when that fails.
  bool create(const vst3host::Module& module);
  // Setup at the rate and block size, stereo buses, active and processing.
  bool start(const vst3host::Module& module, double rate, int32_t maxBlock);
  void destroy();

  // Replacing only: VST 3 has no adding process.
  void processBlock(float** in, float** out, int32_t frames, bool adding) override;
  v3_result process(float** in, float** out, int32_t frames, vst3host::ParameterChanges* changes);
  void setNormalized(v3_param_id id, double value);
  double normalized(v3_param_id id);
  std::string text(v3_param_id id, double value);

  vst3host::Instance plugin;
  // The next processBlock's parameter changes (cleared after it) and the transport's tempo
  // (0: no process context).
  vst3host::ParameterChanges changes;
  double tempo = 120.0;
  int64_t calls = 0;
};
