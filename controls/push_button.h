// "qz:PushButton": a skin-image button with a caption. Pressed while the mouse or Space holds it,
// latched when its owner says so (a warm tint), framed when focused. It reports presses and
// clicks to its parent and never changes its latch itself. Creation parameter: the skin HBITMAP.
#pragma once

#include <windows.h>

#include "control_names.h"

enum PushButtonMessage : UINT {
  PUSHBTNM_SETLATCH = WM_USER + 1001,  // wParam latched, lParam nonzero = paint now
  PUSHBTNM_GETLATCH = WM_USER + 1002,
  PUSHBTNM_REDRAW = WM_USER + 1003,          // lParam nonzero = paint now
  PUSHBTNM_ENABLEDBLCLK = WM_USER + 1004,    // wParam flag
  PUSHBTNM_RELEASE = WM_USER + 1008,         // end a press held across a popup menu
  PUSHBTNM_SETIMAGES = WM_USER + 1009,       // wParam released SkinImage, lParam pressed one
  PUSHBTNM_SETFOCUSINSETS = WM_USER + 1010,  // wParam RECT*, lParam tight tint ring flag
  PUSHBTNM_SETTINT = WM_USER + 1012,         // wParam tint word
};

// Notification codes of WM_COMMAND, sent (SendMessage) to the parent with the button as lParam.
enum PushButtonNotification : WORD {
  PUSHBTNN_CLICKED = 0,
  PUSHBTNN_PRESSED = 1,
  PUSHBTNN_DBLCLK = 2,
  PUSHBTNN_ENTER = 3,
  PUSHBTNN_LEAVE = 4,
};
// Sent to the parent on a right button press: wParam id, lParam the mouse message's lParam;
// the button returns the parent's result.
constexpr UINT PUSHBTNN_RBUTTONDOWN = WM_USER + 1007;

bool registerPushButtonClass(HINSTANCE instance);
void unregisterPushButtonClass(HINSTANCE instance);
