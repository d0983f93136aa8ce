// The view's Linux side: the editor opens in the host's X11 window and is idled by the host's
// run loop (IRunLoop, which the host's frame gives), on the host's window thread: a timer for
// the editor's ticks and the host's changes, and a watch of the editor's X connection, whose
// events are then handled at once.
#include "editor/plugin_editor.h"
#include "vst3_view.h"

using namespace vst3;

namespace {

constexpr uint64_t kIdlePeriod = 30;  // milliseconds: about the pace hosts idle VST 2 editors at

// The handlers live as long as their registration, which the view ends before it goes.
uint32_t V3_API fixedRef(void*) { return 1; }

v3_result V3_API queryTimer(void* self, const v3_tuid iid, void** obj) {
  if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_timer_handler_iid)) {
    *obj = self;
    return V3_OK;
  }
  *obj = nullptr;
  return V3_NO_INTERFACE;
}

v3_result V3_API queryEvents(void* self, const v3_tuid iid, void** obj) {
  if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_event_handler_iid)) {
    *obj = self;
    return V3_OK;
  }
  *obj = nullptr;
  return V3_NO_INTERFACE;
}

void V3_API onTimer(void* self) { ownerOf<ViewIdle>(self)->view.idle(); }

// The idle reads every event that has come, so the descriptor is no longer readable after it.
void V3_API onFdIsSet(void* self, int fd) {
  ViewIdle& idle = *ownerOf<ViewIdle>(self);
  if (fd == idle.watchedFd) idle.view.idle();
}

const v3_timer_handler_cpp kTimerVtable = {{queryTimer, fixedRef, fixedRef}, {onTimer}};
const v3_event_handler_cpp kEventsVtable = {{queryEvents, fixedRef, fixedRef}, {onFdIsSet}};

}  // namespace

const char* Vst3View::platformType() { return V3_VIEW_PLATFORM_TYPE_X11; }

ViewIdle::ViewIdle(Vst3View& view)
    : view(view), timer{&kTimerVtable, this}, events{&kEventsVtable, this} {}

// Without a frame that gives a run loop the editor shows what it has, but is never idled. A host
// whose run loop takes no event handler still idles the editor by the timer.
void ViewIdle::start(v3_plugin_frame** frame, int eventFd) {
  if (runLoop || !frame) return;
  v3_run_loop** loop = nullptr;
  if (v3_cpp_obj_query_interface(frame, v3_run_loop_iid, &loop) != V3_OK || !loop) return;
  if (v3_cpp_obj(loop)->register_timer(loop, reinterpret_cast<v3_timer_handler**>(&timer),
                                       kIdlePeriod) != V3_OK) {
    v3_cpp_obj_unref(loop);
    return;
  }
  runLoop = loop;
  if (eventFd >= 0 && v3_cpp_obj(loop)->register_event_handler(
                          loop, reinterpret_cast<v3_event_handler**>(&events), eventFd) == V3_OK)
    watchedFd = eventFd;
}

void ViewIdle::stop() {
  if (!runLoop) return;
  if (watchedFd >= 0)
    v3_cpp_obj(runLoop)->unregister_event_handler(runLoop,
                                                  reinterpret_cast<v3_event_handler**>(&events));
  watchedFd = -1;
  v3_cpp_obj(runLoop)->unregister_timer(runLoop, reinterpret_cast<v3_timer_handler**>(&timer));
  v3_cpp_obj_unref(runLoop);
  runLoop = nullptr;
}
