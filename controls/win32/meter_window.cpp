// "qz:Meter": the window of a MeterControl, its messages turned into the control's calls.
#include "controls/meter.h"

#include "controls/meter_control.h"
#include "controls/win32/control_window.h"

namespace {

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  auto meter = std::make_unique<MeterControl>((create->style & METERS_BALLISTICS) != 0);
  ControlWindowState* state = makeControlState(window, create, std::move(meter));
  if (!state) return -1;
  state->site->keepOwnBuffer();
  state->site->paintThroughPaintDC();
  return 0;
}

LRESULT CALLBACK meterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  ControlWindowState* state = controlState(window);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  MeterControl& meter = static_cast<MeterControl&>(*state->control);
  LRESULT result;
  if (handleCommonMessage(window, state, message, wParam, lParam, &result)) return result;

  switch (message) {
    case METERM_SETRANGE: meter.setRange(int32_t(wParam), int32_t(lParam)); return 0;
    case METERM_SETLEVELS: meter.setLevels(int32_t(wParam), int32_t(lParam)); return 0;
    case METERM_RESETMAX: meter.resetMaxima(); return 0;
    case METERM_GETMAX:
      if (wParam) *reinterpret_cast<int32_t*>(wParam) = meter.maximumA();
      if (lParam) *reinterpret_cast<int32_t*>(lParam) = meter.maximumB();
      return 0;
    case METERM_SETIMAGES:
      meter.setImages(reinterpret_cast<SkinImage>(wParam), reinterpret_cast<SkinImage>(lParam));
      return 0;
    case METERM_SETDECAY: meter.setDecay(int32_t(wParam)); return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerMeterClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kMeterClassName, meterProc);
}

void unregisterMeterClass(HINSTANCE instance) { UnregisterClassA(kMeterClassName, instance); }
