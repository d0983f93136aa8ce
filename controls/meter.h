// "qz:Meter": a vertical level bar from an unlit and a lit skin image, with optional falling
// ballistics, a held-peak line and a running maximum. No mouse, no notifications.
#pragma once

#include <windows.h>

#include "control_names.h"

enum MeterMessage : UINT {
  METERM_SETRANGE = WM_USER + 1601,  // wParam minimum, lParam maximum
  METERM_SETLEVELS = WM_USER +
                     1602,  // wParam level A, lParam level B; invalidates the rows that moved
  METERM_RESETMAX = WM_USER + 1604,
  METERM_GETMAX = WM_USER + 1605,     // wParam int32_t* for max A, lParam int32_t* for max B
  METERM_SETIMAGES = WM_USER + 1606,  // wParam unlit SkinImage, lParam lit SkinImage
  METERM_SETDECAY = WM_USER + 1607,   // wParam level units per update
};

bool registerMeterClass(HINSTANCE instance);
void unregisterMeterClass(HINSTANCE instance);
