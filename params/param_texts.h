// The texts of the parameters, in one place: what the editor's value boxes and buttons show for
// a step and how typed text is read back; the VST 2 host's display texts; what the formats with
// texts of their own (CLAP, VST 3) show and read; and the labels LV2 hosts show on named steps.
// Portable, no platform types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "parameters.h"

namespace params {

// A step with a name of its own: a choice, an off position, silence. text is what the editor
// shows and the formats with texts of their own show and read; label is the LV2 scale point's.
// Either may be null: DiffAmnt's 0 is a scale point "Off" but the editor shows "0"; Link's steps
// are no scale points (a toggle) but have texts. The labels differ from the texts where hosts sort
// labels as numbers: "1" beside "1/2" is one key to them, "1/1" is not.
struct NamedStep {
  int32_t step;
  const char* text;
  const char* label;
};

struct ParamTexts {
  // After the number in a host's text ("500.0 ms"); empty for none. The editor shows units on its
  // skin, and VST 2 hosts take the table's label.
  const char* unit;
  const NamedStep* named;
  int namedCount;
};

extern const ParamTexts kTexts[kNumParams];

// The named step's text (null when the step has none, or no text).
const char* stepText(int32_t index, int32_t step);

// --- The VST 2 host's texts: at most kTextMax characters and the terminator.

constexpr int kTextMax = 8;
void formatDisplay(int32_t index, int32_t step, char* text);
void copyText(const char* source, char* text, int maxChars);
// The text of a tempoFactors row: "n/d", or "n" when d is 1 (rows out of range are clamped).
void formatFactor(char* text, size_t size, int32_t row);

// --- The editor's texts.

// "-Inf." at or below the floor step, else the step in tenths of a decibel as "[-]u.u".
void formatOutputGain(char* text, int32_t step, int32_t floorStep);
// What the editor shows for a step: the value boxes' numbers ("500.0", "40", "1002", "0.71",
// "-7.2") and the named steps' texts ("1/4", "OFF", "-Inf.", "Man", "Delay").
void formatEditorText(int32_t index, int32_t step, char* text, size_t size);

// --- Readers of typed text, as the editor's value boxes read it.

// A typed fixed-point number: leading blanks, an optional "-", digits, and for n > 0 a "." with
// up to n places (missing places count 0, further digits are cut). Returns the value times 10^n;
// text without digits reads 0. Values beyond 32 bits saturate.
int32_t parseFixedPoint(const char* text, int decimals);
// A text read as Windows' dialog-item reader reads an unsigned number (GetDlgItemInt of a
// 32-bit system, which reads with strtoul): leading blanks, an optional sign (a "-" negates
// modulo 2^32), decimal digits up to the first other character; 0 without digits or beyond
// 32 bits. (The Windows editor asks the system itself; the editors without one read so.)
uint32_t readUnsignedDecimal(const char* text);
// The tempoFactors row whose text (formatFactor) equals `text` exactly, or -1.
int32_t findFactorRow(const char* text);
// Low-cut / high-cut step k for a frequency in whole hertz: the nearest 1/100 decade above
// 20 Hz, 0 for no positive frequency.
int32_t filterStepForHz(int32_t hertz);
// The step a text typed into the parameter's value box asks for, before the range and the
// editor's rules (Link, the cuts' order) apply; false when the text gives no value (a factor
// that is no row's text, a Q without a number) or the parameter has no value box.
bool readTypedValue(int32_t index, const char* text, int64_t& wanted);

// --- Formats with texts of their own (CLAP, VST 3).

// The editor's text, and the unit after a number: "500.0 ms", "1/4", "OFF", "-Inf.", "0.71".
void formatHostText(int32_t index, int32_t step, char* text, size_t size);
// A host's text back to a step, held to the range: a named step's text or label in any case
// ("off", "1/1"), else the number as the value box reads it (a unit after it is ignored), with
// two differences: Q is read as a fixed-point number, so that every Q text reads back as its own
// step (the editor's reading truncates 0.71 to 70), and a whole number as a signed one ("-5 %"
// is 0 %, not the dialog reader's 2^32 - 5). False for a text that names nothing and holds no
// digit.
bool readHostText(int32_t index, const char* text, int32_t& step);

}  // namespace params
