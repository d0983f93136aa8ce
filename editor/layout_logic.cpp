#include "layout_logic.h"

#include "editor_ids.h"
#include "resources/resource_ids.h"

using namespace editor_ids;

namespace {

// The control images, short for the table.
constexpr int kWideUp = IDR_WIDE_BUTTON_UP, kWideDown = IDR_WIDE_BUTTON_DOWN;
constexpr int kSetupUp = IDR_SETUP_BUTTON_UP, kSetupDown = IDR_SETUP_BUTTON_DOWN;
constexpr int kArrowUp = IDR_ARROW_BUTTON_UP, kArrowDown = IDR_ARROW_BUTTON_DOWN;
constexpr int kLinkUp = IDR_LINK_BUTTON_UP, kLinkDown = IDR_LINK_BUTTON_DOWN;
constexpr int kSmallUp = IDR_SMALL_BUTTON_UP, kSmallDown = IDR_SMALL_BUTTON_DOWN;
constexpr int kBox40 = IDR_VALUE_BOX_FACE, kBox44 = IDR_WIDE_VALUE_BOX_FACE;
constexpr int kThumb = IDR_SLIDER_THUMB;
constexpr int kMeterUnlit = IDR_METER_UNLIT, kMeterLit = IDR_METER_LIT;

constexpr ControlKind B = ControlKind::PushButton;
constexpr ControlKind S = ControlKind::Slider;
constexpr ControlKind E = ControlKind::ValueBox;

constexpr uint32_t kRL = kBoxRight | kBoxLinear;

}  // namespace

