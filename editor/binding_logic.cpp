#include "binding_logic.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "editor_effect.h"
#include "editor_ids.h"

using namespace editor_ids;
using params::kNumParams;

namespace {

struct ControlParam {
  int id;
  int32_t index;
};

// clang-format off
const ControlParam kControlParams[] = {
  {kDelayBoxL, params::kDelayL},     {kDelaySliderL, params::kDelayL},
  {kFactorBoxL, params::kFactorL},
  {kFeedbkBoxL, params::kFeedbkL},   {kFeedbkSliderL, params::kFeedbkL},
  {kXfeedBoxL, params::kXfeedL},     {kXfeedSliderL, params::kXfeedL},
  {kMixBoxL, params::kMixL},         {kMixSliderL, params::kMixL},
  {kDelayBoxR, params::kDelayR},     {kDelaySliderR, params::kDelayR},
  {kFactorBoxR, params::kFactorR},
  {kFeedbkBoxR, params::kFeedbkR},   {kFeedbkSliderR, params::kFeedbkR},
  {kXfeedBoxR, params::kXfeedR},     {kXfeedSliderR, params::kXfeedR},
  {kMixBoxR, params::kMixR},         {kMixSliderR, params::kMixR},
  {kDiffTimeBox, params::kDiffTime}, {kDiffAmntBox, params::kDiffAmnt},
  {kLowFreqBox, params::kLowFreq},   {kLowFreqSlider, params::kLowFreq},
  {kLowQBox, params::kLowQ},
  {kHighFreqBox, params::kHighFreq}, {kHighFreqSlider, params::kHighFreq},
  {kHighQBox, params::kHighQ},
  {kOutputBox, params::kOutput},
  {kTempoModeButton, params::kUseTempo},
  {kTempoBox, params::kTempo},
  {kLinkButton, params::kLink},
  {kMuteButton, params::kMuteInpt},
};
// clang-format on

int32_t saturate32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Rounded results of the tempo arithmetic; NaN and values beyond 32 bits never reach a cast.
int32_t saturate32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double factorRatio(int32_t row) {
  const params::TempoFactor& f = params::tempoFactors[params::clampStep(params::kFactorL, row)];
  return static_cast<double>(f.numerator) / static_cast<double>(f.denominator);
}

}  // namespace

// A feedback, cross-feed or mix pair: with Link on the partner keeps the difference of the
// references.
struct OffsetLink {
  int box;
  int slider;
  int partnerBox;
  int32_t LinkRefs::*ownRef;
  int32_t LinkRefs::*partnerRef;
};

namespace {

// clang-format off
const OffsetLink kOffsetLinks[] = {
  {kFeedbkBoxL, kFeedbkSliderL, kFeedbkBoxR, &LinkRefs::linkFeedbkL, &LinkRefs::linkFeedbkR},
  {kFeedbkBoxR, kFeedbkSliderR, kFeedbkBoxL, &LinkRefs::linkFeedbkR, &LinkRefs::linkFeedbkL},
  {kXfeedBoxL,  kXfeedSliderL,  kXfeedBoxR,  &LinkRefs::linkXfeedL,  &LinkRefs::linkXfeedR},
  {kXfeedBoxR,  kXfeedSliderR,  kXfeedBoxL,  &LinkRefs::linkXfeedR,  &LinkRefs::linkXfeedL},
  {kMixBoxL,    kMixSliderL,    kMixBoxR,    &LinkRefs::linkMixL,    &LinkRefs::linkMixR},
  {kMixBoxR,    kMixSliderR,    kMixBoxL,    &LinkRefs::linkMixR,    &LinkRefs::linkMixL},
};
// clang-format on

}  // namespace

int32_t controlParameter(int controlId) {
  for (const ControlParam& p : kControlParams)
    if (p.id == controlId) return p.index;
  return -1;
}

