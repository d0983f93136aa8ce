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
  // The unlit image and, beside it, the lit one composited over it: the rows of the bar are
  // copied from here, composited once per set of images rather than at every update.
  HBITMAP images;
  HDC imagesDC;
  MeterChannel a;
  MeterChannel b;  // tracked like a, never drawn
  int32_t minimum;
  int32_t maximum;
  bool vertical;
  bool ballistics;
  int32_t decay;
  SkinImage unlitImage;
  SkinImage litImage;
  bool drawn;        // the buffer holds a whole paint of both images
  MeterRows shown;   // what that paint left, kept up to date by the partial ones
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

void freeBuffers(MeterState* state) {
  if (state->bufferDC) DeleteDC(state->bufferDC);
  if (state->buffer) DeleteObject(state->buffer);
  if (state->imagesDC) DeleteDC(state->imagesDC);
  if (state->images) DeleteObject(state->images);
  state->bufferDC = state->imagesDC = nullptr;
  state->buffer = state->images = nullptr;
}

void onDestroy(HWND window, MeterState* state) {
  freeBuffers(state);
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

// The buffer and the images' bitmap, both of the window's kind, made at the first paint.
bool makeBuffers(MeterState* state, HDC windowDC, int width, int height) {
  state->bufferDC = CreateCompatibleDC(windowDC);
  state->buffer = CreateCompatibleBitmap(windowDC, width, height);
  state->imagesDC = CreateCompatibleDC(windowDC);
  state->images = CreateCompatibleBitmap(windowDC, 2 * width, height);
  if (!state->bufferDC || !state->buffer || !state->imagesDC || !state->images) {
    freeBuffers(state);
    return false;
  }
  SelectObject(state->bufferDC, state->buffer);
  SelectObject(state->imagesDC, state->images);
  return true;
}

void composeImages(MeterState* state, int width, int height) {
  CompositeImage(state->imagesDC, 0, 0, width, height, state->unlitImage, kOpaqueAsStored,
                 kNoTint, kTintEverywhere);
  CompositeImage(state->imagesDC, width, 0, width, height, state->unlitImage, kOpaqueAsStored,
                 kNoTint, kTintEverywhere);
  CompositeImage(state->imagesDC, width, 0, width, height, state->litImage, kOpaqueAsStored,
                 kNoTint, kTintEverywhere);
}

// Lit-area rows firstRow up to endRow (excluded) of the unlit or the lit image, drawn at the
// same rows.
void drawRows(MeterState* state, int width, int firstRow, int endRow, bool lit) {
  if (firstRow >= endRow) return;
  BitBlt(state->bufferDC, 0, firstRow + kFrame, width, endRow - firstRow, state->imagesDC,
         lit ? width : 0, firstRow + kFrame, SRCCOPY);
}

void drawLitRows(MeterState* state, int width, int firstRow, int endRow) {
  drawRows(state, width, firstRow, endRow, true);
}

int litAreaOf(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return client.bottom - 2 * kFrame;
}

MeterRows wantedRows(HWND window, const MeterState* state) {
  return meterRows(state->a, state->minimum, state->maximum, litAreaOf(window), state->ballistics);
}

// The lit-area rows of `band` drawn afresh in the buffer: the unlit image, then the lit rows
// and the peak line where they reach into it, as a whole paint draws them.
void drawBand(MeterState* state, int width, int litArea, MeterRowBand band, MeterRows rows) {
  drawRows(state, width, band.first, band.end, false);
  drawLitRows(state, width, rows.litTop > band.first ? rows.litTop : band.first,
              litArea < band.end ? litArea : band.end);
  if (state->ballistics && rows.peakTop < litArea) {
    const int end = rows.peakTop + 2;
    drawLitRows(state, width, rows.peakTop > band.first ? rows.peakTop : band.first,
                end < band.end ? end : band.end);
  }
}

void paint(HWND window, MeterState* state, HDC windowDC) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  if (!state->bufferDC && !makeBuffers(state, windowDC, width, height)) return;
  // A drawn buffer is kept current by the partial paints: a window paint only copies it.
  if (!state->drawn && state->unlitImage && state->litImage) {
    const int litArea = height - 2 * kFrame;
    composeImages(state, width, height);
    BitBlt(state->bufferDC, 0, 0, width, height, state->imagesDC, 0, 0, SRCCOPY);
    const MeterRows rows = wantedRows(window, state);
    drawLitRows(state, width, rows.litTop, litArea);
    if (state->ballistics && rows.peakTop < litArea)
      drawLitRows(state, width, rows.peakTop, rows.peakTop + 2);
    state->shown = rows;
    state->drawn = true;
  }
  BitBlt(windowDC, 0, 0, width, height, state->bufferDC, 0, 0, SRCCOPY);
}

// After a level update only the rows where the bar or the peak line moved are drawn, into the
// buffer, and invalidated for the next paint to copy; a bar that stands where it stood costs
// nothing.
void showChangedRows(HWND window, MeterState* state) {
  if (!state->drawn) {
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  const int litArea = litAreaOf(window);
  const MeterRows rows = wantedRows(window, state);
  const MeterRowBand band = meterChangedRows(state->shown, rows, litArea);
  if (band.first >= band.end) return;
  RECT client;
  GetClientRect(window, &client);
  drawBand(state, client.right, litArea, band, rows);
  state->shown = rows;
  const RECT changed = {0, band.first + kFrame, client.right, band.end + kFrame};
  InvalidateRect(window, &changed, FALSE);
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
      state->drawn = false;
      return 0;
    case METERM_SETLEVELS:
      setLevels(state, int32_t(wParam), int32_t(lParam));
      showChangedRows(window, state);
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
      state->drawn = false;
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
