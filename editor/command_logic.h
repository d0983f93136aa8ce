// What the editor's buttons and menus do to the steps, the undo state and the two setups:
// Undo, Bypass, Setup A/B with copying, Reset, the tempo-mode, Link and Mute switches, a factor
// chosen from its menu, a slider's default on a double click and a preset's data line. No
// window code: the captions, latches and menus are the editor window's. Window thread.
#pragma once

#include <cstdint>

#include "binding_logic.h"
#include "params/parameters.h"

class EditorEffect;

// setParameterStep of every step onto itself, so that the normalized values, the program
// record and the engine's change flag follow a step array changed as a whole. No host
// notification.
void reapplySteps(EditorEffect& effect);
// The A/B step swap of Undo and the setups: the steps and `other` change places, then
// reapplySteps.
void exchangeSteps(EditorEffect& effect, int32_t other[params::kNumParams]);

class EditorCommands {
public:
  EditorCommands(EditorEffect* effect, ControlBinding* binding, BindingView* view)
      : effect(effect), binding(binding), view(view) {}

  // Exchanges the steps with the undo steps: one level deep, its own redo.
  void undo();
  // Returns the new bypass state.
  int32_t toggleBypass();
  // The Setup button: the other setup becomes the active one. Returns the new active setup.
  int32_t switchSetups();
  // "Setup A" (0) or "Setup B" (1) from the setup menu; always snapshots for Undo.
  void selectSetup(int32_t setup);
  void copyToOtherSetup();
  void copyFromOtherSetup();
  void reset();
  void nextTempoMode();
  void toggleLink();
  void toggleMute();
  // A row chosen from the factor menu of box 10002 or 10022.
  void chooseFactor(int boxId, int32_t row);
  void sliderDefault(int sliderId);
  // Applies a preset's data line as one undoable change; returns how many steps it set.
  int applyDataLine(const char* line);

private:
  // exchangeSteps inside the gestures of the parameters it changes.
  void exchangeWith(int32_t other[params::kNumParams]);
  void exchangeWithOtherSetup();

  EditorEffect* effect;
  ControlBinding* binding;
  BindingView* view;
};
