/*
 * Describes the editor window as one constant table, a row for each control with its place, look,
 * parameter, redraw rule, enabling rule and command, and answers lookups by scanning it. A control
 * id leads to its row and from there to its parameter or kind; parameterControl goes the other
 * way. Nothing here changes at run time, so the lookups share no mutable state. Row order matters:
 * where a box and a slider share a parameter, the box comes first, and the reverse lookup depends
 * on that. More rows than kLayoutRows will not compile, while fewer leave filler rows at the end
 * that the scans still visit.
 */
#include "layout_logic.h"

#include "editor_ids.h"
#include "params/parameters.h"
#include "resources/resource_ids.h"

using namespace editor_ids;
using namespace params;

namespace {

// The control images, short for the table.
constexpr int kWideUp = IDR_WIDE_BUTTON_UP, kWideDown = IDR_WIDE_BUTTON_DOWN;
// The setup button and its arrow form one strip: the button starts at x 174 and is 61 wide, so the
// arrow starts at 235. Moving or resizing one means moving the other.
constexpr int kSetupUp = IDR_SETUP_BUTTON_UP, kSetupDown = IDR_SETUP_BUTTON_DOWN;
// Shared by the setup arrow and both factor arrows. A factor arrow overlaps its box by two pixels:
// the left box ends at 101 + 40 = 141 and its arrow starts at 139.
constexpr int kArrowUp = IDR_ARROW_BUTTON_UP, kArrowDown = IDR_ARROW_BUTTON_DOWN;
constexpr int kLinkUp = IDR_LINK_BUTTON_UP, kLinkDown = IDR_LINK_BUTTON_DOWN;
// For the two buttons 40 wide, Mute and the tempo mode.
constexpr int kSmallUp = IDR_SMALL_BUTTON_UP, kSmallDown = IDR_SMALL_BUTTON_DOWN;
// The number is the width of the rows that use the face: the two delay boxes are 44 wide, the
// other value boxes 40. A box given another width needs a face to suit.
constexpr int kBox40 = IDR_VALUE_BOX_FACE, kBox44 = IDR_WIDE_VALUE_BOX_FACE;
constexpr int kThumb = IDR_SLIDER_THUMB;
// Meters have no up and down states, so their rows put the unlit image in the first image column
// and the lit one in the second.
constexpr int kMeterUnlit = IDR_METER_UNLIT, kMeterLit = IDR_METER_LIT;

// One-letter kinds keep the table's columns narrow. B rows have a caption, if only an empty one,
// and two images; S and E rows have a null caption, one image and 0 for the second. Lamps, meters
// and the peak text spell their kind out.
constexpr ControlKind B = ControlKind::PushButton;
constexpr ControlKind S = ControlKind::Slider;
constexpr ControlKind E = ControlKind::ValueBox;

// The control styles, short for the table.
constexpr uint32_t kButtonMenuArrow = PUSHBTNS_MENUARROW;
// Used by the tempo mode button alone, whose caption is empty.
constexpr uint32_t kButtonCycleGlyph = PUSHBTNS_CYCLEGLYPH;
constexpr uint32_t kBoxRight = VALBOXS_RIGHT;
// Every value box except the two delay boxes takes this pair; those take kBoxRight without the
// linear style.
constexpr uint32_t kRL = VALBOXS_RIGHT | VALBOXS_LINEAR;
// Both meters combine this with kMeterBallistics, on a rectangle 12 wide and 120 high.
constexpr uint32_t kMeterVertical = METERS_VERTICAL;
constexpr uint32_t kMeterBallistics = METERS_BALLISTICS;

// Negative because 0 and up are parameter indexes. In the table it goes together with R::None: a
// row without a parameter has no redraw rule, and a row with one has.
constexpr int32_t kNone = -1;  // no parameter
using R = Redraw;
using N = Enabling;
using C = Command;

}  // namespace

