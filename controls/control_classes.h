// Registration of the seven control window classes, done by the editor when its first window
// opens and undone when its last one closes. Class names are process-wide.
#pragma once

#include <windows.h>

// Registers every class for `instance` (the plug-in module); a class already registered is
// left as it is. Returns true when all seven are registered afterwards.
bool RegisterControlClasses(HINSTANCE instance);
void UnregisterControlClasses(HINSTANCE instance);
