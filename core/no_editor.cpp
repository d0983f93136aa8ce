// The native build has no windows: its effect carries no editor.
#include "delay_effect.h"

AEffEditor* createDelayEditor(DelayEffect*) { return nullptr; }