// clang-format off
const LayoutRow kLayout[kLayoutRows] = {
  // id              kind  style              x    y    w    h   caption    images                   set-up
  {kBypassButton,    B, 0,                   16,  16,  76, 21, "Bypass",  kWideUp,  kWideDown,  ControlSetup::BypassLatch},
  {kUndoButton,      B, 0,                   95,  16,  76, 21, "Undo",    kWideUp,  kWideDown,  ControlSetup::None},
  {kSetupButton,     B, 0,                  174,  16,  61, 21, "Setup A", kSetupUp, kSetupDown, ControlSetup::SetupCaption},
  {kSetupArrow,      B, kButtonMenuArrow,   235,  16,  15, 21, "",        kArrowUp, kArrowDown, ControlSetup::ArrowFocusInsets},
  {kResetButton,     B, 0,                  253,  16,  76, 21, "Reset",   kWideUp,  kWideDown,  ControlSetup::None},
  {kPresetsButton,   B, kButtonMenuArrow,   332,  16,  76, 21, "Presets", kWideUp,  kWideDown,  ControlSetup::None},
  {kHelpButton,      B, 0,                  411,  16,  76, 21, "Help",    kWideUp,  kWideDown,  ControlSetup::None},
  {kDelayBoxL,       E, kBoxRight,           26,  82,  44, 21, nullptr,   kBox44,   0,          ControlSetup::None},
  {kDelaySliderL,    S, 0,                   25, 105, 186, 20, nullptr,   kThumb,   0,          ControlSetup::DelaySlider},
  {kFactorBoxL,      E, kRL,                101,  82,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kFactorArrowL,    B, kButtonMenuArrow,   139,  82,  15, 21, "",        kArrowUp, kArrowDown, ControlSetup::ArrowFocusInsets},
  {kOutputBox,       E, kRL,                225,  59,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kDelayBoxR,       E, kBoxRight,          293,  82,  44, 21, nullptr,   kBox44,   0,          ControlSetup::None},
  {kDelaySliderR,    S, 0,                  292, 105, 186, 20, nullptr,   kThumb,   0,          ControlSetup::DelaySlider},
  {kFactorBoxR,      E, kRL,                367,  82,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kFactorArrowR,    B, kButtonMenuArrow,   405,  82,  15, 21, "",        kArrowUp, kArrowDown, ControlSetup::ArrowFocusInsets},
  {kFeedbkBoxL,      E, kRL,                 26, 142,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kFeedbkSliderL,   S, 0,                   81, 142, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider},
  {kFeedbkBoxR,      E, kRL,                293, 142,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kFeedbkSliderR,   S, 0,                  348, 142, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider},
  {kXfeedBoxL,       E, kRL,                 26, 181,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kXfeedSliderL,    S, 0,                   81, 181, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider},
  {kXfeedBoxR,       E, kRL,                293, 181,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kXfeedSliderR,    S, 0,                  348, 181, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider},
  {kMixBoxL,         E, kRL,                 26, 220,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kMixSliderL,      S, 0,                   81, 220, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider},
  {kLinkButton,      B, 0,                  226, 231,  50, 21, "Link",    kLinkUp,  kLinkDown,  ControlSetup::None},
  {kMixBoxR,         E, kRL,                293, 220,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kMixSliderR,      S, 0,                  348, 220, 130, 20, nullptr,   kThumb,   0,          ControlSetup::PercentSlider},
  {kMuteButton,      B, 0,                   19, 274,  40, 21, "Mute",    kSmallUp, kSmallDown, ControlSetup::None},
  {kTempoModeButton, B, kButtonCycleGlyph,   74, 274,  40, 21, "",        kSmallUp, kSmallDown, ControlSetup::None},
  {kTempoBox,        E, kRL,                117, 274,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kLowFreqBox,      E, kRL,                255, 282,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kLowFreqSlider,   S, 0,                  316, 284, 120, 20, nullptr,   kThumb,   0,          ControlSetup::FilterSlider},
  {kLowQBox,         E, kRL,                438, 282,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kDiffTimeBox,     E, kRL,                 74, 311,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kDiffAmntBox,     E, kRL,                117, 311,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kHighFreqBox,     E, kRL,                255, 305,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kHighFreqSlider,  S, 0,                  316, 307, 120, 20, nullptr,   kThumb,   0,          ControlSetup::FilterSlider},
  {kHighQBox,        E, kRL,                438, 305,  40, 21, nullptr,   kBox40,   0,          ControlSetup::None},
  {kClipLampL,       ControlKind::ClipLamp,   kStaticBitmap | kStaticNotify,     231,  97,  12,   9, nullptr, 0, 0, ControlSetup::None},
  {kClipLampR,       ControlKind::ClipLamp,   kStaticBitmap | kStaticNotify,     261,  97,  12,   9, nullptr, 0, 0, ControlSetup::None},
  {kMeterL,          ControlKind::Meter,      kMeterVertical | kMeterBallistics, 231, 106,  12, 120, nullptr, kMeterUnlit, kMeterLit, ControlSetup::LevelMeter},
  {kMeterR,          ControlKind::Meter,      kMeterVertical | kMeterBallistics, 261, 106,  12, 120, nullptr, kMeterUnlit, kMeterLit, ControlSetup::LevelMeter},
  {kPeakText,        ControlKind::StaticText, kStaticCenter | kStaticNotify,     226,  85,  52,  11, kInitialPeakText, 0, 0, ControlSetup::PeakText},
};

const SliderRange kSliderRangeTable[kSliderRanges] = {
  {kDelaySliderL, 1, 40000}, {kDelaySliderR, 1, 40000},
  {kFeedbkSliderL, 0, 100},  {kFeedbkSliderR, 0, 100},
  {kXfeedSliderL, 0, 100},   {kXfeedSliderR, 0, 100},
  {kMixSliderL, 0, 100},     {kMixSliderR, 0, 100},
  {kLowFreqSlider, 0, 301},  {kHighFreqSlider, 1, 301},
};
// clang-format on

const char* controlClassName(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton: return "qz:PushButton";
    case ControlKind::Slider: return "qz:Slider";
    case ControlKind::ValueBox: return "qz:Edit";
    case ControlKind::Meter: return "qz:Meter";
    case ControlKind::StaticText: return "qz:StaticText";
    case ControlKind::ClipLamp: return "STATIC";
  }
  return "STATIC";
}

bool takesTabStop(ControlKind kind) {
  return kind == ControlKind::PushButton || kind == ControlKind::Slider ||
         kind == ControlKind::ValueBox;
}

bool takesSkin(ControlKind kind) { return takesTabStop(kind) || kind == ControlKind::StaticText; }
