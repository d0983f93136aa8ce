// The effect object behind the host's descriptor: the effect every format wraps (the parameter
// state, the engine, the state the editor keeps in the effect) with the VST 2 program record.
#pragma once

#include <cstdint>

#include "audio_effect.h"
#include "editor/plugin_editor.h"
#include "effect/delay_core.h"
#include "params/parameters.h"

constexpr int32_t kDelayUniqueId = fourCharCode('J', 'x', '5', 'p');

class DelayEffect : public AudioEffectX, public DelayCore {
public:
  // makeEditor builds the editor the host may open; null gives an effect without one.
  explicit DelayEffect(audioMasterCallback host, EditorFactory makeEditor = nullptr);
  ~DelayEffect() override;

  void setParameter(int32_t index, float value) override { writeValue(index, value); }
  float getParameter(int32_t index) override { return value(index); }
  void process(float** inputs, float** outputs, int32_t frames) override;
  void processReplacing(float** inputs, float** outputs, int32_t frames) override;
  void setProgram(int32_t program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(int32_t index, char* label) override;
  void getParameterDisplay(int32_t index, char* text) override;
  void getParameterName(int32_t index, char* text) override;
  void suspend() override { resetPeaks(); }
  // Host's thread, while not processing: fresh lines for the current sample rate.
  void resume() override { prepareAudio(getSampleRate()); }
  // "qz:Delay" by "Orvane", the release as a number (1.1.0 is 1100).
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override;

  // The editor's change, then the host told so it can record it.
  void setParameterStepAutomated(int32_t index, int32_t step) override;
  // audioMasterBeginEdit and audioMasterEndEdit with the parameter index.
  void beginEdit(int32_t index) override;
  void endEdit(int32_t index) override;

  DelayProgram* programs = nullptr;

protected:
  void valueStored(int32_t index, float value) override;
  void notifyEditor() override;
  HostTempo hostTempo() override;
};
