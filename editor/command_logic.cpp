#include "command_logic.h"

#include "editor_effect.h"
#include "editor_ids.h"
#include "presets/data_line.h"

using namespace editor_ids;
using params::kNumParams;

void reapplySteps(EditorEffect& effect) {
  for (int32_t i = 0; i < kNumParams; ++i) effect.setParameterStep(i, effect.getParameterStep(i));
}

void EditorCommands::undo() {
  for (int i = 0; i < kNumParams; ++i) {
    const int32_t current = effect->getParameterStep(i);
    effect->holdStep(i, effect->editorState.undoSteps[i]);
    effect->editorState.undoSteps[i] = current;
  }
  reapplySteps(*effect);
  view->refreshControls(0);
}

int32_t EditorCommands::toggleBypass() {
  const int32_t state = 1 - effect->editorState.bypassed.load();
  effect->editorState.bypassed = state;
  return state;
}

void EditorCommands::exchangeWithOtherSetup() {
  for (int i = 0; i < kNumParams; ++i) {
    const int32_t current = effect->getParameterStep(i);
    effect->holdStep(i, effect->editorState.otherSetupSteps[i]);
    effect->editorState.otherSetupSteps[i] = current;
  }
  reapplySteps(*effect);
}

int32_t EditorCommands::switchSetups() {
  effect->editorState.activeSetup = 1 - effect->editorState.activeSetup;
  exchangeWithOtherSetup();
  return effect->editorState.activeSetup;
}

void EditorCommands::selectSetup(int32_t setup) {
  binding->takeUndoSnapshot();
  if (effect->editorState.activeSetup == setup) return;
  effect->editorState.activeSetup = setup;
  exchangeWithOtherSetup();
}

void EditorCommands::copyToOtherSetup() {
  for (int i = 0; i < kNumParams; ++i)
    effect->editorState.otherSetupSteps[i] = effect->getParameterStep(i);
}

void EditorCommands::copyFromOtherSetup() {
  binding->takeUndoSnapshot();
  for (int i = 0; i < kNumParams; ++i)
    effect->holdStep(i, effect->editorState.otherSetupSteps[i]);
  reapplySteps(*effect);
  view->refreshControls(0);
}

// Every parameter back to its default but Tempo, which Reset leaves as it is.
void EditorCommands::reset() {
  binding->takeUndoSnapshot();
  for (int32_t i = 0; i < kNumParams; ++i)
    if (i != params::kTempo) binding->setControlValue(parameterControl(i), params::defaultStep(i));
  view->refreshControls(0);
}

void EditorCommands::nextTempoMode() {
  binding->takeUndoSnapshot();
  // Off, Manual, Host, then Off again.
  const int32_t current = binding->getControlValue(kTempoModeButton);
  const int32_t mode = current >= stepOf(params::TempoMode::Host) ? stepOf(params::TempoMode::Off)
                                                                   : current + 1;
  binding->setControlValue(kTempoModeButton, mode);
  if (mode != stepOf(params::TempoMode::Off))
    binding->applyTempoToDelays();
  else
    view->refreshControls(kTempoModeButton);
}

void EditorCommands::toggleLink() {
  binding->takeUndoSnapshot();
  binding->setControlValue(kLinkButton, binding->getControlValue(kLinkButton) == 0 ? 1 : 0);
  binding->captureLinkRefs();
  view->refreshControls(kLinkButton);
}

void EditorCommands::toggleMute() {
  binding->takeUndoSnapshot();
  binding->setControlValue(kMuteButton, binding->getControlValue(kMuteButton) == 0 ? 1 : 0);
  view->refreshControls(kMuteButton);
}

void EditorCommands::chooseFactor(int boxId, int32_t row) {
  binding->takeUndoSnapshot();
  binding->setControlValue(boxId, row);
  view->refreshControls(boxId);
  binding->applyTempoToDelays();
  binding->applyFactorLink(boxId == kFactorBoxL ? Side::Left : Side::Right);
}

void EditorCommands::sliderDefault(int sliderId) {
  binding->takeUndoSnapshot();
  const bool linked = binding->getControlValue(kLinkButton) != 0;
  const int32_t index = controlParameter(sliderId);
  const int32_t wanted = index < 0 ? 0 : params::sliderDefaultStep(index);
  switch (sliderId) {
    case kDelaySliderL:
      binding->setControlValue(kDelayBoxL, wanted);
      binding->refs.linkDelayL = wanted;
      binding->applyFactorLink(Side::Right);
      break;
    case kDelaySliderR:
      binding->setControlValue(kDelayBoxR, wanted);
      binding->refs.linkDelayR = wanted;
      binding->applyFactorLink(Side::Left);
      break;
    case kFeedbkSliderL:
    case kFeedbkSliderR:
    case kXfeedSliderL:
    case kXfeedSliderR:
    case kMixSliderL:
    case kMixSliderR:
      binding->applyControlChange(sliderId, wanted);
      break;
    case kLowFreqSlider:
      binding->setControlValue(kLowFreqBox, wanted);
      break;
    case kHighFreqSlider:
      binding->setControlValue(kHighFreqBox, wanted);
      break;
    default:
      break;
  }
  view->refreshControls(linked ? 0 : sliderId);
}

// A line with fewer than 21 readable numbers sets the parameters it has numbers for, in
// index order; the others keep their steps.
int EditorCommands::applyDataLine(const char* line) {
  binding->takeUndoSnapshot();
  int32_t steps[kNumParams];
  for (int i = 0; i < kNumParams; ++i) steps[i] = effect->getParameterStep(i);
  const int read = line ? presets::readDataLine(line, steps) : 0;
  for (int i = 0; i < read && i < kNumParams; ++i)
    binding->setControlValue(parameterControl(i), steps[i]);
  view->refreshControls(0);
  return read;
}
