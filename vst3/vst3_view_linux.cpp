// The view's Linux side: the editor would open in the host's X11 window, idled from the host's
// run loop. This build has no Linux editor yet, so the plug-in makes no view and nothing runs.
#include "vst3_view.h"

const char* Vst3View::platformType() { return V3_VIEW_PLATFORM_TYPE_X11; }

void IdleTimer::start() {}
void IdleTimer::stop() {}