// clang-format off
const LayoutRow kLayout[kLayoutRows] = {
  // id              kind  style              x    y    w    h   caption    images                   set-up                      parameter  redraw  enabling  command
  {kBypassButton,    B, 0,                   16,  16,  76, 21, "Bypass",  kWideUp,  kWideDown,  ControlSetup::BypassLatch, kNone, R::None, N::Always, C::Bypass},
  {kUndoButton,      B, 0,                   95,  16,  76, 21, "Undo",    kWideUp,  kWideDown,  ControlSetup::None, kNone, R::None, N::Always, C::Undo},
  {kSetupButton,     B, 0,                  174,  16,  61, 21, "Setup A", kSetupUp, kSetupDown, ControlSetup::SetupCaption, kNone, R::None, N::Always, C::SwitchSetup},
  {kSetupArrow,      B, kButtonMenuArrow,   235,  16,  15, 21, "",        kArrowUp, kArrowDown, ControlSetup::ArrowFocusInsets, kNone, R::None, N::Always, C::SetupMenu},
  {kResetButton,     B, 0,                  253,  16,  76, 21, "Reset",   kWideUp,  kWideDown,  ControlSetup::None, kNone, R::None, N::Always, C::Reset},
  {kPresetsButton,   B, kButtonMenuArrow,   332,  16,  76, 21, "Presets", kWideUp,  kWideDown,  ControlSetup::None, kNone, R::None, N::Always, C::PresetsMenu},
  {kHelpButton,      B, 0,                  411,  16,  76, 21, "Help",    kWideUp,  kWideDown,  ControlSetup::None, kNone, R::None, N::Always, C::Help},
  {kDelayBoxL,       E, kBoxRight,           26,  82,  44, 21, nullptr,   kBox44,   0,          ControlSetup::None, kDelayL, R::BoxAndSlider, N::TempoOff, C::None},
  {kDelaySliderL,    S, 0,                   25, 105, 186, 20, nullptr,   kThumb,   0,          ControlSetup::DelaySlider, kDelayL, R::WithItsBox, N::TempoOff, C::None},
  {kFactorBoxL,      E, kRL,                101,  82,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kFactorL, R::Box, N::TempoOrLink, C::None},
  {kFactorArrowL,    B, kButtonMenuArrow,   139,  82,  15, 21, "",        kArrowUp, kArrowDown, ControlSetup::ArrowFocusInsets, kNone, R::None, N::TempoOrLink, C::FactorMenu},
  {kOutputBox,       E, kRL,                225,  59,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kOutput, R::Box, N::Always, C::None},
  {kDelayBoxR,       E, kBoxRight,          293,  82,  44, 21, nullptr,   kBox44,   0,          ControlSetup::None, kDelayR, R::BoxAndSlider, N::TempoOff, C::None},
  {kDelaySliderR,    S, 0,                  292, 105, 186, 20, nullptr,   kThumb,   0,          ControlSetup::DelaySlider, kDelayR, R::WithItsBox, N::TempoOff, C::None},
  {kFactorBoxR,      E, kRL,                367,  82,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kFactorR, R::Box, N::TempoOrLink, C::None},
  {kFactorArrowR,    B, kButtonMenuArrow,   405,  82,  15, 21, "",        kArrowUp, kArrowDown, ControlSetup::ArrowFocusInsets, kNone, R::None, N::TempoOrLink, C::FactorMenu},
  {kFeedbkBoxL,      E, kRL,                 26, 142,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kFeedbkL, R::BoxAndSlider, N::Always, C::None},
  {kFeedbkSliderL,   S, 0,                   81, 142, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider, kFeedbkL, R::WithItsBox, N::Always, C::None},
  {kFeedbkBoxR,      E, kRL,                293, 142,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kFeedbkR, R::BoxAndSlider, N::Always, C::None},
  {kFeedbkSliderR,   S, 0,                  348, 142, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider, kFeedbkR, R::WithItsBox, N::Always, C::None},
  {kXfeedBoxL,       E, kRL,                 26, 181,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kXfeedL, R::BoxAndSlider, N::Always, C::None},
  {kXfeedSliderL,    S, 0,                   81, 181, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider, kXfeedL, R::WithItsBox, N::Always, C::None},
  {kXfeedBoxR,       E, kRL,                293, 181,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kXfeedR, R::BoxAndSlider, N::Always, C::None},
  {kXfeedSliderR,    S, 0,                  348, 181, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider, kXfeedR, R::WithItsBox, N::Always, C::None},
  {kMixBoxL,         E, kRL,                 26, 220,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kMixL, R::BoxAndSlider, N::Always, C::None},
  {kMixSliderL,      S, 0,                   81, 220, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider, kMixL, R::WithItsBox, N::Always, C::None},
  {kLinkButton,      B, 0,                  226, 231,  50, 21, "Link",    kLinkUp,  kLinkDown,  ControlSetup::None, kLink, R::Link, N::Always, C::Link},
  {kMixBoxR,         E, kRL,                293, 220,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kMixR, R::BoxAndSlider, N::Always, C::None},
  {kMixSliderR,      S, 0,                  348, 220, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider, kMixR, R::WithItsBox, N::Always, C::None},
  {kMuteButton,      B, 0,                   19, 274,  40, 21, "Mute",    kSmallUp, kSmallDown, ControlSetup::None, kMuteInpt, R::Mute, N::Always, C::Mute},
  {kTempoModeButton, B, kButtonCycleGlyph,   74, 274,  40, 21, "",        kSmallUp, kSmallDown, ControlSetup::None, kUseTempo, R::TempoMode, N::Always, C::TempoMode},
  {kTempoBox,        E, kRL,                117, 274,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kTempo, R::Box, N::TempoOn, C::None},
  {kLowFreqBox,      E, kRL,                255, 282,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kLowFreq, R::BoxAndSlider, N::Always, C::None},
  {kLowFreqSlider,   S, 0,                  316, 284, 120, 20, nullptr,   kThumb,   0,          ControlSetup::FilterSlider, kLowFreq, R::WithItsBox, N::Always, C::None},
  {kLowQBox,         E, kRL,                438, 282,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kLowQ, R::Box, N::Always, C::None},
  {kDiffTimeBox,     E, kRL,                 74, 311,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kDiffTime, R::Box, N::Always, C::None},
  {kDiffAmntBox,     E, kRL,                117, 311,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kDiffAmnt, R::Box, N::Always, C::None},
  {kHighFreqBox,     E, kRL,                255, 305,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kHighFreq, R::BoxAndSlider, N::Always, C::None},
  {kHighFreqSlider,  S, 0,                  316, 307, 120, 20, nullptr,   kThumb,   0,          ControlSetup::FilterSlider, kHighFreq, R::WithItsBox, N::Always, C::None},
  {kHighQBox,        E, kRL,                438, 305,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None, kHighQ, R::Box, N::Always, C::None},
  {kClipLampL,       ControlKind::ClipLamp,   kStaticBitmap | kStaticNotify,     231,  97,  12,   9, nullptr, 0, 0, ControlSetup::None, kNone, R::None, N::Always, C::ResetClipHold},
  {kClipLampR,       ControlKind::ClipLamp,   kStaticBitmap | kStaticNotify,     261,  97,  12,   9, nullptr, 0, 0, ControlSetup::None, kNone, R::None, N::Always, C::ResetClipHold},
  {kMeterL,          ControlKind::Meter,      kMeterVertical | kMeterBallistics, 231, 106,  12, 120, nullptr, kMeterUnlit, kMeterLit, ControlSetup::LevelMeter, kNone, R::None, N::Always, C::None},
  {kMeterR,          ControlKind::Meter,      kMeterVertical | kMeterBallistics, 261, 106,  12, 120, nullptr, kMeterUnlit, kMeterLit, ControlSetup::LevelMeter, kNone, R::None, N::Always, C::None},
  {kPeakText,        ControlKind::StaticText, kStaticCenter | kStaticNotify,     226,  85,  52,  11, kInitialPeakText, 0, 0, ControlSetup::PeakText, kNone, R::None, N::Always, C::ResetPeaks},
};

