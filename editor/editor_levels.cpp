// The editor's level display: the meters and their peak text, and the clip lamps, fed from the
// level source on every timer tick. Window thread.
#include <cstring>

#include "controls/meter_control.h"
#include "controls/static_controls.h"
#include "controls/text_painter.h"
#include "editor/editor_core.h"
#include "editor/editor_ids.h"
#include "editor/level_logic.h"
#include "editor/level_source.h"
#include "resources/resource_ids.h"

using namespace editor_ids;

namespace {

// The lamp's images for off, dim and lit (ClipLampTick::image).
const int kClipLampBitmaps[3] = {IDB_CLIP_LAMP_OFF, IDB_CLIP_LAMP_DIM, IDB_CLIP_LAMP_LIT};

}  // namespace

void EditorCore::tick() {
  if (!opened) return;
  updateClipLamps();
  // Once in the effect's life: its state says whether an earlier opening (or an earlier UI whose
  // state the plug-in kept) took the setups already.
  if (!delayEffect.editorState.setupsTaken) {
    delayEffect.editorState.setupsTaken = true;
    binding.takeUndoSnapshot();
    for (int i = 0; i < params::kNumParams; ++i)
      delayEffect.editorState.otherSetupSteps[i] = delayEffect.getParameterStep(i);
    Control* bypass = control(kBypassButton);
    if (bypass && bypass->hasFocus())
      if (Control* feedback = control(kFeedbkSliderL)) feedback->takeFocus();
  }
  updateMeters();
  if (delayEffect.levels().takeHostTempoChange()) {
    binding.setReference(params::kDelayL, delayEffect.getParameterStep(params::kDelayL));
    binding.setReference(params::kDelayR, delayEffect.getParameterStep(params::kDelayR));
    refreshDelays();
  }
}

void EditorCore::loadClipLamps() {
  for (int lamp : {kClipLampL, kClipLampR})
    if (StaticImageControl* image = clipLamp(lamp)) image->setBitmap(kClipLampBitmaps[0]);
  for (LevelSide side : {LevelSide::Left, LevelSide::Right}) {
    clipShown[int(side)] = 0;
    delayEffect.levels().setClipShown(side, 0);
  }
}

void EditorCore::updateMeters() {
  int32_t levelL = kSilenceLevel, levelR = kSilenceLevel;
  delayEffect.levels().takeLevels(levelL, levelR);
  MeterControl* left = meter(kMeterL);
  MeterControl* right = meter(kMeterR);
  if (left) left->setLevels(levelL, 0);
  if (right) right->setLevels(levelR, 0);
  const int32_t maxL = left ? left->maximumA() : kSilenceLevel;
  const int32_t maxR = right ? right->maximumA() : kSilenceLevel;
  char text[64];
  formatPeakText(maxL, maxR, text, sizeof text);
  // The static text repaints whatever it is given: it is given only a text it does not show.
  if (std::strcmp(text, shownPeakText) == 0) return;
  std::strcpy(shownPeakText, text);
  if (StaticTextControl* peak = staticText(kPeakText)) peak->setText(text);
}

void EditorCore::formatPeakText(int32_t left, int32_t right, char* text, size_t size) {
  char a[16], b[16];
  formatPeakValue(left, a, sizeof a);
  formatPeakValue(right, b, sizeof b);
  TextPainter& painter = platform.textPainter();
  const int widthA = painter.textWidth(FontRole::PeakText, a, int(std::strlen(a)));
  const int widthB = painter.textWidth(FontRole::PeakText, b, int(std::strlen(b)));
  composePeakText(a, peakTextBlanks(widthA, widthB), b, text, size);
}

void EditorCore::updateClipLamps() {
  LevelSource& levels = delayEffect.levels();
  const LevelSide sides[] = {LevelSide::Left, LevelSide::Right};
  const int lamps[] = {kClipLampL, kClipLampR};
  for (int i = 0; i < 2; ++i) {
    const int32_t hold = levels.clipHold(sides[i]);
    const ClipLampTick tick = clipLampTick(hold, clipShown[i]);
    if (tick.changeImage) {
      if (StaticImageControl* image = clipLamp(lamps[i]))
        image->setBitmap(kClipLampBitmaps[tick.image]);
      clipShown[i] = tick.shown;
      levels.setClipShown(sides[i], tick.shown);
    }
    if (tick.hold != hold) levels.setClipHold(sides[i], tick.hold);
  }
}

void EditorCore::onResetPeaks(int) {
  for (int id : {kMeterL, kMeterR})
    if (MeterControl* m = meter(id)) m->resetMaxima();
}

void EditorCore::onResetClipHolds(int) {
  delayEffect.levels().setClipHold(LevelSide::Left, 0);
  delayEffect.levels().setClipHold(LevelSide::Right, 0);
}
