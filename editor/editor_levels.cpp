// The editor's level display: the meters and their peak text, and the clip lamps, fed by the
// engine's readings on every timer tick. Window thread.
#include <cstring>

#include "controls/meter.h"
#include "delay_editor.h"
#include "editor_ids.h"
#include "level_source.h"
#include "level_logic.h"
#include "resources/resource_ids.h"

using namespace editor_ids;

namespace {

// The lamp's images for off, dim and lit (ClipLampTick::image).
const int kClipLampBitmaps[3] = {IDB_CLIP_LAMP_OFF, IDB_CLIP_LAMP_DIM, IDB_CLIP_LAMP_LIT};

}  // namespace

void DelayEditor::loadClipLamps(HINSTANCE module) {
  for (int i = 0; i < 3; ++i)
    clipLampImages[i] = LoadBitmapA(module, MAKEINTRESOURCEA(kClipLampBitmaps[i]));
  for (int lamp : {kClipLampL, kClipLampR})
    SendMessageA(control(lamp), STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(clipLampImages[0]));
  clipShown[0] = clipShown[1] = 0;
}

void DelayEditor::updateMeters() {
  int32_t levelL = kSilenceLevel, levelR = kSilenceLevel;
  delayEffect->levels().takeLevels(levelL, levelR);
  SendMessageA(control(kMeterL), METERM_SETLEVELS, static_cast<WPARAM>(levelL), 0);
  SendMessageA(control(kMeterR), METERM_SETLEVELS, static_cast<WPARAM>(levelR), 0);
  int32_t maxL = kSilenceLevel, maxR = kSilenceLevel;
  SendMessageA(control(kMeterL), METERM_GETMAX, reinterpret_cast<WPARAM>(&maxL), 0);
  SendMessageA(control(kMeterR), METERM_GETMAX, reinterpret_cast<WPARAM>(&maxR), 0);
  char text[64];
  formatPeakText(maxL, maxR, text, sizeof text);
  // The static text repaints whatever it is given: it is given only a text it does not show.
  if (std::strcmp(text, shownPeakText) == 0) return;
  std::strcpy(shownPeakText, text);
  SetWindowTextA(control(kPeakText), text);
}

void DelayEditor::formatPeakText(int32_t left, int32_t right, char* text, size_t size) {
  char a[16], b[16];
  formatPeakValue(left, a, sizeof a);
  formatPeakValue(right, b, sizeof b);
  SIZE widthA = {0, 0}, widthB = {0, 0};
  if (HDC dc = labelMeasureDC()) {
    GetTextExtentPoint32A(dc, a, static_cast<int>(strlen(a)), &widthA);
    GetTextExtentPoint32A(dc, b, static_cast<int>(strlen(b)), &widthB);
  }
  composePeakText(a, peakTextBlanks(widthA.cx, widthB.cx), b, text, size);
}

// A memory DC of the window's kind with the label font selected, kept while the window is
// open: the meter tick measures two texts every 75 ms, and taking the window's DC and
// selecting the font afresh each time costs far more than the measuring.
HDC DelayEditor::labelMeasureDC() {
  if (!labelDC) {
    HDC windowDC = GetDC(editorWindow);
    if (!windowDC) return nullptr;
    labelDC = CreateCompatibleDC(windowDC);
    ReleaseDC(editorWindow, windowDC);
    if (labelDC) labelDCFont = SelectObject(labelDC, labelFont);
  }
  return labelDC;
}

void DelayEditor::updateClipLamps() {
  LevelSource& levels = delayEffect->levels();
  const LevelSide sides[] = {LevelSide::Left, LevelSide::Right};
  const int lamps[] = {kClipLampL, kClipLampR};
  for (int i = 0; i < 2; ++i) {
    const int32_t hold = levels.clipHold(sides[i]);
    ClipLampTick tick = clipLampTick(hold, clipShown[i]);
    if (tick.changeImage) {
      SendMessageA(control(lamps[i]), STM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(clipLampImages[tick.image]));
      clipShown[i] = tick.shown;
    }
    if (tick.hold != hold) levels.setClipHold(sides[i], tick.hold);
  }
}

void DelayEditor::onResetPeaks(int) {
  SendMessageA(control(kMeterL), METERM_RESETMAX, 0, 0);
  SendMessageA(control(kMeterR), METERM_RESETMAX, 0, 0);
}

void DelayEditor::onResetClipHolds(int) {
  delayEffect->levels().setClipHold(LevelSide::Left, 0);
  delayEffect->levels().setClipHold(LevelSide::Right, 0);
}
