#include "vst3_view.h"

#include <cstring>

#include "delay_vst3.h"
#include "editor/plugin_editor.h"

using namespace vst3;

namespace {

Vst3View& viewOf(void* self) { return *ownerOf<Vst3View>(self); }

v3_result V3_API queryView(void* self, const v3_tuid iid, void** obj) {
  if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_view_iid)) {
    viewOf(self).addRef();
    *obj = self;
    return V3_OK;
  }
  *obj = nullptr;
  return V3_NO_INTERFACE;
}

uint32_t V3_API refView(void* self) { return viewOf(self).addRef(); }
uint32_t V3_API unrefView(void* self) { return viewOf(self).release(); }

v3_result V3_API isPlatformTypeSupported(void*, const char* type) {
  return type && std::strcmp(type, Vst3View::platformType()) == 0 ? V3_TRUE : V3_FALSE;
}

v3_result V3_API attached(void* self, void* parent, const char* type) {
  return viewOf(self).attach(parent, type);
}
v3_result V3_API removed(void* self) { return viewOf(self).remove(); }

// The editor takes its keys and wheel from its own windows.
v3_result V3_API onWheel(void*, float) { return V3_FALSE; }
v3_result V3_API onKey(void*, int16_t, int16_t, int16_t) { return V3_FALSE; }

v3_result V3_API getSize(void* self, v3_view_rect* rect) {
  if (!rect) return V3_INVALID_ARG;
  const PluginEditor& editor = viewOf(self).editor;
  *rect = {0, 0, editor.width(), editor.height()};
  return V3_OK;
}

// The editor has one size.
v3_result V3_API onSize(void*, v3_view_rect* rect) { return rect ? V3_OK : V3_INVALID_ARG; }
v3_result V3_API onFocus(void*, v3_bool) { return V3_OK; }

v3_result V3_API setFrame(void* self, v3_plugin_frame** frame) {
  viewOf(self).setFrame(frame);
  return V3_OK;
}

v3_result V3_API canResize(void*) { return V3_FALSE; }

v3_result V3_API checkSizeConstraint(void* self, v3_view_rect* rect) {
  if (!rect) return V3_INVALID_ARG;
  const PluginEditor& editor = viewOf(self).editor;
  rect->right = rect->left + editor.width();
  rect->bottom = rect->top + editor.height();
  return V3_OK;
}

const v3_plugin_view_cpp kViewVtable = {
    {queryView, refView, unrefView},
    {isPlatformTypeSupported, attached, removed, onWheel, onKey, onKey, getSize, onSize, onFocus,
     setFrame, canResize, checkSizeConstraint},
};

}  // namespace

Vst3View::Vst3View(DelayVst3& plugin, PluginEditor& editor)
    : plugin(plugin), editor(editor), face{&kViewVtable, this}, viewIdle(*this) {
  plugin.addRef();
  plugin.openView = this;
}

Vst3View::~Vst3View() {
  remove();
  if (plugin.openView == this) plugin.openView = nullptr;
  plugin.release();
}

v3_result Vst3View::attach(void* parent, const char* type) {
  if (!parent || isPlatformTypeSupported(nullptr, type) != V3_TRUE) return V3_FALSE;
  if (attached) remove();
  if (!editor.open(parent)) return V3_FALSE;
  attached = true;
  viewIdle.start(frame, editor.eventFd());
  plugin.markEditorChanges();  // what the editor shows at opening is what the host knows
  return V3_OK;
}

v3_result Vst3View::remove() {
  if (!attached) return V3_FALSE;
  viewIdle.stop();
  editor.close();
  attached = false;
  return V3_OK;
}

// A frame given after the view was attached still brings its run loop; a frame taken away
// takes the run loop's calls with it.
void Vst3View::setFrame(v3_plugin_frame** next) {
  if (attached && next != frame) viewIdle.stop();
  frame = next;
  if (attached) viewIdle.start(frame, editor.eventFd());
}

void Vst3View::idle() {
  editor.idle();
  plugin.markEditorChanges();
}

uint32_t Vst3View::release() {
  const uint32_t left = refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}
