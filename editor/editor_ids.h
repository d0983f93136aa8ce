// Control ids of the editor window. A right-channel control is its left one + 20; a value box's
// slider or menu arrow is the box's id + 1, which the redraw and the factor menu rely on.
#pragma once

#include <cstdint>

namespace editor_ids {

enum ControlId : int {
  kDelayBoxL = 10000,
  kDelaySliderL = 10001,
  kFactorBoxL = 10002,
  kFactorArrowL = 10003,
  kFeedbkBoxL = 10004,
  kFeedbkSliderL = 10005,
  kXfeedBoxL = 10006,
  kXfeedSliderL = 10007,
  kMixBoxL = 10008,
  kMixSliderL = 10009,

  kDelayBoxR = 10020,
  kDelaySliderR = 10021,
  kFactorBoxR = 10022,
  kFactorArrowR = 10023,
  kFeedbkBoxR = 10024,
  kFeedbkSliderR = 10025,
  kXfeedBoxR = 10026,
  kXfeedSliderR = 10027,
  kMixBoxR = 10028,
  kMixSliderR = 10029,

  kDiffTimeBox = 10040,
  kDiffAmntBox = 10041,
  kLowFreqBox = 10042,
  kLowFreqSlider = 10043,
  kLowQBox = 10044,
  kHighFreqBox = 10045,
  kHighFreqSlider = 10046,
  kHighQBox = 10047,

  kOutputBox = 10060,
  kMeterL = 10061,
  kMeterR = 10062,
  kPeakText = 10063,

  kTempoModeButton = 10070,
  kTempoBox = 10071,
  kLinkButton = 10072,
  kMuteButton = 10073,

  kBypassButton = 10100,
  kUndoButton = 10101,
  kSetupButton = 10102,
  kSetupArrow = 10103,
  kResetButton = 10104,
  kPresetsButton = 10105,
  kHelpButton = 10106,

  kClipLampL = 1020,
  kClipLampR = 1021,
};

}  // namespace editor_ids
