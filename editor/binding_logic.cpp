#include "binding_logic.h"

#include <cmath>

#include "editor_effect.h"
#include "editor_ids.h"

using namespace editor_ids;
using params::kNumParams;
using params::saturate32;

bool formatBoxText(int boxId, int32_t step, char* text, size_t size) {
  if (!isTypedTextBox(boxId)) return false;
  params::formatEditorText(controlParameter(boxId), step, text, size);
  return true;
}

const char* tempoModeCaption(int32_t step) {
  const bool offOrManual = step == stepOf(params::TempoMode::Off) ||
                           step == stepOf(params::TempoMode::Manual);
  return params::stepText(params::kUseTempo, offOrManual ? step : stepOf(params::TempoMode::Host));
}

// --- StepChange -----------------------------------------------------------------------------

StepChange::StepChange(const EditorEffect& effect) {
  for (int32_t i = 0; i < kNumParams; ++i) steps[i] = effect.getParameterStep(i);
}

void StepChange::set(int32_t index, int64_t wanted) {
  if (!params::isValidIndex(index)) return;
  const params::ParamInfo& p = params::kTable[index];
  const int32_t clamped = wanted < p.minStep   ? p.minStep
                          : wanted > p.maxStep ? p.maxStep
                                               : static_cast<int32_t>(wanted);
  steps[index] = clamped;
  writes.push_back({index, clamped});
}

void StepChange::commit(EditorEffect& effect, BindingView& view, EditGestures& gestures) const {
  for (const Write& w : writes) gestures.touch(w.index);
  for (const Write& w : writes) effect.setParameterStepAutomated(w.index, w.step);
  gestures.settle();
  for (int id : redraws) view.refreshControls(id);
}

// --- ControlBinding -------------------------------------------------------------------------

namespace {

// The other channel's parameter of a delay, factor, feedback, cross-feed or mix.
int32_t partnerOf(int32_t index) { return index < params::kDelayR ? index + 5 : index - 5; }

}  // namespace

namespace {

// The reference behind each delay, feedback, cross-feed and mix parameter; none for the factors.
// clang-format off
int32_t LinkRefs::* const kReferences[] = {
  &LinkRefs::linkDelayL, nullptr, &LinkRefs::linkFeedbkL, &LinkRefs::linkXfeedL, &LinkRefs::linkMixL,
  &LinkRefs::linkDelayR, nullptr, &LinkRefs::linkFeedbkR, &LinkRefs::linkXfeedR, &LinkRefs::linkMixR,
};
// clang-format on

int32_t LinkRefs::*referenceOf(int32_t index) {
  return index >= params::kDelayL && index <= params::kMixR ? kReferences[index] : nullptr;
}

}  // namespace

int32_t ControlBinding::reference(int32_t index) const {
  int32_t LinkRefs::*member = referenceOf(index);
  return member ? refs.*member : 0;
}

void ControlBinding::setReference(int32_t index, int32_t value) {
  if (int32_t LinkRefs::*member = referenceOf(index)) refs.*member = value;
}

void ControlBinding::captureLinkRefs(const StepChange& change) {
  for (int32_t index = params::kDelayL; index <= params::kMixR; ++index)
    if (referenceOf(index)) setReference(index, change.step(index));
}

void ControlBinding::captureLinkRefs() { captureLinkRefs(beginChange()); }

void ControlBinding::set(StepChange& change, int controlId, int64_t value) const {
  const int32_t index = controlParameter(controlId);
  if (index >= 0) change.set(index, value);
}

int32_t ControlBinding::getControlValue(int controlId) const {
  int32_t index = controlParameter(controlId);
  return index < 0 ? 0 : effect->getParameterStep(index);
}

void ControlBinding::takeUndoSnapshot() {
  effect->editorState.undoControlId = -2;
  for (int i = 0; i < kNumParams; ++i)
    effect->editorState.undoSteps[i] = effect->getParameterStep(i);
}

void ControlBinding::noteControlChange(int controlId) {
  if ((controlId >= 0 && controlId != effect->editorState.undoControlId) || controlId == -2)
    for (int i = 0; i < kNumParams; ++i)
      effect->editorState.undoSteps[i] = effect->getParameterStep(i);
  effect->editorState.undoControlId = controlId;
}

