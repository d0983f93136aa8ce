// "qz:Edit": a skinned box showing a value as text. Dragging over it (up or right increases),
// the wheel and the keys post signed step counts to the parent; a double click or Space opens
// an in-place text editor whose Enter posts the typed text. The parent owns the value and
// writes the text back. Creation parameter: the skin HBITMAP (borrowed).
#pragma once

#include <windows.h>

#include "control_names.h"

// Flags of VALBOXM_SETFLAGS.
constexpr WPARAM VALBOXF_REVERSED = 0x0002;  // drag and wheel directions reversed

enum ValueEditMessage : UINT {
  VALBOXM_SETACCEL = WM_USER + 1202,  // wParam flag
  VALBOXM_SETFLAGS = WM_USER + 1203,  // wParam VALBOXF_ flags
  VALBOXM_SETIMAGE = WM_USER + 1206,  // wParam SkinImage face
};

// Posted (PostMessage) to the parent. Typed text arrives as WM_COMMAND with
// MAKEWPARAM(id, EN_CHANGE) and the box as lParam, the box's text already replaced; a step-0
// VALBOXN_STEP follows it.
enum ValueEditNotification : UINT {
  // wParam: id in the low word, a signed 16-bit step count in the high word; lParam the box.
  // Step 0 asks the parent to show the current value again (focus loss, after typed text).
  VALBOXN_STEP = WM_USER + 1201,
  // Home and End: jump to an end of the range. wParam: id in the low word, +1 (Home, the
  // maximum) or -1 (End, the minimum) in the high word; lParam the box. The parent treats it as
  // a step of that sign times kValueBoxJumpStep, clamped to the range.
  VALBOXN_JUMP = WM_USER + 1204,
  // A mouse drag's press, and its end (the release, or the focus lost while dragging).
  // wParam: id in the low word; lParam the box.
  VALBOXN_BEGINDRAG = WM_USER + 1205,
  VALBOXN_ENDDRAG = WM_USER + 1207,
};

constexpr int kValueEditorId = 4321;  // child id of the in-place text editor

// Destroys the open in-place text editor, if any, discarding what was typed.
void CloseValueEditor();
// Whether an in-place text editor is open anywhere in the process (the wheel is ignored then).
bool IsValueEditorOpen();

bool registerValueEditClass(HINSTANCE instance);
void unregisterValueEditClass(HINSTANCE instance);
