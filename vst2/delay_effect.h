// The effect object behind the host's descriptor: owns the program record, the parameter state,
// the engine and the state the editor keeps in the effect (setups, undo, bypass, preset).
#pragma once

#include <atomic>
#include <cstdint>

#include "audio_effect.h"
#include "parameters.h"
#include "../engine/delay_engine.h"

constexpr int32_t kDelayUniqueId = fourCharCode('J', 'x', '5', 'p');

class DelayEffect : public AudioEffectX {
public:
  explicit DelayEffect(audioMasterCallback host);
  ~DelayEffect() override;

  void setParameter(int32_t index, float value) override;
  float getParameter(int32_t index) override;
  void process(float** inputs, float** outputs, int32_t frames) override;
  void processReplacing(float** inputs, float** outputs, int32_t frames) override;
  void setProgram(int32_t program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(int32_t index, char* label) override;
  void getParameterDisplay(int32_t index, char* text) override;
  void getParameterName(int32_t index, char* text) override;
  void suspend() override;
  void resume() override;

  // The editor's path: by step, without range checks (callers clamp).
  void setParameterStep(int32_t index, int32_t step);
  int32_t getParameterStep(int32_t index) const;
  // setParameterStep, then tell the host so it can record the change.
  void setParameterStepAutomated(int32_t index, int32_t step);

  DelayProgram* programs = nullptr;
  // Shared between the host's threads, the audio thread and the editor: each element is one
  // aligned word, written whole; relaxed atomics make the intended lock-free race defined.
  std::atomic<int32_t> paramSteps[params::kNumParams];
  int32_t otherSetupSteps[params::kNumParams] = {};
  int32_t undoSteps[params::kNumParams] = {};
  int32_t undoControlId = -2;
  int32_t activeSetup = 0;
  std::atomic<int32_t> bypassed{0};
  int32_t currentPresetId = -1;
  std::atomic<float> paramValues[params::kNumParams];
  std::atomic<bool> gainsDirty{true};

  // Reads paramSteps and lowers gainsDirty; declared after both.
  DelayEngine engine{paramSteps, &gainsDirty};

private:
  void storeParameter(int32_t index, float value, int32_t step);
  void notifyEditor();
};

// Builds the editor object for an effect; the native build has none and returns null.
AEffEditor* createDelayEditor(DelayEffect* effect);
