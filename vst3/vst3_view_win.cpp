// The view's Windows side: the editor opens in the host's HWND and is idled by a thread timer
// of the window thread, as a VST 2 host's effEditIdle would.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "editor/plugin_editor.h"
#include "vst3_view.h"

namespace {

constexpr UINT kIdlePeriod = 30;  // milliseconds: about the pace hosts idle VST 2 editors at

// The timers running on the window thread, found again by the id the system gives each.
std::vector<ViewIdle*> runningTimers;

void CALLBACK onIdleTimer(HWND, UINT, UINT_PTR id, DWORD) {
  for (ViewIdle* timer : runningTimers) {
    if (timer->id != id) continue;
    timer->view.idle();
    return;
  }
}

}  // namespace

const char* Vst3View::platformType() { return V3_VIEW_PLATFORM_TYPE_HWND; }

ViewIdle::ViewIdle(Vst3View& view) : view(view), timer{nullptr, this}, events{nullptr, this} {}

// The editor's window messages come through the thread's message loop: no descriptor to watch.
void ViewIdle::start(v3_plugin_frame**, int) {
  if (id) return;
  id = SetTimer(nullptr, 0, kIdlePeriod, onIdleTimer);
  if (id) runningTimers.push_back(this);
}

void ViewIdle::stop() {
  if (!id) return;
  KillTimer(nullptr, id);
  runningTimers.erase(std::remove(runningTimers.begin(), runningTimers.end(), this),
                      runningTimers.end());
  id = 0;
}
