#include "command_logic.h"

#include "editor_effect.h"
#include "editor_ids.h"
#include "presets/data_line.h"

using namespace editor_ids;
using params::kNumParams;

namespace {

struct ResetStep {
  int controlId;
  int32_t step;
};

// The default steps of every parameter but Tempo, which Reset leaves as it is.
// clang-format off
const ResetStep kResetSteps[] = {
  {kDelayBoxL, 5000}, {kFactorBoxL, 12}, {kFeedbkBoxL, 40}, {kXfeedBoxL, 10}, {kMixBoxL, 30},
  {kDelayBoxR, 5000}, {kFactorBoxR, 12}, {kFeedbkBoxR, 40}, {kXfeedBoxR, 10}, {kMixBoxR, 30},
  {kDiffTimeBox, 40}, {kDiffAmntBox, 0}, {kLowFreqBox, 0}, {kLowQBox, 100},
  {kHighFreqBox, 301}, {kHighQBox, 100}, {kOutputBox, 0},
  {kTempoModeButton, 2}, {kLinkButton, 1}, {kMuteButton, 0},
};
// clang-format on

}  // namespace

const int kParameterControls[kNumParams] = {
    kDelayBoxL, kFactorBoxL, kFeedbkBoxL, kXfeedBoxL, kMixBoxL,
    kDelayBoxR, kFactorBoxR, kFeedbkBoxR, kXfeedBoxR, kMixBoxR,
    kDiffTimeBox, kDiffAmntBox, kLowFreqBox, kLowQBox, kHighFreqBox, kHighQBox, kOutputBox,
    kTempoModeButton, kTempoBox, kLinkButton, kMuteButton};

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

void EditorCommands::reset() {
  binding->takeUndoSnapshot();
  for (const ResetStep& r : kResetSteps) binding->setControlValue(r.controlId, r.step);
  view->refreshControls(0);
}

void EditorCommands::nextTempoMode() {
  binding->takeUndoSnapshot();
  const int32_t mode = binding->getControlValue(kTempoModeButton) >= 2
                           ? 0
                           : binding->getControlValue(kTempoModeButton) + 1;
  binding->setControlValue(kTempoModeButton, mode);
  if (mode != 0)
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
  switch (sliderId) {
    case kDelaySliderL:
      binding->setControlValue(kDelayBoxL, 5000);
      binding->refs.linkDelayL = 5000;
      binding->applyFactorLink(Side::Right);
      break;
    case kDelaySliderR:
      binding->setControlValue(kDelayBoxR, 5000);
      binding->refs.linkDelayR = 5000;
      binding->applyFactorLink(Side::Left);
      break;
    case kFeedbkSliderL:
    case kFeedbkSliderR:
    case kXfeedSliderL:
    case kXfeedSliderR:
      binding->applyControlChange(sliderId, 40);
      break;
    case kMixSliderL:
    case kMixSliderR:
      binding->applyControlChange(sliderId, 30);
      break;
    case kLowFreqSlider:
      binding->setControlValue(kLowFreqBox, 0);
      break;
    case kHighFreqSlider:
      binding->setControlValue(kHighFreqBox, 301);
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
    binding->setControlValue(kParameterControls[i], steps[i]);
  view->refreshControls(0);
  return read;
}
