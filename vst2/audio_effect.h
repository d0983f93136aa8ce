// Effect base classes: keep the AEffect descriptor and turn the host's dispatcher calls into
// virtual calls. AudioEffect covers the VST 1 requests, AudioEffectX the VST 2 additions.
#pragma once

#include "vst2.h"

class AEffEditor;

class AudioEffect {
public:
  AudioEffect(audioMasterCallback host, int32_t numPrograms, int32_t numParams);
  virtual ~AudioEffect();

  virtual void setParameter(int32_t /*index*/, float /*value*/) {}
  virtual float getParameter(int32_t /*index*/) { return 0.0f; }
  virtual void process(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/) {}
  virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/) {}
  virtual void setProgram(int32_t program) { curProgram = program; }
  virtual void setProgramName(char* /*name*/) {}
  virtual void getProgramName(char* name) { *name = 0; }
  virtual void getParameterLabel(int32_t /*index*/, char* label) { *label = 0; }
  virtual void getParameterDisplay(int32_t /*index*/, char* text) { *text = 0; }
  virtual void getParameterName(int32_t /*index*/, char* text) { *text = 0; }
  virtual void suspend() {}
  virtual void resume() {}
  virtual void open() {}
  virtual void close() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(int32_t frames) { blockSize = frames; }
  virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  AEffect* getAeffect() { return &cEffect; }
  float getSampleRate() const { return sampleRate; }
  int32_t getBlockSize() const { return blockSize; }
  int32_t getProgram() const { return curProgram; }
  AEffEditor* getEditor() const { return editor; }
  audioMasterCallback getHostCallback() const { return audioMaster; }

  // Takes ownership: the editor is deleted with the effect.
  void setEditor(AEffEditor* newEditor);
  void setNumInputs(int32_t count) { cEffect.numInputs = count; }
  void setNumOutputs(int32_t count) { cEffect.numOutputs = count; }
  void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
  void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
  void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  void hasEditor(bool state = true) { setFlag(effFlagsHasEditor, state); }

protected:
  void setFlag(int32_t flag, bool state);

  float sampleRate = 44100.0f;
  AEffEditor* editor = nullptr;
  audioMasterCallback audioMaster = nullptr;
  int32_t numPrograms = 0;
  int32_t numParams = 0;
  int32_t curProgram = 0;
  int32_t blockSize = 1024;
  AEffect cEffect;
};

class AudioEffectX : public AudioEffect {
public:
  AudioEffectX(audioMasterCallback host, int32_t numPrograms, int32_t numParams)
      : AudioEffect(host, numPrograms, numParams) {}

  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

  // Asks the host for its transport; null when the host has none to give.
  VstTimeInfo* getTimeInfo(int32_t filter);

  virtual bool canParameterBeAutomated(int32_t /*index*/) { return true; }
  // The names and release hosts list the plug-in by; false (0) for none. The buffers hold
  // kVstMaxEffectNameLen, kVstMaxVendorStrLen and kVstMaxProductStrLen bytes.
  virtual bool getEffectName(char* /*name*/) { return false; }
  virtual bool getVendorString(char* /*text*/) { return false; }
  virtual bool getProductString(char* /*text*/) { return false; }
  virtual int32_t getVendorVersion() { return 0; }
  virtual int32_t getVstVersion() { return 2; }
  virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
  virtual int32_t getNumCategories() { return 1; }
};
