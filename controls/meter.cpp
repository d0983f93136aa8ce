// "qz:Meter": an unlit image drawn whole, the lit image below the level, a held-peak line.
#include "controls/meter.h"

#include <cstdlib>

#include "controls/control_classes.h"
#include "controls/control_window.h"
#include "controls/meter_math.h"
#include "controls/skin.h"

namespace {

constexpr int kFrame = 2;  // both images have a 2-pixel frame around the lit area

struct MeterState {
  HBITMAP buffer;
  HDC bufferDC;
  MeterChannel a;
  MeterChannel b;  // tracked like a, never drawn
  int32_t minimum;
  int32_t maximum;
  bool vertical;
  bool ballistics;
  int32_t decay;
  SkinImage unlitImage;
  SkinImage litImage;
};

MeterState* stateOf(HWND window) {
  return static_cast<MeterState*>(controlState(window));
}

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  MeterState* state = static_cast<MeterState*>(std::calloc(1, sizeof(MeterState)));
  if (!state) return -1;
  state->a = MeterChannel();
  state->b = MeterChannel();
  state->minimum = 0;
  state->maximum = 100;
  state->vertical = (create->style & METERS_VERTICAL) != 0;
  state->ballistics = (create->style & METERS_BALLISTICS) != 0;
  state->decay = 20;
  setControlState(window, state);
  return 0;
}

void onDestroy(HWND window, MeterState* state) {
  if (state->bufferDC) DeleteDC(state->bufferDC);
  if (state->buffer) DeleteObject(state->buffer);
  std::free(state);
  setControlState(window, nullptr);
}

void setLevels(MeterState* state, int32_t a, int32_t b) {
  if (!state->ballistics) {
    state->a.level = a;
    state->b.level = b;
    return;
  }
  meterBallisticsStep(state->a, a, state->decay);
  meterBallisticsStep(state->b, b, state->decay);
}

// Lit-area rows firstRow up to endRow (excluded) of the lit image, drawn at the same rows.
void drawLitRows(MeterState* state, int width, int firstRow, int endRow) {
  if (firstRow >= endRow) return;
  CompositeImageRect(state->bufferDC, 0, firstRow + kFrame, width, endRow - firstRow, 0,
                     firstRow + kFrame, state->litImage, kOpaqueAsStored, width);
}

void paint(HWND window, MeterState* state, HDC windowDC) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  if (!state->bufferDC) {
    state->bufferDC = CreateCompatibleDC(windowDC);
    state->buffer = CreateCompatibleBitmap(windowDC, width, height);
    if (!state->bufferDC || !state->buffer) {
      if (state->bufferDC) DeleteDC(state->bufferDC);
      if (state->buffer) DeleteObject(state->buffer);
      state->bufferDC = nullptr;
      state->buffer = nullptr;
      return;
    }
    SelectObject(state->bufferDC, state->buffer);
  }
  if (state->unlitImage && state->litImage) {
    const int litArea = height - 2 * kFrame;
    CompositeImage(state->bufferDC, 0, 0, width, height, state->unlitImage, kOpaqueAsStored,
                   kNoTint, kTintEverywhere);
    const int top = meterLitTop(state->a.level, state->minimum, state->maximum, litArea);
    drawLitRows(state, width, top, litArea);
    if (state->ballistics) {
      const int peak = meterLitTop(state->a.hold, state->minimum, state->maximum, litArea);
      if (peak < litArea) drawLitRows(state, width, peak, peak + 2);
    }
  }
  BitBlt(windowDC, 0, 0, width, height, state->bufferDC, 0, 0, SRCCOPY);
}

void paintNow(HWND window, MeterState* state) {
  HDC dc = GetDC(window);
  if (!dc) return;
  paint(window, state, dc);
  ReleaseDC(window, dc);
}

LRESULT CALLBACK meterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MeterState* state = stateOf(window);
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  if (!state) return DefWindowProcA(window, message, wParam, lParam);

  switch (message) {
    case WM_NCDESTROY:
      onDestroy(window, state);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope scope(window);
      paint(window, state, scope.dc);
      return 0;
    }
    case METERM_SETRANGE:
      state->minimum = int32_t(wParam);
      state->maximum = int32_t(lParam);
      return 0;
    case METERM_SETLEVELS:
      setLevels(state, int32_t(wParam), int32_t(lParam));
      paintNow(window, state);
      return 0;
    case METERM_RESETMAX:
      state->a.maximum = kMeterSilence;
      state->b.maximum = kMeterSilence;
      return 0;
    case METERM_GETMAX:
      if (wParam) *reinterpret_cast<int32_t*>(wParam) = state->a.maximum;
      if (lParam) *reinterpret_cast<int32_t*>(lParam) = state->b.maximum;
      return 0;
    case METERM_SETIMAGES:
      state->unlitImage = reinterpret_cast<SkinImage>(wParam);
      state->litImage = reinterpret_cast<SkinImage>(lParam);
      return 0;
    case METERM_SETDECAY:
      state->decay = int32_t(wParam);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerMeterClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kMeterClassName, meterProc);
}

void unregisterMeterClass(HINSTANCE instance) { UnregisterClassA(kMeterClassName, instance); }
