// The plug-in object's life, its component face (buses, activation, state) and its audio
// processor face (setup and the block, split where the host's parameter changes fall).
#include "delay_vst3.h"

#include "vst3_faces.h"
#include "vst3_params.h"

using namespace vst3;
using params::kNumParams;

namespace vst3 {
// "qz:Delay", audio effect: our own id.
const v3_tuid kDelayClassId = V3_ID(0x8EA26245, 0xA4A347D3, 0xB0A03EC1, 0xBC1E3F62);
}  // namespace vst3

DelayVst3::DelayVst3(EditorFactory makeEditor)
    : componentFace{&kComponentVtable, this},
      processorFace{&kProcessorVtable, this},
      controllerFace{&kControllerVtable, this},
      requirementsFace{&kRequirementsVtable, this} {
  for (int i = 0; i < kNumParams; ++i) writeValue(i, params::defaultValue(i));
  if (makeEditor) editor = makeEditor(*this);
}

DelayVst3::~DelayVst3() {
  delete editor;
  setHandler(nullptr);
}

void* DelayVst3::face(const v3_tuid iid) {
  Face* found = nullptr;
  if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_base_iid) ||
      sameId(iid, v3_component_iid))
    found = &componentFace;
  else if (sameId(iid, v3_audio_processor_iid))
    found = &processorFace;
  else if (sameId(iid, v3_edit_controller_iid))
    found = &controllerFace;
  else if (sameId(iid, v3_process_context_requirements_iid))
    found = &requirementsFace;
  if (found) addRef();
  return found;
}

