// "qz:StaticText": centred text drawn over the skin; a click reaches the parent as WM_COMMAND
// with notification code 0. Creation parameter: the skin HBITMAP.
#pragma once

#include <windows.h>

#include "control_names.h"

bool registerStaticTextClass(HINSTANCE instance);
void unregisterStaticTextClass(HINSTANCE instance);
