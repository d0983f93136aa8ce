// The edit controller face: the parameters as the host lists, shows and sets them, the host's
// handler for the editor's changes, and the view.
#include <cstring>
#include <new>

#include "delay_vst3.h"
#include "vst3_faces.h"
#include "vst3_params.h"
#include "vst3_view.h"

using namespace vst3;

namespace {

DelayVst3& pluginOf(void* self) { return *ownerOf<DelayVst3>(self); }

bool isParameterId(v3_param_id id) { return id <= kBypassId; }

// The component's own set_state has taken the state already: it is the same object.
v3_result V3_API setComponentState(void*, v3_bstream**) { return V3_OK; }

// Everything is in the component's state; the controller's own is empty.
v3_result V3_API setControllerState(void*, v3_bstream**) { return V3_OK; }
v3_result V3_API getControllerState(void*, v3_bstream**) { return V3_OK; }

int32_t V3_API getParameterCount(void*) { return kNumVst3Params; }

v3_result V3_API getParameterInfo(void*, int32_t index, v3_param_info* info) {
  return info && describeParameter(index, *info) ? V3_OK : V3_INVALID_ARG;
}

v3_result V3_API getParameterStringForValue(void*, v3_param_id id, double value,
                                            v3_str_128 output) {
  char text[64];
  if (!output || !textOfValue(id, value, text, sizeof text)) return V3_INVALID_ARG;
  copyUtf16(text, output, 128);
  return V3_OK;
}

v3_result V3_API getParameterValueForString(void*, v3_param_id id, int16_t* input, double* output) {
  if (!input || !output) return V3_INVALID_ARG;
  char text[128];
  copyAscii(input, text, sizeof text);
  return valueOfText(id, text, *output) ? V3_OK : V3_FALSE;
}

double V3_API normalisedToPlain(void*, v3_param_id id, double value) {
  if (id == kBypassId) return value >= 0.5 ? 1.0 : 0.0;
  if (!isParameterId(id)) return 0.0;
  const int32_t index = static_cast<int32_t>(id);
  return plainOfStep(index, stepOfNormalized(index, value));
}

double V3_API plainToNormalised(void*, v3_param_id id, double plain) {
  if (id == kBypassId) return plain >= 0.5 ? 1.0 : 0.0;
  if (!isParameterId(id)) return 0.0;
  const int32_t index = static_cast<int32_t>(id);
  return normalizedOfStep(index, stepOfPlain(index, plain));
}

double V3_API getParameterNormalised(void* self, v3_param_id id) {
  return pluginOf(self).normalized(id);
}

v3_result V3_API setParameterNormalised(void* self, v3_param_id id, double value) {
  if (!isParameterId(id)) return V3_INVALID_ARG;
  pluginOf(self).setNormalized(id, value);
  return V3_OK;
}

v3_result V3_API setComponentHandler(void* self, v3_component_handler** handler) {
  pluginOf(self).setHandler(handler);
  return V3_OK;
}

// One view at a time, of the editor this build has.
v3_plugin_view** V3_API createView(void* self, const char* name) {
  DelayVst3& plugin = pluginOf(self);
  if (!plugin.editor || plugin.openView || !name || std::strcmp(name, "editor") != 0)
    return nullptr;
  Vst3View* view = new (std::nothrow) Vst3View(plugin, *plugin.editor);
  return view ? view->hostFace() : nullptr;
}

}  // namespace

const v3_edit_controller_cpp vst3::kControllerVtable = {
    {queryFace, refFace, unrefFace},
    {initialize, terminate},
    {setComponentState, setControllerState, getControllerState, getParameterCount, getParameterInfo,
     getParameterStringForValue, getParameterValueForString, normalisedToPlain, plainToNormalised,
     getParameterNormalised, setParameterNormalised, setComponentHandler, createView},
};
