// The effect as the LV2 UI sees it, through the plug-in's ports alone (hosts may run the UI in
// another process): the steps mirrored from the host's port events and written back with the
// host's write function, in the ports' units; the gestures as ui:touch; the Bypass as the
// lv2:enabled port; the levels, clip lamps and delays in use from the output ports; the editor's
// state (A/B, Undo, the current preset) asked of the plug-in when the UI opens and sent to it
// whenever it changes. UI thread only.
#pragma once

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <string>

#include "editor/editor_effect.h"
#include "editor/level_source.h"

class UiEffect : public EditorEffect, public LevelSource {
public:
  // How long the UI waits for the plug-in's answer before it takes its own state as the one to
  // keep (a plug-in that is not running answers nothing).
  static constexpr uint32_t kStateWaitMs = 1000;

  UiEffect(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2_URID_Map& map,
           const LV2UI_Touch* touch);

  // A port's new value from the host. True when what the editor shows changed (the editor is
  // then told with postUpdate).
  bool portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
  // After each idle: a changed Bypass to the enabled port, a changed state to the plug-in; the
  // first call asks the plug-in for the state it keeps.
  void sync(uint32_t nowMs);
  // True once after the editor's state changed from outside (the plug-in's kept state replaced
  // it, the host switched the bypass): the editor shows it anew.
  bool takeEditorStateNews();

  // EditorEffect.
  int32_t getParameterStep(int32_t index) const override { return steps[index]; }
  void setParameterStep(int32_t index, int32_t step) override;
  void setParameterStepAutomated(int32_t index, int32_t step) override;
  void holdStep(int32_t index, int32_t step) override { steps[index] = step; }
  LevelSource& levels() override { return *this; }
  void beginEdit(int32_t index) override { touchPort(index, true); }
  void endEdit(int32_t index) override { touchPort(index, false); }

  // LevelSource.
  void takeLevels(int32_t& left, int32_t& right) override;
  bool levelsFallAlready() const override { return true; }
  int32_t clipHold(LevelSide side) override { return clipHolds[side == LevelSide::Left ? 0 : 1]; }
  void setClipHold(LevelSide side, int32_t hold) override {
    clipHolds[side == LevelSide::Left ? 0 : 1] = hold;
  }
  bool takeHostTempoChange() override;

private:
  void write(int32_t index, int32_t step);
  void writePortValue(uint32_t port, float value);
  void touchPort(int32_t index, bool grabbed);
  void touchIndex(uint32_t port, bool grabbed);
  void showDelaysInUse();
  void sendMessage(const std::string* text);
  bool readMessage(uint32_t size, const void* buffer, std::string& text) const;
  void adopt(const std::string& text);

  LV2UI_Write_Function writeFunction;
  LV2UI_Controller controller;
  const LV2_URID_Map& map;
  const LV2UI_Touch* touch;
  LV2_URID eventTransfer, atomObject, atomString, atomUrid, patchSet, patchGet, patchProperty,
      patchValue, editorStateKey;

  int32_t steps[params::kNumParams];      // what the editor shows and edits
  int32_t portSteps[params::kNumParams];  // what the input ports hold, as far as the UI knows
  int32_t inUse[2] = {};                  // the delays the plug-in reports in use
  bool inUseKnown[2] = {false, false};
  float peakDb[2];
  int32_t clipHolds[2] = {};
  bool hostTempoNews = false;

  bool asked = false;   // the plug-in was asked for its state
  bool synced = false;  // its answer came, or the wait is over: changes are sent
  uint32_t askedAtMs = 0;
  bool editorStateNews = false;
  std::string sentText;  // the state the plug-in last heard of
  // The editor's state as it was when sentText was made: an idle that finds it the same builds
  // no text.
  struct Shadow {
    int32_t other[params::kNumParams] = {}, undo[params::kNumParams] = {};
    int32_t undoControl = 0, activeSetup = 0, presetId = 0;
    presets::PresetKey key;
  } shadow;
  bool shadowValid = false;
  bool sameAsShadow() const;
  void takeShadow();
  int32_t shownBypass = 0;  // the bypass the enabled port last said
};