uint32_t DelayVst3::addRef() { return refs.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t DelayVst3::release() {
  const uint32_t left = refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// Any thread: the editor only raises its flag and redraws at its next idle.
void DelayVst3::notifyEditor() {
  if (editor) editor->postUpdate();
}

void DelayVst3::setHandler(v3_component_handler** next) {
  if (next) v3_cpp_obj_ref(next);
  if (handler) v3_cpp_obj_unref(handler);
  handler = next;
}

void DelayVst3::tellHost(v3_param_id id, double value) {
  if (handler) v3_cpp_obj(handler)->perform_edit(handler, id, value);
}

void DelayVst3::setParameterStepAutomated(int32_t index, int32_t step) {
  setParameterStep(index, step);
  if (!params::isValidIndex(index)) return;
  const bool framed = openEdits[index] > 0;
  if (!framed) beginEdit(index);
  tellHost(static_cast<v3_param_id>(index), value(index));
  if (!framed) endEdit(index);
}

void DelayVst3::beginEdit(int32_t index) {
  if (!params::isValidIndex(index)) return;
  ++openEdits[index];
  if (handler) v3_cpp_obj(handler)->begin_edit(handler, static_cast<v3_param_id>(index));
}

void DelayVst3::endEdit(int32_t index) {
  if (!params::isValidIndex(index) || openEdits[index] == 0) return;
  --openEdits[index];
  if (handler) v3_cpp_obj(handler)->end_edit(handler, static_cast<v3_param_id>(index));
}

// The Bypass button is the host's bypass parameter: one gesture of its own.
void DelayVst3::setBypassed(int32_t state) {
  EditorEffect::setBypassed(state);
  if (!handler) return;
  v3_component_handler* calls = v3_cpp_obj(handler);
  calls->begin_edit(handler, kBypassId);
  calls->perform_edit(handler, kBypassId, state != 0 ? 1.0 : 0.0);
  calls->end_edit(handler, kBypassId);
}

void DelayVst3::markEditorChanges() {
  const EffectState state = saveState();
  std::vector<uint8_t> now = editorShare(state);
  if (now == knownEditorState) return;
  // The editor's first opening fills the other setup and Undo from the steps: no change of the
  // user's, and nothing the project must be saved for.
  const bool filling = state.setupsFilled && !knownFilled;
  const bool first = knownEditorState.empty();
  knownEditorState.swap(now);
  knownFilled = state.setupsFilled;
  if (first || filling || !handler) return;
  v3_component_handler2** handler2 = nullptr;
  if (v3_cpp_obj_query_interface(handler, v3_component_handler2_iid, &handler2) != V3_OK ||
      !handler2)
    return;
  v3_cpp_obj(handler2)->set_dirty(handler2, 1);
  v3_cpp_obj_unref(handler2);
}

void DelayVst3::setNormalized(v3_param_id id, double value) {
  if (id == kBypassId) {
    editorState.bypassed.store(value >= 0.5 ? 1 : 0, std::memory_order_relaxed);
    notifyEditor();
    return;
  }
  if (id < static_cast<v3_param_id>(kNumParams))
    writeValue(static_cast<int32_t>(id), static_cast<float>(value));
}

double DelayVst3::normalized(v3_param_id id) const {
  if (id == kBypassId) return bypassed() ? 1.0 : 0.0;
  return value(static_cast<int32_t>(id));
}

void DelayVst3::runStretch(float** inputs, float** outputs, int32_t frames,
                           const HostTempo& tempo) {
  stretchTempo = tempo;
  processBlock(inputs, outputs, frames, static_cast<float>(sampleRate), OutputMode::Replace);
}

// --- FUnknown, shared by every face -----------------------------------------------------------

v3_result V3_API vst3::queryFace(void* self, const v3_tuid iid, void** obj) {
  void* found = ownerOf<DelayVst3>(self)->face(iid);
  *obj = found;
  return found ? V3_OK : V3_NO_INTERFACE;
}

uint32_t V3_API vst3::refFace(void* self) { return ownerOf<DelayVst3>(self)->addRef(); }
uint32_t V3_API vst3::unrefFace(void* self) { return ownerOf<DelayVst3>(self)->release(); }

// IPluginBase, for the component and the controller alike: the host initializes both faces of
// the one object, so neither call may do anything twice. After terminate the host may destroy
// its handler before it lets the object go: nothing of the host is held past it.
v3_result V3_API vst3::initialize(void*, v3_funknown**) { return V3_OK; }

v3_result V3_API vst3::terminate(void* self) {
  ownerOf<DelayVst3>(self)->setHandler(nullptr);
  return V3_OK;
}

// --- IComponent -------------------------------------------------------------------------------

namespace {

bool isMainAudioBus(int32_t type, int32_t direction, int32_t index) {
  return type == V3_AUDIO && (direction == V3_INPUT || direction == V3_OUTPUT) && index == 0;
}

// The controller is this object itself.
v3_result V3_API getControllerClassId(void*, v3_tuid) { return V3_NOT_IMPLEMENTED; }
v3_result V3_API setIoMode(void*, int32_t) { return V3_OK; }

int32_t V3_API getBusCount(void*, int32_t type, int32_t direction) {
  return type == V3_AUDIO && (direction == V3_INPUT || direction == V3_OUTPUT) ? 1 : 0;
}

v3_result V3_API getBusInfo(void*, int32_t type, int32_t direction, int32_t index,
                            v3_bus_info* info) {
  if (!info || !isMainAudioBus(type, direction, index)) return V3_INVALID_ARG;
  info->media_type = V3_AUDIO;
  info->direction = direction;
  info->channel_count = 2;
  copyUtf16(direction == V3_INPUT ? "Stereo In" : "Stereo Out", info->bus_name, 128);
  info->bus_type = V3_MAIN;
  info->flags = V3_DEFAULT_ACTIVE;
  return V3_OK;
}

v3_result V3_API getRoutingInfo(void*, v3_routing_info*, v3_routing_info*) { return V3_FALSE; }

v3_result V3_API activateBus(void*, int32_t type, int32_t direction, int32_t index, v3_bool) {
  return isMainAudioBus(type, direction, index) ? V3_OK : V3_INVALID_ARG;
}

// Host's thread, never while processing: the lines for the rate of the last setup.
v3_result V3_API setActive(void* self, v3_bool state) {
  DelayVst3& plugin = *ownerOf<DelayVst3>(self);
  if (state)
    plugin.prepareAudio(static_cast<float>(plugin.sampleRate));
  else
    plugin.resetPeaks();
  return V3_OK;
}

v3_result V3_API setComponentStateStream(void* self, v3_bstream** stream) {
  return readState(*ownerOf<DelayVst3>(self), stream) ? V3_OK : V3_FALSE;
}

v3_result V3_API getComponentStateStream(void* self, v3_bstream** stream) {
  return writeState(*ownerOf<DelayVst3>(self), stream) ? V3_OK : V3_FALSE;
}

// --- IAudioProcessor --------------------------------------------------------------------------

v3_result V3_API setBusArrangements(void*, v3_speaker_arrangement* inputs, int32_t numInputs,
                                    v3_speaker_arrangement* outputs, int32_t numOutputs) {
  const bool stereo = numInputs == 1 && numOutputs == 1 && inputs && outputs &&
                      inputs[0] == kStereo && outputs[0] == kStereo;
  return stereo ? V3_OK : V3_FALSE;
}

v3_result V3_API getBusArrangement(void*, int32_t direction, int32_t index,
                                   v3_speaker_arrangement* arrangement) {
  if (!arrangement || index != 0 || (direction != V3_INPUT && direction != V3_OUTPUT))
    return V3_INVALID_ARG;
  *arrangement = kStereo;
  return V3_OK;
}

v3_result V3_API canProcessSampleSize(void*, int32_t size) {
  return size == V3_SAMPLE_32 ? V3_OK : V3_FALSE;
}
uint32_t V3_API getLatencySamples(void*) { return 0; }

v3_result V3_API setupProcessing(void* self, v3_process_setup* setup) {
  if (!setup || setup->symbolic_sample_size != V3_SAMPLE_32 ||
      !(setup->sample_rate >= 1.0 && setup->sample_rate <= 1.0e7))
    return V3_FALSE;
  DelayVst3& plugin = *ownerOf<DelayVst3>(self);
  plugin.sampleRate = setup->sample_rate;
  return V3_OK;
}

v3_result V3_API setProcessing(void*, v3_bool) { return V3_OK; }

v3_result V3_API process(void* self, v3_process_data* data) {
  return processBlock(*ownerOf<DelayVst3>(self), data) ? V3_OK : V3_INVALID_ARG;
}

uint32_t V3_API getTailSamples(void* self) { return tailSamples(*ownerOf<DelayVst3>(self)); }

// IProcessContextRequirements: the tempo is all the block reads.
uint32_t V3_API getContextRequirements(void*) { return V3_PROCESS_CTX_NEED_TEMPO; }

}  // namespace

const v3_component_cpp vst3::kComponentVtable = {
    {queryFace, refFace, unrefFace},
    {initialize, terminate},
    {getControllerClassId, setIoMode, getBusCount, getBusInfo, getRoutingInfo, activateBus,
     setActive, setComponentStateStream, getComponentStateStream},
};

const v3_audio_processor_cpp vst3::kProcessorVtable = {
    {queryFace, refFace, unrefFace},
    {setBusArrangements, getBusArrangement, canProcessSampleSize, getLatencySamples,
     setupProcessing, setProcessing, process, getTailSamples},
};

const v3_process_context_requirements_cpp vst3::kRequirementsVtable = {
    {queryFace, refFace, unrefFace},
    {getContextRequirements},
};
