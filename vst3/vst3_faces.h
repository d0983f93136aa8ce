// Inside the plug-in object: the vtables of its faces and the callbacks they share, and the
// pieces of its work that live in files of their own (the block, the state, the tail).
#pragma once

#include "vst3_api.h"

class DelayVst3;

namespace vst3 {

extern const v3_component_cpp kComponentVtable;
extern const v3_audio_processor_cpp kProcessorVtable;
extern const v3_edit_controller_cpp kControllerVtable;
extern const v3_process_context_requirements_cpp kRequirementsVtable;

// FUnknown and IPluginBase, the same for every face of the object.
v3_result V3_API queryFace(void* self, const v3_tuid iid, void** obj);
uint32_t V3_API refFace(void* self);
uint32_t V3_API unrefFace(void* self);
v3_result V3_API initialize(void* self, v3_funknown** context);
v3_result V3_API terminate(void* self);

// Audio thread: one process call, the host's parameter changes applied where they fall.
// False when the call's data cannot be processed (a sample size other than 32 bits).
bool processBlock(DelayVst3& plugin, v3_process_data* data);

// The effect's state (parameters and the editor's state) into and out of a host's stream.
bool writeState(DelayVst3& plugin, v3_bstream** stream);
bool readState(DelayVst3& plugin, v3_bstream** stream);

// How long the echoes ring on after the input stops, in frames at the current rate.
uint32_t tailSamples(const DelayVst3& plugin);

}  // namespace vst3
