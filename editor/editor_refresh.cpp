// The controls given what the steps say they should show: only the ones whose step or enabling
// changed, each invalidated for the next paint. Window thread.
#include "controls/push_button_control.h"
#include "controls/slider_control.h"
#include "controls/value_box_control.h"
#include "editor/editor_core.h"
#include "editor/editor_ids.h"

using namespace editor_ids;

// A user's change shows at once in the controls it asks for and in those it enables or
// disables; what the host changed meanwhile waits for the idle.
void EditorCore::refreshControls(int controlId) {
  if (!opened) return;
  if (controlId == 0) {
    refreshRows(kLayoutRows, Refresh::Everything);
    return;
  }
  askRows(controlId);
  refreshRows(kLayoutRows, Refresh::AskedAndEnabling);
}

// The delays that the engine's host-tempo follow rewrote: their boxes and sliders alone.
void EditorCore::refreshDelays() {
  if (!opened) return;
  askRows(kDelayBoxL);
  askRows(kDelayBoxR);
  refreshRows(kLayoutRows, Refresh::Asked);
}

// A host change reaches the controls here. Nothing pending means no call at all; the changed
// controls are given their state within the allowance, and what it leaves waits for the next
// idles.
void EditorCore::idle() {
  if (!opened || (!updateFlag.load(std::memory_order_relaxed) && !rowsLeft)) return;
  updateFlag.store(0, std::memory_order_relaxed);
  // A host's bypass parameter (CLAP, VST 3) is the Bypass button's state: it latches the button.
  if (PushButtonControl* button = pushButton(kBypassButton))
    button->setLatch(delayEffect.editorState.bypassed.load() != 0);
  hostRefresh.spend(
      refreshRows(hostRefresh.available(platform.milliseconds()), Refresh::Everything));
}

// Gives at most `budget` rows that the refresh finds changed their new state; returns how many.
// Only a refresh of everything leaves the rest to the next idle (or takes up what a slice left).
int EditorCore::refreshRows(int budget, Refresh what) {
  int32_t steps[params::kNumParams];
  for (int i = 0; i < params::kNumParams; ++i) steps[i] = delayEffect.getParameterStep(i);
  ShownState wanted[kLayoutRows];
  for (int i = 0; i < kLayoutRows; ++i) wanted[i] = wantedState(kLayout[i], steps);
  const RowSlice slice = changedRows(shownRows, wanted, nextRow, budget, what);
  for (int n = 0; n < slice.count; ++n) giveState(slice.rows[n], wanted[slice.rows[n]]);
  if (what == Refresh::Everything) {
    nextRow = slice.next;
    rowsLeft = slice.left;
  }
  return slice.count;
}

// The control compares what it is given with what it shows and invalidates itself only when
// they differ.
void EditorCore::giveState(int rowIndex, const ShownState& wanted) {
  const LayoutRow& row = kLayout[rowIndex];
  Control* made = controls[rowIndex];
  shownRows[rowIndex] = wanted;
  if (!made) return;
  const int32_t s = wanted.step;
  char text[32];
  switch (row.redraw) {
    case Redraw::None: break;
    case Redraw::WithItsBox:
      if (auto* slider = dynamic_cast<SliderControl*>(made)) slider->setValue(s);
      break;
    case Redraw::BoxAndSlider:
    case Redraw::Box:
      formatBoxText(row.id, s, text, sizeof text);
      if (auto* box = dynamic_cast<ValueBoxControl*>(made)) box->setText(text);
      break;
    case Redraw::TempoMode:
      if (auto* button = dynamic_cast<PushButtonControl*>(made))
        button->setCaption(tempoModeCaption(s));
      break;
    case Redraw::Link:
      if (auto* button = dynamic_cast<PushButtonControl*>(made)) button->setLatch(s != 0);
      break;
    case Redraw::Mute:
      if (auto* button = dynamic_cast<PushButtonControl*>(made)) {
        button->setLatch(s != 0);
        button->setCaption(s != 0 ? "Delay" : "Mix");
      }
      break;
  }
  if (row.enabling != Enabling::Always) made->setEnabled(wanted.enabled);
}

// The rows of one control are given their state at the next refresh whatever they were given
// before: a user change may leave a control showing what it was dragged or typed to. A box and
// its slider go together.
void EditorCore::askRows(int controlId) {
  for (int i = 0; i < kLayoutRows; ++i) {
    const LayoutRow& row = kLayout[i];
    const bool asked = row.id == controlId ||
                       (row.redraw == Redraw::BoxAndSlider && controlId == row.id + 1) ||
                       (row.redraw == Redraw::WithItsBox && controlId == row.id - 1);
    if (asked) shownRows[i].given = false;
  }
}
