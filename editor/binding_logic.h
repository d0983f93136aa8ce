// The binding of the editor's controls to the parameter steps: which parameter stands behind
// a control, the texts the value boxes show, the readers of typed values, and the change paths
// with the undo bookkeeping, the Link rules and the tempo derivations. No window code: what the
// screen needs is asked of a BindingView, which the editor window implements. Window thread.
#pragma once

#include <cstddef>
#include <cstdint>

class EditorEffect;

// Parameter index behind a control id, or -1 for an id without a parameter.
int32_t controlParameter(int controlId);

// "-Inf." at or below the floor step, else the step in tenths of a decibel as "[-]u.u".
void formatOutputGain(char* text, int32_t step, int32_t floorStep);

// Reads a typed fixed-point number: leading blanks, an optional "-", digits, and for n > 0 a
// "." with up to n places (missing places count 0, further digits are cut). Returns the value
// times 10^n; text without digits reads 0. Values beyond 32 bits saturate.
int32_t parseFixedPoint(const char* text, int decimals);

// The text of a tempoFactors row: "n/d", or "n" when d is 1.
void formatFactor(char* text, size_t size, int32_t row);
// The row whose text equals `text` exactly, or -1.
int32_t findFactorRow(const char* text);

// The text a value box shows for its parameter's step (boxes 10000 ... 10071), or false for an
// id that is no value box.
bool formatBoxText(int boxId, int32_t step, char* text, size_t size);
// Caption of the tempo mode button for a UseTempo step.
const char* tempoModeCaption(int32_t step);

// Low-cut / high-cut step k for a typed frequency in whole hertz: nearest 1/100 decade above
// 20 Hz, 0 for no positive frequency.
int32_t filterStepForHz(int32_t hertz);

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

class ControlBinding {
public:
  ControlBinding(EditorEffect* effect, BindingView* view) : effect(effect), view(view) {}

  // Clamps to the parameter's range and sets it with a host notification.
  void setControlValue(int controlId, int32_t step);
  int32_t getControlValue(int controlId) const;

  void takeUndoSnapshot();
  void noteControlChange(int controlId);

  void applyControlChange(int controlId, int32_t step);
  void captureLinkRefs();
  void applyTempoToDelays();
  void applyFactorLink(Side side);

  // The three ways a user changes a value.
  void sliderMoved(int sliderId, int32_t value);
  void valueBoxStepped(int boxId, int32_t stepCount);
  // Returns false when the box takes no typed text.
  bool textTyped(int boxId, const char* text);

  LinkRefs refs;

private:
  void setClamped(int controlId, int64_t step);
  int32_t step(int32_t index) const;
  void applyLinkedDelay(int controlId, int32_t value, Side side);
  void applyLinkedOffset(const struct OffsetLink& link, int controlId, int32_t value);
  void selectFactor(int boxId, int32_t row);

  EditorEffect* effect;
  BindingView* view;
};