// clang-format on

const char* controlClassName(ControlKind kind) {
  // There is no default case, so a compiler that checks enum switches can point out a kind added
  // without a class name.
  switch (kind) {
    case ControlKind::PushButton: return kPushButtonClassName;
    case ControlKind::Slider: return kSliderClassName;
    case ControlKind::ValueBox: return kValueEditClassName;
    case ControlKind::Meter: return kMeterClassName;
    case ControlKind::StaticText: return kStaticTextClassName;
    // The system's own static control. Windows reports clicks on one only when it has the notify
    // style, which the lamp rows need for their ResetClipHold command.
    case ControlKind::ClipLamp: return "STATIC";
  }
  // Reached only by a value that is none of the kinds above, so the result is never null.
  return "STATIC";
}

// The kinds the user operates from the keyboard. Clip lamps and the peak text answer to a command
// too, yet stay out of the tab order.
bool takesTabStop(ControlKind kind) {
  return kind == ControlKind::PushButton || kind == ControlKind::Slider ||
         kind == ControlKind::ValueBox;
}

// Adds the peak text to the kinds above; meters and clip lamps are left out.
bool takesSkin(ControlKind kind) { return takesTabStop(kind) || kind == ControlKind::StaticText; }

// The pointer leads into the constant table: it stays valid while the library is loaded and must
// not be freed. Ids have to be unique, since the first match ends the scan.
const LayoutRow* layoutRow(int controlId) {
  for (const LayoutRow& row : kLayout)
    if (row.id == controlId) return &row;
  // An unknown id is an ordinary answer, so callers test for null before using the row.
  return nullptr;
}

// kNone stands both for an unknown id and for a control without a parameter, and a caller cannot
// tell them apart. kFactorArrowL gives kNone although the box beside it gives kFactorL, which is
// why the factor menu works from the box's id.
int32_t controlParameter(int controlId) {
  const LayoutRow* row = layoutRow(controlId);
  return row ? row->parameter : kNone;
}

// Takes a real parameter index. kNone would match the first row without a parameter, the Bypass
// button.
int parameterControl(int32_t index) {
  // The first match wins: kDelayL is held by both kDelayBoxL and kDelaySliderL, and the box is
  // returned because its row comes earlier. Putting a slider's row above its box would change the
  // answer.
  for (const LayoutRow& row : kLayout)
    if (row.parameter == index) return row.id;
  // No control has id 0, so it can mean that no row holds the parameter.
  return 0;
}

// Goes by the row's kind, not by the id's number: 10000 is a value box and gives true, 10001 is
// its slider and gives false. The null test comes first, so an unknown id gives false.
bool isTypedTextBox(int controlId) {
  const LayoutRow* row = layoutRow(controlId);
  return row && row->kind == ControlKind::ValueBox;
}

// The row must have a parameter: its index goes into kTable unchecked, and kNone would read in
// front of the table.
SliderRange sliderRange(const LayoutRow& row) {
  const ParamInfo& p = kTable[row.parameter];
  // The limits are the parameter's own steps, so a slider position needs no scaling to become a
  // step.
  return {p.minStep, p.maxStep};
}
