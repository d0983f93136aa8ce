#include "vst3_params.h"

#include <cstdio>

#include "delay_vst3.h"
#include "params/param_texts.h"
#include "params/parameters.h"

namespace vst3 {

namespace {

using params::kTable;

// The factors and the switches (UseTempo, Link, MuteInpt): lists of named steps to a host.
bool isChoice(int32_t index) {
  const params::Display display = kTable[index].display;
  return display == params::Display::Factor || display == params::Display::OnOff;
}

}  // namespace

int32_t stepOfNormalized(int32_t index, double value) {
  // Held in double first: a double beyond the float range has no float to become.
  if (!(value >= 0.0)) value = 0.0;
  if (value > 1.0) value = 1.0;
  return params::valueToStep(index, static_cast<float>(value));
}

double normalizedOfStep(int32_t index, int32_t step) {
  return params::stepToValue(index, params::clampStep(index, step));
}

double plainOfStep(int32_t index, int32_t step) { return params::unitValue(index, step); }

int32_t stepOfPlain(int32_t index, double plain) { return params::stepOfUnitValue(index, plain); }

bool describeParameter(int32_t index, v3_param_info& info) {
  info = {};
  info.unit_id = 0;
  if (index == static_cast<int32_t>(kBypassId)) {
    info.param_id = kBypassId;
    copyUtf16("Bypass", info.title, 128);
    copyUtf16("Bypass", info.short_title, 128);
    info.step_count = 1;
    info.default_normalised_value = 0.0;
    info.flags = V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_BYPASS | V3_PARAM_IS_LIST;
    return true;
  }
  if (!params::isValidIndex(index)) return false;
  const params::ParamInfo& p = kTable[index];
  info.param_id = static_cast<v3_param_id>(index);
  copyUtf16(p.key, info.title, 128);
  copyUtf16(p.key, info.short_title, 128);
  copyUtf16(params::kTexts[index].unit, info.units, 128);
  info.step_count = p.maxStep - p.minStep;
  info.default_normalised_value = p.defaultValue;
  info.flags = V3_PARAM_CAN_AUTOMATE | (isChoice(index) ? V3_PARAM_IS_LIST : 0);
  return true;
}

bool textOfValue(v3_param_id id, double value, char* text, size_t size) {
  if (id == kBypassId) {
    std::snprintf(text, size, "%s", value >= 0.5 ? "On" : "Off");
    return true;
  }
  if (id >= static_cast<v3_param_id>(params::kNumParams)) return false;
  const int32_t index = static_cast<int32_t>(id);
  params::formatEditorText(index, stepOfNormalized(index, value), text, size);
  return true;
}

bool valueOfText(v3_param_id id, const char* text, double& value) {
  if (id == kBypassId) {
    // The bypass reads as Link's switch does: "On", "Off", or a number.
    int32_t step = 0;
    if (!params::readHostText(params::kLink, text, step)) return false;
    value = step != 0 ? 1.0 : 0.0;
    return true;
  }
  if (id >= static_cast<v3_param_id>(params::kNumParams)) return false;
  const int32_t index = static_cast<int32_t>(id);
  int32_t step = 0;
  if (!params::readHostText(index, text, step)) return false;
  value = normalizedOfStep(index, step);
  return true;
}

}  // namespace vst3
