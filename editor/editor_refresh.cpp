// The controls given what the steps say they should show: only the ones whose step or enabling
// changed, each invalidated for the window's next paint. Window thread.
#include "controls/push_button.h"
#include "controls/slider.h"
#include "delay_editor.h"
#include "editor_ids.h"

using namespace editor_ids;

// A user's change shows at once in the controls it asks for and in those it enables or
// disables; what the host changed meanwhile waits for the idle.
void DelayEditor::refreshControls(int controlId) {
  if (!editorWindow) return;
  if (controlId == 0) {
    refreshRows(kLayoutRows, Refresh::Everything);
    return;
  }
  askRows(controlId);
  refreshRows(kLayoutRows, Refresh::AskedAndEnabling);
}

// The delays that the engine's host-tempo follow rewrote: their boxes and sliders alone.
void DelayEditor::refreshDelays() {
  if (!editorWindow) return;
  askRows(kDelayBoxL);
  askRows(kDelayBoxR);
  refreshRows(kLayoutRows, Refresh::Asked);
}

// A host change reaches the controls here. Nothing pending means no call at all; the changed
// controls are given their state within the allowance, and what it leaves waits for the next
// idles.
void DelayEditor::idle() {
  if (!editorWindow || (!updateFlag && !rowsLeft)) return;
  updateFlag = 0;
  hostRefresh.spend(refreshRows(hostRefresh.available(GetTickCount()), Refresh::Everything));
}

// Gives at most `budget` rows that the refresh finds changed their new state; returns how many.
// Only a refresh of everything leaves the rest to the next idle (or takes up what a slice left).
int DelayEditor::refreshRows(int budget, Refresh what) {
  int32_t steps[params::kNumParams];
  for (int i = 0; i < params::kNumParams; ++i) steps[i] = delayEffect->getParameterStep(i);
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
void DelayEditor::giveState(int rowIndex, const ShownState& wanted) {
  const LayoutRow& row = kLayout[rowIndex];
  HWND window = controlWindows[rowIndex];
  shownRows[rowIndex] = wanted;
  if (!window) return;
  const int32_t s = wanted.step;
  char text[32];
  switch (row.redraw) {
    case Redraw::None:
      break;
    case Redraw::WithItsBox:
      SendMessageA(window, SLIDERM_SETPOS, static_cast<WPARAM>(s), 0);
      break;
    case Redraw::BoxAndSlider:
    case Redraw::Box:
      formatBoxText(row.id, s, text, sizeof text);
      SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
      break;
    case Redraw::TempoMode:
      SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tempoModeCaption(s)));
      break;
    case Redraw::Link:
      SendMessageA(window, PUSHBTNM_SETLATCH, s != 0, 0);
      break;
    case Redraw::Mute:
      SendMessageA(window, PUSHBTNM_SETLATCH, s != 0, 0);
      SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s != 0 ? "Delay" : "Mix"));
      break;
  }
  if (row.enabling != Enabling::Always && (IsWindowEnabled(window) != 0) != wanted.enabled) {
    EnableWindow(window, wanted.enabled);
    InvalidateRect(window, nullptr, FALSE);
  }
}

// The rows of one control are given their state at the next refresh whatever they were given
// before: a user change may leave a control showing what it was dragged or typed to. A box and
// its slider go together.
void DelayEditor::askRows(int controlId) {
  for (int i = 0; i < kLayoutRows; ++i) {
    const LayoutRow& row = kLayout[i];
    const bool asked = row.id == controlId ||
                       (row.redraw == Redraw::BoxAndSlider && controlId == row.id + 1) ||
                       (row.redraw == Redraw::WithItsBox && controlId == row.id - 1);
    if (asked) shownRows[i].given = false;
  }
}