// With Link on the partner delay keeps the ratio of the references. The product is taken in
// 64 bits, and a reference of 0 or less (which only the host-tempo rewrite can leave) is never
// divided by: the partner then keeps its value.
void ControlBinding::linkedDelay(StepChange& change, int controlId, int32_t value, Side side) {
  const int32_t own = side == Side::Left ? params::kDelayL : params::kDelayR;
  const int32_t partner = partnerOf(own);
  change.set(own, value);
  if (change.step(params::kLink) != 0) {
    if (reference(own) > 0)
      change.set(partner, static_cast<int64_t>(value) * reference(partner) / reference(own));
    change.redraw(controlId);
    change.redraw(parameterControl(partner));
  } else {
    setReference(own, value);
    change.redraw(controlId);
  }
}

// With Link on a feedback, cross-feed or mix partner keeps the difference of the references.
void ControlBinding::linkedOffset(StepChange& change, int controlId, int32_t value) {
  const int32_t own = controlParameter(controlId);
  const int32_t partner = partnerOf(own);
  change.set(own, value);
  if (change.step(params::kLink) != 0) {
    change.set(partner, static_cast<int64_t>(reference(partner)) + change.step(own) -
                            static_cast<int64_t>(reference(own)));
    change.redraw(controlId);
    change.redraw(parameterControl(partner));
  } else {
    setReference(own, value);
    change.redraw(controlId);
  }
}

void ControlBinding::setCut(StepChange& change, int32_t index, int64_t wanted) const {
  if (index == params::kLowFreq) {
    const int64_t highest = static_cast<int64_t>(change.step(params::kHighFreq)) + 1;
    change.set(index, wanted < highest ? wanted : highest);
  } else {
    const int64_t lowest = static_cast<int64_t>(change.step(params::kLowFreq)) - 1;
    change.set(index, wanted > lowest ? wanted : lowest);
  }
}

void ControlBinding::controlChange(StepChange& change, int controlId, int32_t value) {
  const int32_t index = controlParameter(controlId);
  switch (index) {
    case params::kDelayL: linkedDelay(change, controlId, value, Side::Left); return;
    case params::kDelayR: linkedDelay(change, controlId, value, Side::Right); return;
    case params::kLowFreq:
    case params::kHighFreq:
      setCut(change, index, value);
      change.redraw(controlId);
      return;
    case params::kFeedbkL:
    case params::kFeedbkR:
    case params::kXfeedL:
    case params::kXfeedR:
    case params::kMixL:
    case params::kMixR: linkedOffset(change, controlId, value); return;
    default: return;
  }
}

void ControlBinding::tempoToDelays(StepChange& change) {
  if (change.step(params::kUseTempo) == stepOf(params::TempoMode::Off)) return;
  const int32_t tempo = change.step(params::kTempo);
  const int32_t left = saturate32(params::tempoDelayStep(tempo, change.step(params::kFactorL)));
  const int32_t right = saturate32(params::tempoDelayStep(tempo, change.step(params::kFactorR)));
  change.set(params::kDelayL, left);
  change.set(params::kDelayR, right);
  setReference(params::kDelayL, left);
  setReference(params::kDelayR, right);
  change.redraw(0);
}

void ControlBinding::factorLink(StepChange& change, Side side) {
  if (change.step(params::kUseTempo) != stepOf(params::TempoMode::Off) ||
      change.step(params::kLink) == 0)
    return;
  const double ratioL = params::factorRatio(change.step(params::kFactorL));
  const double ratioR = params::factorRatio(change.step(params::kFactorR));
  // The delay on the side whose factor changed follows the other side's reference.
  const int32_t follower = side == Side::Right ? params::kDelayR : params::kDelayL;
  const int32_t leader = partnerOf(follower);
  const double ratio = side == Side::Right ? ratioR / ratioL : ratioL / ratioR;
  const int32_t r = saturate32(std::floor(ratio * reference(leader) + 0.5));
  change.set(follower, r);
  setReference(follower, r);
  change.redraw(0);
}

void ControlBinding::changeFactor(StepChange& change, int boxId, int64_t row, int redrawId) {
  set(change, boxId, row);
  change.redraw(redrawId);
  tempoToDelays(change);
  factorLink(change, boxId == kFactorBoxL ? Side::Left : Side::Right);
}

// --- The entry points: one change each -----------------------------------------------------

void ControlBinding::setControlValue(int controlId, int32_t value) {
  StepChange change = beginChange();
  set(change, controlId, value);
  commit(change);
}

void ControlBinding::applyControlChange(int controlId, int32_t value) {
  StepChange change = beginChange();
  controlChange(change, controlId, value);
  commit(change);
}

void ControlBinding::applyTempoToDelays() {
  StepChange change = beginChange();
  tempoToDelays(change);
  commit(change);
}

void ControlBinding::sliderMoved(int sliderId, int32_t value) {
  noteControlChange(sliderId);
  applyControlChange(sliderId, value);
}

