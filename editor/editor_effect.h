// What the editor needs of the effect it edits, whatever plug-in format carries it: the
// parameter steps, the state the editor keeps in the effect so that it outlives the window,
// and the level and tempo readings (level_source.h). The format's effect object implements it.
#pragma once

#include <atomic>
#include <cstdint>

#include "params/parameters.h"
#include "presets/preset_store.h"

class LevelSource;

// Kept by the effect while editors come and go: the other setup's steps, Undo's steps and the
// control whose run they began (-2 after a forced snapshot), the active setup (0 A, 1 B), the
// bypass state the audio thread reads, and the preset last chosen (-1 none) with what it was:
// the next window's list numbers its presets afresh, and another instance may have changed the
// file meanwhile.
struct EditorState {
  int32_t otherSetupSteps[params::kNumParams] = {};
  int32_t undoSteps[params::kNumParams] = {};
  int32_t undoControlId = -2;
  int32_t activeSetup = 0;
  std::atomic<int32_t> bypassed{0};
  int32_t currentPresetId = -1;
  presets::PresetKey currentPresetKey;
  // The first tick of the first opening took the undo snapshot and copied the steps into the
  // other setup; later openings find both as they were left. Kept here rather than by an editor
  // object, since an editor that runs apart from its effect (an LV2 UI) is made anew at every
  // opening, and its state may come back from the plug-in (or a host's saved state), already
  // taken.
  bool setupsTaken = false;
};

class EditorEffect {
public:
  // By step, without range checks (callers clamp).
  virtual int32_t getParameterStep(int32_t index) const = 0;
  virtual void setParameterStep(int32_t index, int32_t step) = 0;
  // setParameterStep, then tell the host so it can record the change.
  virtual void setParameterStepAutomated(int32_t index, int32_t step) = 0;
  // The step alone, without its normalized value, the program record or the engine's change
  // flag: one part of exchanging the whole step array, which reapplySteps then completes.
  virtual void holdStep(int32_t index, int32_t step) = 0;
  // The output's levels, the clip holds and the host-tempo news for the level display.
  virtual LevelSource& levels() = 0;
  // The editor's Bypass button; a format whose host has a bypass parameter tells the host too.
  virtual void setBypassed(int32_t state) { editorState.bypassed.store(state); }
  // A user's gesture on one parameter begins and ends: the changes between the two are one
  // touch for the host's automation. Every begin is followed by its end. Formats whose hosts
  // know no gestures leave them as they are.
  virtual void beginEdit(int32_t /*index*/) {}
  virtual void endEdit(int32_t /*index*/) {}

  EditorState editorState;

protected:
  ~EditorEffect() = default;
};
