// "qz:StaticImage" (reports clicks) and "qz:StaticNoHitImage" (ignores the mouse): a BITMAP
// resource copied into the control.
#pragma once

#include <windows.h>

#include "control_names.h"

enum StaticImageMessage : UINT {
  STATICIMGM_SETBITMAP = WM_USER + 1850,  // wParam BITMAP resource id, negative for none
  STATICIMGN_CLICKED = WM_USER + 1851,    // to the parent: wParam child id, lParam mouse lParam
};

bool registerStaticImageClass(HINSTANCE instance);
void unregisterStaticImageClass(HINSTANCE instance);
bool registerStaticNoHitImageClass(HINSTANCE instance);
void unregisterStaticNoHitImageClass(HINSTANCE instance);