void ControlBinding::valueBoxStepped(int boxId, int32_t stepCount) {
  if (stepCount != 0) noteControlChange(boxId);
  const int64_t wanted = static_cast<int64_t>(getControlValue(boxId)) + stepCount;
  const int32_t index = isTypedTextBox(boxId) ? controlParameter(boxId) : -1;
  StepChange change = beginChange();
  switch (index) {
    case params::kDelayL:
    case params::kDelayR:
    case params::kFeedbkL:
    case params::kFeedbkR:
    case params::kXfeedL:
    case params::kXfeedR:
    case params::kMixL:
    case params::kMixR: controlChange(change, boxId, saturate32(wanted)); break;
    case params::kFactorL:
    case params::kFactorR: changeFactor(change, boxId, wanted, boxId); break;
    case params::kDiffTime:
    case params::kDiffAmnt:
    case params::kLowQ:
    case params::kHighQ:
    case params::kOutput:
      change.set(index, wanted);
      change.redraw(boxId);
      break;
    case params::kLowFreq:
    case params::kHighFreq:
      setCut(change, index, wanted);
      change.redraw(boxId);
      break;
    case params::kTempo:
      change.set(index, wanted);
      tempoToDelays(change);
      change.redraw(boxId);
      break;
    default: break;
  }
  commit(change);
}

namespace {

// The boxes whose number the system's dialog-item reader reads (BindingView).
bool readsDialogNumber(int32_t index) {
  switch (index) {
    case params::kFeedbkL:
    case params::kFeedbkR:
    case params::kXfeedL:
    case params::kXfeedR:
    case params::kMixL:
    case params::kMixR:
    case params::kDiffTime:
    case params::kDiffAmnt: return true;
    default: return false;
  }
}

}  // namespace

void ControlBinding::pressed(int controlId) {
  gestures.press();
  const int32_t index = controlParameter(controlId);
  if (index < 0) return;
  gestures.hold(index);
  const bool linked = effect->getParameterStep(params::kLink) != 0;
  const bool tempoOn = effect->getParameterStep(params::kUseTempo) !=
                       stepOf(params::TempoMode::Off);
  switch (index) {
    case params::kDelayL:
    case params::kDelayR:
    case params::kFeedbkL:
    case params::kFeedbkR:
    case params::kXfeedL:
    case params::kXfeedR:
    case params::kMixL:
    case params::kMixR:
      if (linked) gestures.hold(partnerOf(index));
      break;
    case params::kFactorL:
    case params::kFactorR:
      if (tempoOn) {
        gestures.hold(params::kDelayL);
        gestures.hold(params::kDelayR);
      } else if (linked) {
        gestures.hold(index == params::kFactorL ? params::kDelayL : params::kDelayR);
      }
      break;
    case params::kTempo:
      if (tempoOn) {
        gestures.hold(params::kDelayL);
        gestures.hold(params::kDelayR);
      }
      break;
    default: break;
  }
}

void ControlBinding::beginWholeChange(const int32_t incoming[params::kNumParams]) {
  for (int32_t i = 0; i < kNumParams; ++i)
    if (incoming[i] != effect->getParameterStep(i)) gestures.touch(i);
}

bool ControlBinding::textTyped(int boxId, const char* text) {
  if (!isTypedTextBox(boxId)) return false;
  const int32_t index = controlParameter(boxId);
  // A text that gives no value (a Q without a number, a factor that is no row's text) sets
  // nothing: the box keeps its value and no snapshot is taken.
  int64_t wanted = 0;
  if (!params::readTypedValue(index, text, wanted)) return true;
  if (readsDialogNumber(index)) wanted = view->readUnsignedNumber(boxId);
  takeUndoSnapshot();
  StepChange change = beginChange();
  switch (index) {
    case params::kDelayL:
    case params::kDelayR:
    case params::kFeedbkL:
    case params::kFeedbkR:
    case params::kXfeedL:
    case params::kXfeedR:
    case params::kMixL:
    case params::kMixR: controlChange(change, boxId, saturate32(wanted)); break;
    case params::kFactorL:
    case params::kFactorR: changeFactor(change, boxId, wanted, 0); break;
    case params::kLowFreq:
      setCut(change, index, wanted);
      change.redraw(kLowFreqSlider);
      break;
    case params::kHighFreq:
      setCut(change, index, wanted);
      change.redraw(kHighFreqSlider);
      break;
    case params::kTempo:
      change.set(index, wanted);
      tempoToDelays(change);
      change.redraw(boxId);
      break;
    default:  // DiffTime, DiffAmnt, the Qs, Output
      change.set(index, wanted);
      change.redraw(boxId);
      break;
  }
  commit(change);
  return true;
}
