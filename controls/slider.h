// "qz:Slider": a skinned track with an image thumb holding one integer in an integer range.
// Dragging is relative (the pointer hides while the value follows the movement), the wheel
// speeds up when turned fast, and the keys step, page and jump to the ends. Every change is
// sent to the parent at once. Creation parameter: the skin HBITMAP (borrowed).
#pragma once

#include <windows.h>

#include "control_names.h"

enum SliderMessage : UINT {
  SLIDERM_GETPOS = WM_USER + 1101,
  SLIDERM_SETPOS = WM_USER + 1102,         // wParam value, lParam nonzero = paint now
  SLIDERM_SETRANGE = WM_USER + 1103,       // wParam minimum, lParam maximum
  SLIDERM_SETACCEL = WM_USER + 1107,       // wParam flag: quadratic drag response
  SLIDERM_SETTICKSTEP = WM_USER + 1108,    // wParam value distance, 0 = no ticks
  SLIDERM_SETPAGESTEP = WM_USER + 1109,    // wParam PageUp/PageDown step
  SLIDERM_SETTICKOFFSET = WM_USER + 1110,  // wParam extra distance after the first tick
  SLIDERM_SETBITMAP = WM_USER + 1111,      // wParam BITMAP resource id (bitmap style)
  SLIDERM_SETTHUMBIMAGE = WM_USER + 1112,  // wParam SkinImage
  SLIDERM_SHOWTRACK = WM_USER + 1114,      // wParam flag: groove and ticks
  SLIDERM_SETTHUMBSIZE = WM_USER + 1115,   // wParam thumb length in pixels
};

// Sent (SendMessage) to the parent.
enum SliderNotification : UINT {
  SLIDERN_CHANGED = WM_USER + 1105,    // wParam new value, lParam slider
  SLIDERN_DBLCLK = WM_USER + 1106,     // wParam child id, lParam slider
  SLIDERN_ENDCHANGE = WM_USER + 1113,  // wParam 0, lParam slider
  // A mouse drag's press and its release (moved or not): wParam 0, lParam slider.
  SLIDERN_BEGINDRAG = WM_USER + 1116,
  SLIDERN_ENDDRAG = WM_USER + 1117,
};

bool registerSliderClass(HINSTANCE instance);
void unregisterSliderClass(HINSTANCE instance);
