#include "audio_effect.h"

#include <cstdint>
#include <cstring>

#include "aeff_editor.h"

namespace {

// Thin static callbacks: recover the object from the descriptor and forward.
HOST_ENTRY intptr_t VSTCALL dispatchEntry(AEffect* e, int32_t opcode, int32_t index, intptr_t value,
                                          void* ptr, float opt) {
  auto* self = static_cast<AudioEffect*>(e->object);
  return self ? self->dispatcher(opcode, index, value, ptr, opt) : 0;
}

HOST_ENTRY void VSTCALL processEntry(AEffect* e, float** inputs, float** outputs, int32_t frames) {
  static_cast<AudioEffect*>(e->object)->process(inputs, outputs, frames);
}

HOST_ENTRY void VSTCALL processReplacingEntry(AEffect* e, float** inputs, float** outputs,
                                              int32_t frames) {
  static_cast<AudioEffect*>(e->object)->processReplacing(inputs, outputs, frames);
}

HOST_ENTRY void VSTCALL setParameterEntry(AEffect* e, int32_t index, float value) {
  static_cast<AudioEffect*>(e->object)->setParameter(index, value);
}

HOST_ENTRY float VSTCALL getParameterEntry(AEffect* e, int32_t index) {
  return static_cast<AudioEffect*>(e->object)->getParameter(index);
}

// A 64-bit host may pass more than 32 bits: beyond the int32 range the size saturates
// instead of wrapping into some small or negative number.
int32_t blockSizeFrom(intptr_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback host, int32_t programs, int32_t params)
    : audioMaster(host), numPrograms(programs), numParams(params) {
  std::memset(&cEffect, 0, sizeof(cEffect));
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEntry;
  cEffect.process = processEntry;
  cEffect.setParameter = setParameterEntry;
  cEffect.getParameter = getParameterEntry;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = processReplacingEntry;
}

AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  hasEditor(newEditor != nullptr);
}

void AudioEffect::setFlag(int32_t flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
  switch (opcode) {
    case effOpen: open(); return 0;
    case effClose:
      close();
      delete this;
      return 0;
    case effSetProgram:
      if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
      return 0;
    case effGetProgram: return curProgram;
    case effSetProgramName:
      if (ptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      if (ptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(blockSizeFrom(value)); return 0;
    case effMainsChanged:
      if (value == 0)
        suspend();
      else
        resume();
      return 0;
    case effEditGetRect:
      if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
      return 0;
    case effEditOpen:
      if (editor) return editor->open(ptr) ? 1 : 0;
      return 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify: return kIdentifyAnswer;
    default: return 0;
  }
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
  switch (opcode) {
    case effCanBeAutomated:
      return (index >= 0 && index < numParams && canParameterBeAutomated(index)) ? 1 : 0;
    case effGetNumProgramCategories: return getNumCategories();
    case effGetPlugCategory: return getPlugCategory();
    case effGetVstVersion: return getVstVersion();
    case effGetEffectName: return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString: return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString: return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion: return getVendorVersion();
    case effEditKeyDown:
    case effEditKeyUp: return 0;  // no keystrokes wanted: the host keeps them
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
  if (!audioMaster) return nullptr;
  intptr_t answer = audioMaster(&cEffect, audioMasterGetTime, 0, filter, nullptr, 0.0f);
  return reinterpret_cast<VstTimeInfo*>(answer);
}
