// The effect object behind the host's descriptor: owns the program record, the parameter state,
// the engine and the state the editor keeps in the effect (setups, undo, bypass, preset).
#pragma once

#include <atomic>
#include <cstdint>

#include "audio_effect.h"
#include "editor/editor_effect.h"
#include "editor/engine_levels.h"
#include "editor/plugin_editor.h"
#include "engine/delay_engine.h"
#include "params/parameters.h"

constexpr int32_t kDelayUniqueId = fourCharCode('J', 'x', '5', 'p');

class DelayEffect : public AudioEffectX, public EditorEffect {
public:
  // makeEditor builds the editor the host may open; null gives an effect without one.
  explicit DelayEffect(audioMasterCallback host, EditorFactory makeEditor = nullptr);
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
  // "qz:Delay" by "Orvane", the release as a number (1.1.0 is 1100).
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override;

  // The editor's path (see EditorEffect).
  void setParameterStep(int32_t index, int32_t step) override;
  int32_t getParameterStep(int32_t index) const override;
  void setParameterStepAutomated(int32_t index, int32_t step) override;
  void holdStep(int32_t index, int32_t step) override;
  LevelSource& levels() override { return engineLevels; }
  // audioMasterBeginEdit and audioMasterEndEdit with the parameter index.
  void beginEdit(int32_t index) override;
  void endEdit(int32_t index) override;

  DelayProgram* programs = nullptr;
  // Shared between the host's threads, the audio thread and the editor: each element is one
  // aligned word, written whole; relaxed atomics make the intended lock-free race defined.
  std::atomic<int32_t> paramSteps[params::kNumParams];
  std::atomic<float> paramValues[params::kNumParams];
  std::atomic<bool> gainsDirty{true};

  // Reads paramSteps and lowers gainsDirty; declared after both.
  DelayEngine engine{paramSteps, &gainsDirty};
  EngineLevels engineLevels{engine};

private:
  void storeParameter(int32_t index, float value, int32_t step);
  void notifyEditor();
};
