// The view's Linux side: the editor opens in the host's X11 window and is idled by a timer of
// the host's run loop (IRunLoop, which the host's frame gives), on the host's window thread.
#include "editor/plugin_editor.h"
#include "vst3_view.h"

using namespace vst3;

namespace {

constexpr uint64_t kIdlePeriod = 30;  // milliseconds: about the pace hosts idle VST 2 editors at

v3_result V3_API queryTimer(void* self, const v3_tuid iid, void** obj) {
  if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_timer_handler_iid)) {
    *obj = self;
    return V3_OK;
  }
  *obj = nullptr;
  return V3_NO_INTERFACE;
}

// The handler lives as long as its timer, which unregisters it before it goes.
uint32_t V3_API fixedRef(void*) { return 1; }

void V3_API onTimer(void* self) { ownerOf<IdleTimer>(self)->view.idle(); }

const v3_timer_handler_cpp kTimerVtable = {{queryTimer, fixedRef, fixedRef}, {onTimer}};

}  // namespace

const char* Vst3View::platformType() { return V3_VIEW_PLATFORM_TYPE_X11; }

IdleTimer::IdleTimer(Vst3View& view) : view(view), handler{&kTimerVtable, this} {}

// Without a frame that gives a run loop the editor shows what it has, but is never idled.
void IdleTimer::start(v3_plugin_frame** frame) {
  if (runLoop || !frame) return;
  v3_run_loop** loop = nullptr;
  if (v3_cpp_obj_query_interface(frame, v3_run_loop_iid, &loop) != V3_OK || !loop) return;
  auto timer = reinterpret_cast<v3_timer_handler**>(&handler);
  if (v3_cpp_obj(loop)->register_timer(loop, timer, kIdlePeriod) == V3_OK)
    runLoop = loop;
  else
    v3_cpp_obj_unref(loop);
}

void IdleTimer::stop() {
  if (!runLoop) return;
  v3_cpp_obj(runLoop)->unregister_timer(runLoop, reinterpret_cast<v3_timer_handler**>(&handler));
  v3_cpp_obj_unref(runLoop);
  runLoop = nullptr;
}
