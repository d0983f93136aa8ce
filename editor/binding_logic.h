// The binding of the editor's controls to the parameter steps: which parameter stands behind
// a control, the texts the value boxes show, the readers of typed values, and the change paths
// with the undo bookkeeping, the Link rules and the tempo derivations. No window code: what the
// screen needs is asked of a BindingView, which the editor window implements. Window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gesture_logic.h"
#include "layout_logic.h"
#include "params/param_texts.h"
#include "params/parameters.h"

class EditorEffect;

// The text a value box shows for its parameter's step (params::formatEditorText), or false for
// an id that is no value box.
bool formatBoxText(int boxId, int32_t step, char* text, size_t size);
// Caption of the tempo mode button for a UseTempo step.
const char* tempoModeCaption(int32_t step);

class BindingView {
public:
  virtual ~BindingView() = default;
  // Redraw the controls of one parameter, or all when controlId is 0.
  virtual void refreshControls(int controlId) = 0;
  // The box's text read as an unsigned decimal integer by the system's dialog-item reader;
  // 0 when it cannot be read.
  virtual uint32_t readUnsignedNumber(int controlId) = 0;
};

enum class Side { Left, Right };

struct LinkRefs {
  int32_t linkDelayL = 0;
  int32_t linkDelayR = 0;
  int32_t linkFeedbkL = 0;
  int32_t linkFeedbkR = 0;
  int32_t linkXfeedL = 0;
  int32_t linkXfeedR = 0;
  int32_t linkMixL = 0;
  int32_t linkMixR = 0;
};

// One user change worked out on a copy of the steps before any of it reaches the effect: the
// steps as the change leaves them, every write in the order the host is to hear of it, and the
// redraws asked for, in their order. commit then writes (inside the host's begin and end of
// each parameter written) and redraws.
class StepChange {
public:
  explicit StepChange(const EditorEffect& effect);

  int32_t step(int32_t index) const { return steps[index]; }
  // Clamped to the parameter's range. Each call is one write the host hears of, changed or not.
  void set(int32_t index, int64_t wanted);
  void redraw(int controlId) { redraws.push_back(controlId); }
  // The writes to the effect, each with its host notification, then the redraws; the writes
  // framed by the gestures of the parameters written that a drag does not hold already.
  void commit(EditorEffect& effect, BindingView& view, EditGestures& gestures) const;

private:
  struct Write {
    int32_t index;
    int32_t step;
  };
  int32_t steps[params::kNumParams];
  std::vector<Write> writes;
  std::vector<int> redraws;
};

class ControlBinding {
public:
  ControlBinding(EditorEffect* effect, BindingView* view)
      : effect(effect), view(view), gestures(effect) {}

  // Each of these is one change of its own, written and redrawn when it returns.
  // Clamps to the parameter's range and sets it with a host notification.
  void setControlValue(int controlId, int32_t step);
  void applyControlChange(int controlId, int32_t step);
  void applyTempoToDelays();
  // The three ways a user changes a value.
  void sliderMoved(int sliderId, int32_t value);
  void valueBoxStepped(int boxId, int32_t stepCount);
  // Returns false when the box takes no typed text.
  bool textTyped(int boxId, const char* text);
  // A slider or value box pressed: a drag's gesture begins, held for every parameter a change
  // of the control may write as the steps stand (its own, Link's partner, the delays a tempo or
  // factor sets); a write beyond those (the host switched Link meanwhile) is framed alone.
  void pressed(int controlId);
  // The drag's release, or the end of the window it ran in: every parameter begun is ended.
  void released() { gestures.release(); }
  // Around a change of the whole step array (Undo, the setups): each parameter whose step
  // `incoming` changes is begun; settleWholeChange ends them after the exchange.
  void beginWholeChange(const int32_t incoming[params::kNumParams]);
  void settleWholeChange() { gestures.settle(); }

  int32_t getControlValue(int controlId) const;
  void takeUndoSnapshot();
  void noteControlChange(int controlId);
  // The references from the steps as they are.
  void captureLinkRefs();

  // The rules, each in one place, on a change in progress (the commands build theirs too).
  StepChange beginChange() const { return StepChange(*effect); }
  void commit(const StepChange& change) { change.commit(*effect, *view, gestures); }
  // The parameter behind a control, clamped.
  void set(StepChange& change, int controlId, int64_t step) const;
  // A delay, feedback, cross-feed, mix or cut set from its box or slider, with Link's partner
  // and the cuts' ordering.
  void controlChange(StepChange& change, int controlId, int32_t value);
  // The low cut stays at most one step above the high cut, the high cut at least one below.
  void setCut(StepChange& change, int32_t index, int64_t wanted) const;
  // With a tempo mode on, both delays follow the tempo and their factors.
  void tempoToDelays(StepChange& change);
  // With the tempo mode off and Link on, the partner delay keeps the factors' ratio.
  void factorLink(StepChange& change, Side side);
  // A factor set, then the tempo rule, then the factor link.
  void changeFactor(StepChange& change, int boxId, int64_t row, int redrawId);
  // The only writer of the references, and their reader (0 for a parameter without one).
  void setReference(int32_t index, int32_t value);
  int32_t reference(int32_t index) const;
  void captureLinkRefs(const StepChange& change);

private:
  void linkedDelay(StepChange& change, int controlId, int32_t value, Side side);
  void linkedOffset(StepChange& change, int controlId, int32_t value);

  EditorEffect* effect;
  BindingView* view;
  LinkRefs refs;
  EditGestures gestures;
};