void formatOutputGain(char* text, int32_t step, int32_t floorStep) {
  if (step <= floorStep) {
    std::strcpy(text, "-Inf.");
    return;
  }
  uint32_t magnitude = step < 0 ? 0u - static_cast<uint32_t>(step) : static_cast<uint32_t>(step);
  std::sprintf(text, "%s%u.%u", step < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

int32_t parseFixedPoint(const char* text, int decimals) {
  // Far beyond every parameter's range, and small enough that one more digit cannot overflow.
  const int64_t kCap = int64_t(1) << 40;
  const char* p = text;
  while (*p && std::iswspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value < kCap) value = value * 10 + (*p - '0');
  for (int i = 0; i < decimals; ++i)
    if (value < kCap) value *= 10;
  if (*p == '.' && decimals > 0) {
    ++p;
    int64_t fraction = 0;
    for (int i = 0; i < decimals; ++i) {
      int digit = 0;
      if (*p >= '0' && *p <= '9') digit = *p++ - '0';
      fraction = fraction * 10 + digit;
    }
    value += fraction;
  }
  return saturate32(negative ? -value : value);
}

void formatFactor(char* text, size_t size, int32_t row) {
  const params::TempoFactor& f = params::tempoFactors[params::clampStep(params::kFactorL, row)];
  if (f.denominator == 1)
    std::snprintf(text, size, "%d", f.numerator);
  else
    std::snprintf(text, size, "%d/%d", f.numerator, f.denominator);
}

int32_t findFactorRow(const char* text) {
  char rowText[16];
  for (int32_t row = 0; row < params::kNumTempoFactors; ++row) {
    formatFactor(rowText, sizeof rowText, row);
    if (std::strcmp(text, rowText) == 0) return row;
  }
  return -1;
}

bool formatBoxText(int boxId, int32_t step, char* text, size_t size) {
  switch (boxId) {
    case kDelayBoxL:
    case kDelayBoxR:
    case kTempoBox:
      std::snprintf(text, size, "%.01f", static_cast<double>(static_cast<float>(step) * 0.1f));
      return true;
    case kFactorBoxL:
    case kFactorBoxR:
      formatFactor(text, size, step);
      return true;
    case kFeedbkBoxL:
    case kFeedbkBoxR:
    case kXfeedBoxL:
    case kXfeedBoxR:
    case kMixBoxL:
    case kMixBoxR:
    case kDiffTimeBox:
    case kDiffAmntBox:
      std::snprintf(text, size, "%d", step);
      return true;
    case kLowFreqBox:
      if (step == 0)
        std::snprintf(text, size, "OFF");
      else
        std::snprintf(text, size, "%d", params::lowCutHz(step));
      return true;
    case kHighFreqBox:
      if (step == 301)
        std::snprintf(text, size, "OFF");
      else
        std::snprintf(text, size, "%d", params::highCutHz(step));
      return true;
    case kLowQBox:
    case kHighQBox:
      std::snprintf(text, size, "%.02f", static_cast<double>(static_cast<float>(step) * 0.01f));
      return true;
    case kOutputBox: {
      char gain[24];
      formatOutputGain(gain, step, -361);
      std::snprintf(text, size, "%s", gain);
      return true;
    }
    default:
      return false;
  }
}

const char* tempoModeCaption(int32_t step) {
  switch (step) {
    case 0: return "Off";
    case 1: return "Man";
    default: return "Host";
  }
}

int32_t filterStepForHz(int32_t hertz) {
  if (hertz <= 0) return 0;
  return saturate32(std::floor(100.0 * std::log10(hertz * 0.05) + 0.5));
}

// --- ControlBinding -------------------------------------------------------------------------

int32_t ControlBinding::step(int32_t index) const { return effect->getParameterStep(index); }

void ControlBinding::setClamped(int controlId, int64_t value) {
  int32_t index = controlParameter(controlId);
  if (index < 0) return;
  const params::ParamInfo& p = params::kTable[index];
  int32_t clamped = value < p.minStep ? p.minStep : value > p.maxStep ? p.maxStep
                                                                      : static_cast<int32_t>(value);
  effect->setParameterStepAutomated(index, clamped);
}

void ControlBinding::setControlValue(int controlId, int32_t value) { setClamped(controlId, value); }

int32_t ControlBinding::getControlValue(int controlId) const {
  int32_t index = controlParameter(controlId);
  return index < 0 ? 0 : step(index);
}

void ControlBinding::takeUndoSnapshot() {
  effect->editorState.undoControlId = -2;
  for (int i = 0; i < kNumParams; ++i) effect->editorState.undoSteps[i] = step(i);
}

void ControlBinding::noteControlChange(int controlId) {
  if ((controlId >= 0 && controlId != effect->editorState.undoControlId) || controlId == -2)
    for (int i = 0; i < kNumParams; ++i) effect->editorState.undoSteps[i] = step(i);
  effect->editorState.undoControlId = controlId;
}

void ControlBinding::captureLinkRefs() {
  refs.linkDelayL = step(params::kDelayL);
  refs.linkDelayR = step(params::kDelayR);
  refs.linkFeedbkL = step(params::kFeedbkL);
  refs.linkFeedbkR = step(params::kFeedbkR);
  refs.linkXfeedL = step(params::kXfeedL);
  refs.linkXfeedR = step(params::kXfeedR);
  refs.linkMixL = step(params::kMixL);
  refs.linkMixR = step(params::kMixR);
}

// With Link on the partner delay keeps the ratio of the references. The product is taken in
// 64 bits, and a reference of 0 or less (which only the host-tempo rewrite can leave) is never
// divided by: the partner then keeps its value.
void ControlBinding::applyLinkedDelay(int controlId, int32_t value, Side side) {
  const bool left = side == Side::Left;
  const int ownBox = left ? kDelayBoxL : kDelayBoxR;
  const int partnerBox = left ? kDelayBoxR : kDelayBoxL;
  int32_t& ownRef = left ? refs.linkDelayL : refs.linkDelayR;
  const int32_t partnerRef = left ? refs.linkDelayR : refs.linkDelayL;
  if (step(params::kLink) != 0) {
    setControlValue(ownBox, value);
    if (ownRef > 0) setClamped(partnerBox, static_cast<int64_t>(value) * partnerRef / ownRef);
    view->refreshControls(controlId);
    view->refreshControls(partnerBox);
  } else {
    setControlValue(ownBox, value);
    ownRef = value;
    view->refreshControls(controlId);
  }
}

void ControlBinding::applyLinkedOffset(const OffsetLink& link, int controlId, int32_t value) {
  setControlValue(link.box, value);
  if (step(params::kLink) != 0) {
    int64_t partner = static_cast<int64_t>(refs.*link.partnerRef) + getControlValue(link.box) -
                      static_cast<int64_t>(refs.*link.ownRef);
    setClamped(link.partnerBox, partner);
    view->refreshControls(controlId);
    view->refreshControls(link.partnerBox);
  } else {
    refs.*link.ownRef = value;
    view->refreshControls(controlId);
  }
}

void ControlBinding::applyControlChange(int controlId, int32_t value) {
  switch (controlId) {
    case kDelayBoxL:
    case kDelaySliderL:
      applyLinkedDelay(controlId, value, Side::Left);
      return;
    case kDelayBoxR:
    case kDelaySliderR:
      applyLinkedDelay(controlId, value, Side::Right);
      return;
    case kLowFreqBox:
    case kLowFreqSlider: {
      int64_t highest = static_cast<int64_t>(step(params::kHighFreq)) + 1;
      setClamped(kLowFreqBox, value < highest ? value : highest);
      view->refreshControls(controlId);
      return;
    }
    case kHighFreqBox:
    case kHighFreqSlider: {
      int64_t lowest = static_cast<int64_t>(step(params::kLowFreq)) - 1;
      setClamped(kHighFreqBox, value > lowest ? value : lowest);
      view->refreshControls(controlId);
      return;
    }
    default:
      break;
  }
  for (const OffsetLink& link : kOffsetLinks) {
    if (controlId == link.box || controlId == link.slider) {
      applyLinkedOffset(link, controlId, value);
      return;
    }
  }
}

void ControlBinding::applyTempoToDelays() {
  if (step(params::kUseTempo) == 0) return;
  const double beat = 60.0 / (step(params::kTempo) * 0.1) * 10000.0;
  const int32_t left = saturate32(std::floor(beat * factorRatio(step(params::kFactorL)) + 0.5));
  const int32_t right = saturate32(std::floor(beat * factorRatio(step(params::kFactorR)) + 0.5));
  setControlValue(kDelayBoxL, left);
  setControlValue(kDelayBoxR, right);
  refs.linkDelayL = left;
  refs.linkDelayR = right;
  view->refreshControls(0);
}

void ControlBinding::applyFactorLink(Side side) {
  if (step(params::kUseTempo) != 0 || step(params::kLink) == 0) return;
  const double ratioL = factorRatio(step(params::kFactorL));
  const double ratioR = factorRatio(step(params::kFactorR));
  if (side == Side::Right) {
    int32_t r = saturate32(std::floor(ratioR / ratioL * refs.linkDelayL + 0.5));
    setControlValue(kDelayBoxR, r);
    refs.linkDelayR = r;
  } else {
    int32_t r = saturate32(std::floor(ratioL / ratioR * refs.linkDelayR + 0.5));
    setControlValue(kDelayBoxL, r);
    refs.linkDelayL = r;
  }
  view->refreshControls(0);
}

void ControlBinding::sliderMoved(int sliderId, int32_t value) {
  noteControlChange(sliderId);
  applyControlChange(sliderId, value);
}

void ControlBinding::valueBoxStepped(int boxId, int32_t stepCount) {
  if (stepCount != 0) noteControlChange(boxId);
  const int64_t wanted = static_cast<int64_t>(getControlValue(boxId)) + stepCount;
  switch (boxId) {
    case kDelayBoxL:
    case kDelayBoxR:
    case kFeedbkBoxL:
    case kFeedbkBoxR:
    case kXfeedBoxL:
    case kXfeedBoxR:
    case kMixBoxL:
    case kMixBoxR:
      applyControlChange(boxId, saturate32(wanted));
      break;
    case kFactorBoxL:
    case kFactorBoxR:
      setClamped(boxId, wanted);
      view->refreshControls(boxId);
      applyTempoToDelays();
      applyFactorLink(boxId == kFactorBoxL ? Side::Left : Side::Right);
      break;
    case kDiffTimeBox:
    case kDiffAmntBox:
    case kLowQBox:
    case kHighQBox:
    case kOutputBox:
      setClamped(boxId, wanted);
      view->refreshControls(boxId);
      break;
    case kLowFreqBox: {
      int64_t highest = static_cast<int64_t>(step(params::kHighFreq)) + 1;
      setClamped(boxId, wanted < highest ? wanted : highest);
      view->refreshControls(boxId);
      break;
    }
    case kHighFreqBox: {
      int64_t lowest = static_cast<int64_t>(step(params::kLowFreq)) - 1;
      setClamped(boxId, wanted > lowest ? wanted : lowest);
      view->refreshControls(boxId);
      break;
    }
    case kTempoBox:
      setClamped(boxId, wanted);
      applyTempoToDelays();
      view->refreshControls(boxId);
      break;
    default:
      break;
  }
}

void ControlBinding::selectFactor(int boxId, int32_t row) {
  takeUndoSnapshot();
  setControlValue(boxId, row);
  view->refreshControls(0);
  applyTempoToDelays();
  applyFactorLink(boxId == kFactorBoxL ? Side::Left : Side::Right);
}

bool ControlBinding::textTyped(int boxId, const char* text) {
  switch (boxId) {
    case kDelayBoxL:
    case kDelayBoxR:
      takeUndoSnapshot();
      applyControlChange(boxId, parseFixedPoint(text, 1));
      return true;
    case kFactorBoxL:
    case kFactorBoxR: {
      int32_t row = findFactorRow(text);
      if (row >= 0) selectFactor(boxId, row);
      return true;
    }
    case kFeedbkBoxL:
    case kFeedbkBoxR:
    case kXfeedBoxL:
    case kXfeedBoxR:
    case kMixBoxL:
    case kMixBoxR:
      takeUndoSnapshot();
      applyControlChange(boxId, saturate32(static_cast<int64_t>(view->readUnsignedNumber(boxId))));
      return true;
    case kDiffTimeBox:
    case kDiffAmntBox:
      takeUndoSnapshot();
      setClamped(boxId, view->readUnsignedNumber(boxId));
      view->refreshControls(boxId);
      return true;
    case kLowFreqBox: {
      takeUndoSnapshot();
      int64_t wanted = static_cast<int64_t>(filterStepForHz(parseFixedPoint(text, 0))) + 1;
      int64_t highest = static_cast<int64_t>(step(params::kHighFreq)) + 1;
      setClamped(kLowFreqBox, wanted < highest ? wanted : highest);
      view->refreshControls(kLowFreqSlider);
      return true;
    }
    case kHighFreqBox: {
      takeUndoSnapshot();
      int64_t wanted = filterStepForHz(parseFixedPoint(text, 0));
      int64_t lowest = static_cast<int64_t>(step(params::kLowFreq)) - 1;
      setClamped(kHighFreqBox, wanted > lowest ? wanted : lowest);
      view->refreshControls(kHighFreqSlider);
      return true;
    }
    case kLowQBox:
    case kHighQBox: {
      // A text without a number gives nothing to set: the box keeps its value and no snapshot
      // is taken.
      float q = 0.0f;
      if (std::sscanf(text, "%f", &q) != 1 || q != q) return true;
      takeUndoSnapshot();
      setClamped(boxId, saturate32(std::trunc(static_cast<double>(q) * 100.0)));
      view->refreshControls(boxId);
      return true;
    }
    case kOutputBox:
      takeUndoSnapshot();
      setControlValue(kOutputBox, parseFixedPoint(text, 1));
      view->refreshControls(kOutputBox);
      return true;
    case kTempoBox:
      takeUndoSnapshot();
      setControlValue(kTempoBox, parseFixedPoint(text, 1));
      applyTempoToDelays();
      view->refreshControls(kTempoBox);
      return true;
    default:
      return false;
  }
}
