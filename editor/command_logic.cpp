#include "command_logic.h"

#include "editor_effect.h"
#include "editor_ids.h"
#include "presets/data_line.h"

using namespace editor_ids;
using params::kNumParams;

void reapplySteps(EditorEffect& effect) {
  for (int32_t i = 0; i < kNumParams; ++i) effect.setParameterStep(i, effect.getParameterStep(i));
}

void exchangeSteps(EditorEffect& effect, int32_t other[params::kNumParams]) {
  for (int i = 0; i < kNumParams; ++i) {
    const int32_t current = effect.getParameterStep(i);
    effect.holdStep(i, other[i]);
    other[i] = current;
  }
  reapplySteps(effect);
}

// The host hears of no step of a whole exchange, but its gestures frame the parameters that
// change, as every other change of the user's does.
void EditorCommands::exchangeWith(int32_t other[params::kNumParams]) {
  binding->beginWholeChange(other);
  exchangeSteps(*effect, other);
  binding->settleWholeChange();
}

void EditorCommands::undo() {
  exchangeWith(effect->editorState.undoSteps);
  view->refreshControls(0);
}

int32_t EditorCommands::toggleBypass() {
  const int32_t state = 1 - effect->editorState.bypassed.load();
  effect->setBypassed(state);
  return state;
}

void EditorCommands::exchangeWithOtherSetup() { exchangeWith(effect->editorState.otherSetupSteps); }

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
  binding->beginWholeChange(effect->editorState.otherSetupSteps);
  for (int i = 0; i < kNumParams; ++i) effect->holdStep(i, effect->editorState.otherSetupSteps[i]);
  reapplySteps(*effect);
  binding->settleWholeChange();
  view->refreshControls(0);
}

// Every parameter back to its default but Tempo, which Reset leaves as it is.
void EditorCommands::reset() {
  binding->takeUndoSnapshot();
  StepChange change = binding->beginChange();
  for (int32_t i = 0; i < kNumParams; ++i)
    if (i != params::kTempo) change.set(i, params::defaultStep(i));
  change.redraw(0);
  binding->commit(change);
}

void EditorCommands::nextTempoMode() {
  binding->takeUndoSnapshot();
  StepChange change = binding->beginChange();
  // Off, Manual, Host, then Off again.
  const int32_t current = change.step(params::kUseTempo);
  const int32_t mode = current >= stepOf(params::TempoMode::Host) ? stepOf(params::TempoMode::Off)
                                                                  : current + 1;
  change.set(params::kUseTempo, mode);
  if (mode != stepOf(params::TempoMode::Off))
    binding->tempoToDelays(change);
  else
    change.redraw(kTempoModeButton);
  binding->commit(change);
}

void EditorCommands::toggleLink() {
  binding->takeUndoSnapshot();
  StepChange change = binding->beginChange();
  change.set(params::kLink, change.step(params::kLink) == 0 ? 1 : 0);
  binding->captureLinkRefs(change);
  change.redraw(kLinkButton);
  binding->commit(change);
}

void EditorCommands::toggleMute() {
  binding->takeUndoSnapshot();
  StepChange change = binding->beginChange();
  change.set(params::kMuteInpt, change.step(params::kMuteInpt) == 0 ? 1 : 0);
  change.redraw(kMuteButton);
  binding->commit(change);
}

void EditorCommands::chooseFactor(int boxId, int32_t row) {
  binding->takeUndoSnapshot();
  StepChange change = binding->beginChange();
  binding->changeFactor(change, boxId, row, boxId);
  binding->commit(change);
}

void EditorCommands::sliderDefault(int sliderId) {
  binding->takeUndoSnapshot();
  StepChange change = binding->beginChange();
  const bool linked = change.step(params::kLink) != 0;
  const LayoutRow* row = layoutRow(sliderId);
  const int32_t index = row && row->kind == ControlKind::Slider ? row->parameter : -1;
  const int32_t wanted = index < 0 ? 0 : params::sliderDefaultStep(index);
  switch (index) {
    case params::kDelayL:
    case params::kDelayR:
      // The other side follows through the factors, not through the delays' ratio.
      change.set(index, wanted);
      binding->setReference(index, wanted);
      binding->factorLink(change, index == params::kDelayL ? Side::Right : Side::Left);
      break;
    case params::kFeedbkL:
    case params::kFeedbkR:
    case params::kXfeedL:
    case params::kXfeedR:
    case params::kMixL:
    case params::kMixR: binding->controlChange(change, sliderId, wanted); break;
    case params::kLowFreq:
    case params::kHighFreq: change.set(index, wanted); break;
    default: break;
  }
  change.redraw(linked ? 0 : sliderId);
  binding->commit(change);
}

// A line with fewer than 21 readable numbers sets the parameters it has numbers for, in
// index order; the others keep their steps.
int EditorCommands::applyDataLine(const char* line) {
  binding->takeUndoSnapshot();
  StepChange change = binding->beginChange();
  int32_t steps[kNumParams];
  for (int i = 0; i < kNumParams; ++i) steps[i] = change.step(i);
  const int read = line ? presets::readDataLine(line, steps) : 0;
  for (int i = 0; i < read && i < kNumParams; ++i) change.set(i, steps[i]);
  change.redraw(0);
  binding->commit(change);
  return read;
}
