// The VST 3 plug-in object: one component that is processor and edit controller at once (the
// editor edits the effect's own steps and keeps its state in it, as in the VST 2 plug-in, so
// there is nothing to pass between two objects). The host holds it through its faces: the
// component, the audio processor, the edit controller and the process-context requirements.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "editor/plugin_editor.h"
#include "effect/delay_core.h"
#include "params/parameters.h"
#include "vst3_api.h"

class Vst3View;

namespace vst3 {

// Our class: "qz:Delay", an audio effect.
extern const v3_tuid kDelayClassId;
// The parameters are the table's 21 by index, and the host's bypass after them.
constexpr v3_param_id kBypassId = params::kNumParams;
constexpr int32_t kNumVst3Params = params::kNumParams + 1;

}  // namespace vst3

class DelayVst3 final : public DelayCore {
public:
  // makeEditor builds the editor a view shows; null gives a plug-in without a view.
  explicit DelayVst3(EditorFactory makeEditor);
  ~DelayVst3();
  DelayVst3(const DelayVst3&) = delete;
  DelayVst3& operator=(const DelayVst3&) = delete;

  // The face asked for by iid, referenced; null when the object has none.
  void* face(const v3_tuid iid);
  uint32_t addRef();
  uint32_t release();

  // The editor's changes and gestures, told to the host's handler (window thread).
  void setParameterStepAutomated(int32_t index, int32_t step) override;
  void beginEdit(int32_t index) override;
  void endEdit(int32_t index) override;
  void setBypassed(int32_t state) override;

  // The host's side, any thread: a parameter by id, as a normalized value.
  void setNormalized(v3_param_id id, double value);
  double normalized(v3_param_id id) const;

  // Window thread, from the view's idle: a change of the editor's own state marks the host's
  // project as changed (IComponentHandler2); a state saved or loaded is what the host knows.
  void markEditorChanges();
  void editorStateKnown(const EffectState& state) {
    knownEditorState = editorShare(state);
    knownFilled = state.setupsFilled;
  }

  // Audio thread: one stretch of a block between parameter changes, with the tempo of the
  // process call it belongs to.
  void runStretch(float** inputs, float** outputs, int32_t frames, const HostTempo& tempo);

  vst3::Face componentFace;
  vst3::Face processorFace;
  vst3::Face controllerFace;
  vst3::Face requirementsFace;

  // The host's handler that hears of the editor's changes (referenced), or null.
  void setHandler(v3_component_handler** next);
  v3_component_handler** handler = nullptr;
  // The editor, made with the object and kept for its life (null when the build has none);
  // the view the host has open, if any, shows it.
  PluginEditor* editor = nullptr;
  Vst3View* openView = nullptr;

  // Set by setup_processing; the lines are made for it by set_active. Blocks of any length run
  // (the engine takes them in pieces), so the setup's largest block needs no keeping.
  double sampleRate = 44100.0;

protected:
  void notifyEditor() override;
  HostTempo hostTempo() override { return stretchTempo; }

private:
  void tellHost(v3_param_id id, double value);
  std::atomic<uint32_t> refs{1};
  HostTempo stretchTempo = {false, 0.0};
  std::vector<uint8_t> knownEditorState;  // the editor's share as the host last knew it
  bool knownFilled = false;               // and whether the setups held steps then
  // Window thread: the gestures the host has begun and not yet ended, by parameter. A change
  // outside any is framed on its own, since VST 3 hosts take performEdit only inside one.
  int32_t openEdits[params::kNumParams] = {};
};
