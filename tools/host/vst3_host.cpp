/*
 * Plays the host for a VST 3 plug-in: loads the module, makes an instance and answers the calls
 * the plug-in makes back. Each host object holds a face per interface, which pairs a static
 * function table with a pointer to its owner, and the free functions find their object through
 * ownerOf. Instance hands these faces out in initialize, set_component_handler, process and the
 * state calls. The order is load, create, start, process, stop, destroy; an instance has to be
 * destroyed before its module unloads, since the plug-in's code lives in that library.
 */
#include "vst3_host.h"

#include <algorithm>
#include <cstring>

using vst3::Face;
using vst3::ownerOf;
using vst3::sameId;

namespace vst3host {

namespace {

// The host's objects live as long as the host: their references are not counted.
uint32_t V3_API fixedRef(void*) { return 1; }

// Answers for an object with a single interface: its own id and FUnknown's give the same pointer.
// No reference is counted, which fits the tables that use fixedRef. Any other id gets a null
// pointer along with the refusal.
v3_result answerFace(void* self, const v3_tuid iid, const v3_tuid own, void** obj) {
  if (sameId(iid, v3_funknown_iid) || sameId(iid, own)) {
    *obj = self;
    return V3_OK;
  }
  *obj = nullptr;
  return V3_NO_INTERFACE;
}

// --- IBStream --------------------------------------------------------------------------------

v3_result V3_API queryStream(void* self, const v3_tuid iid, void** obj) {
  return answerFace(self, iid, v3_bstream_iid, obj);
}

// Gives the least of what is left, what is asked for and readLimit; a short or empty read is still
// V3_OK, so the reader has to look at done. With 10 bytes, position 4, size 8 and a readLimit of
// 3, left is 6 and n is 3, which moves the position to 7.
v3_result V3_API streamRead(void* self, void* buffer, int32_t size, int32_t* done) {
  MemoryStream& s = *ownerOf<MemoryStream>(self);
  // A seek may have put the position beyond the end; the difference is then negative and counts as
  // nothing left.
  const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(s.bytes.size()) - s.position);
  const int32_t n = static_cast<int32_t>(std::min<int64_t>({left, std::max(size, 0), s.readLimit}));
  if (n > 0) std::memcpy(buffer, s.bytes.data() + s.position, static_cast<size_t>(n));
  s.position += n;
  if (done) *done = n;
  return V3_OK;
}

v3_result V3_API streamWrite(void* self, void* buffer, int32_t size, int32_t* done) {
  MemoryStream& s = *ownerOf<MemoryStream>(self);
  if (size < 0) return V3_INVALID_ARG;
  // Writing replaces bytes in place and grows the vector only when needed: 4 bytes at position 8
  // of a 10-byte stream make it 12 long. After a seek past the end, the resize fills the gap with
  // zeros.
  const size_t end = static_cast<size_t>(s.position) + static_cast<size_t>(size);
  if (s.bytes.size() < end) s.bytes.resize(end);
  if (size > 0) std::memcpy(s.bytes.data() + s.position, buffer, static_cast<size_t>(size));
  s.position += size;
  if (done) *done = size;
  return V3_OK;
}

v3_result V3_API streamSeek(void* self, int64_t position, int32_t mode, int64_t* result) {
  MemoryStream& s = *ownerOf<MemoryStream>(self);
  // Any mode other than SET and CUR counts from the end: in a 10-byte stream, -4 from there gives
  // position 6.
  const int64_t base = mode == V3_SEEK_SET ? 0 : mode == V3_SEEK_CUR ? s.position : static_cast<int64_t>(s.bytes.size());
  // Refused before the position is touched, so a failed seek leaves the stream where it was. A
  // target past the end is accepted.
  if (base + position < 0) return V3_INVALID_ARG;
  s.position = base + position;
  if (result) *result = s.position;
  return V3_OK;
}

v3_result V3_API streamTell(void* self, int64_t* position) {
  if (!position) return V3_INVALID_ARG;
  *position = ownerOf<MemoryStream>(self)->position;
  return V3_OK;
}

// The plug-in calls through this table by position, so the three FUnknown functions have to stand
// before the interface's own. The other tables below follow the same layout.
struct StreamVtable {
  v3_funknown unknown;
  v3_bstream stream;
};
const StreamVtable kStreamVtable = {{queryStream, fixedRef, fixedRef}, {streamRead, streamWrite, streamSeek, streamTell}};

// --- IComponentHandler -------------------------------------------------------------------------

v3_result V3_API queryHandler(void* self, const v3_tuid iid, void** obj) {
  // Both faces of the handler use this function and share one count, so the plug-in can get from
  // either to the other. FUnknown gives the first face whichever one is asked, because COM tells
  // objects apart by that pointer.
  ComponentHandler& handler = *ownerOf<ComponentHandler>(self);
  if (sameId(iid, v3_component_handler2_iid)) {
    ++handler.refs;
    *obj = handler.face2();
    return V3_OK;
  }
  if (!sameId(iid, v3_funknown_iid) && !sameId(iid, v3_component_handler_iid)) {
    *obj = nullptr;
    return V3_NO_INTERFACE;
  }
  ++handler.refs;
  *obj = handler.face();
  return V3_OK;
}

// Counted, so that a test sees the plug-in let go of what it took.
uint32_t V3_API refHandler(void* self) { return ++ownerOf<ComponentHandler>(self)->refs; }
// The count starts at zero, without a hold of the host's own, and coming back to zero frees
// nothing: it only shows that each reference was returned.
uint32_t V3_API unrefHandler(void* self) { return --ownerOf<ComponentHandler>(self)->refs; }

// All four calls go into one list, which keeps their order relative to each other. Begin and End
// carry 0.0 as their value; a Restart has id 0 and its flags as the value.
v3_result record(void* self, EditCall::Kind kind, v3_param_id id, double value) {
  ownerOf<ComponentHandler>(self)->calls.push_back({kind, id, value});
  return V3_OK;
}

v3_result V3_API beginEdit(void* self, v3_param_id id) { return record(self, EditCall::Begin, id, 0.0); }
v3_result V3_API performEdit(void* self, v3_param_id id, double value) { return record(self, EditCall::Perform, id, value); }
v3_result V3_API endEdit(void* self, v3_param_id id) { return record(self, EditCall::End, id, 0.0); }
v3_result V3_API restartComponent(void* self, int32_t flags) { return record(self, EditCall::Restart, 0, flags); }

struct HandlerVtable {
  v3_funknown unknown;
  v3_component_handler handler;
};
const HandlerVtable kHandlerVtable = {{queryHandler, refHandler, unrefHandler},
                                      {beginEdit, performEdit, endEdit, restartComponent}};

v3_result V3_API setDirty(void* self, v3_bool state) {
  if (state) ++ownerOf<ComponentHandler>(self)->dirtyMarks;
  return V3_OK;
}
v3_result V3_API requestOpenEditor(void*, const char*) { return V3_NOT_IMPLEMENTED; }
// Stands in the table twice, for the start and the finish of a group edit; neither is recorded.
v3_result V3_API groupEdit(void*) { return V3_OK; }

struct Handler2Vtable {
  v3_funknown unknown;
  v3_component_handler2 handler;
};
const Handler2Vtable kHandler2Vtable = {{queryHandler, refHandler, unrefHandler},
                                        {setDirty, requestOpenEditor, groupEdit, groupEdit}};

// --- IHostApplication --------------------------------------------------------------------------

v3_result V3_API queryApplication(void* self, const v3_tuid iid, void** obj) {
  return answerFace(self, iid, v3_host_application_iid, obj);
}

v3_result V3_API applicationName(void*, v3_str_128 name) {
  // 128 is the length of a v3_str_128 in UTF-16 units, not in bytes.
  vst3::copyUtf16("qzvst3host", name, 128);
  return V3_OK;
}

v3_result V3_API applicationCreate(void*, v3_tuid, v3_tuid, void** obj) {
  *obj = nullptr;
  return V3_NOT_IMPLEMENTED;
}

struct ApplicationVtable {
  v3_funknown unknown;
  v3_host_application application;
};
const ApplicationVtable kApplicationVtable = {{queryApplication, fixedRef, fixedRef}, {applicationName, applicationCreate}};

// --- IParameterChanges and IParamValueQueue ----------------------------------------------------

v3_result V3_API queryQueue(void* self, const v3_tuid iid, void** obj) {
  return answerFace(self, iid, v3_param_value_queue_iid, obj);
}

v3_param_id V3_API queueId(void* self) { return ownerOf<ParameterChanges::Queue>(self)->id; }

int32_t V3_API queuePointCount(void* self) {
  return static_cast<int32_t>(ownerOf<ParameterChanges::Queue>(self)->points.size());
}

v3_result V3_API queuePoint(void* self, int32_t index, int32_t* offset, double* value) {
  const ParameterChanges::Queue& queue = *ownerOf<ParameterChanges::Queue>(self);
  if (index < 0 || index >= static_cast<int32_t>(queue.points.size()) || !offset || !value) return V3_INVALID_ARG;
  *offset = queue.points[index].first;
  *value = queue.points[index].second;
  return V3_OK;
}

// The plug-in's side has no business adding to the host's input queues.
v3_result V3_API queueAdd(void*, int32_t, double, int32_t*) { return V3_FALSE; }

struct QueueVtable {
  v3_funknown unknown;
  v3_param_value_queue queue;
};
const QueueVtable kQueueVtable = {{queryQueue, fixedRef, fixedRef}, {queueId, queuePointCount, queuePoint, queueAdd}};

v3_result V3_API queryChanges(void* self, const v3_tuid iid, void** obj) {
  return answerFace(self, iid, v3_param_changes_iid, obj);
}

int32_t V3_API changesCount(void* self) {
  return static_cast<int32_t>(ownerOf<ParameterChanges>(self)->queues.size());
}

v3_param_value_queue** V3_API changesData(void* self, int32_t index) {
  ParameterChanges& changes = *ownerOf<ParameterChanges>(self);
  if (index < 0 || index >= static_cast<int32_t>(changes.queues.size())) return nullptr;
  // The pointer leads into a Queue with its own heap allocation, so it stays valid while the
  // vector grows, until clear or the end of the ParameterChanges.
  return reinterpret_cast<v3_param_value_queue**>(&changes.queues[index]->face);
}

v3_param_value_queue** V3_API changesAdd(void*, v3_param_id*, int32_t* index) {
  // The same refusal as queueAdd: with index -1 and a null queue the plug-in has nothing to write
  // to.
  if (index) *index = -1;
  return nullptr;
}

struct ChangesVtable {
  v3_funknown unknown;
  v3_param_changes changes;
};
const ChangesVtable kChangesVtable = {{queryChanges, fixedRef, fixedRef}, {changesCount, changesData, changesAdd}};

// --- IPlugFrame and IRunLoop ---------------------------------------------------------------------

PlugFrame& frameOf(void* self) { return *ownerOf<PlugFrame>(self); }

v3_result V3_API queryFrame(void* self, const v3_tuid iid, void** obj) {
  // Serves the tables of both faces. The frame goes out uncounted, as its table uses fixedRef,
  // while the run loop is counted, so runLoopRefs shows whether a view gave the loop back.
  PlugFrame& frame = frameOf(self);
  if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_frame_iid)) {
    *obj = frame.face();
    return V3_OK;
  }
  if (sameId(iid, v3_run_loop_iid)) {
    ++frame.runLoopRefs;
    *obj = frame.runLoop();
    return V3_OK;
  }
  *obj = nullptr;
  return V3_NO_INTERFACE;
}

uint32_t V3_API refRunLoop(void* self) { return ++frameOf(self).runLoopRefs; }
uint32_t V3_API unrefRunLoop(void* self) { return --frameOf(self).runLoopRefs; }

v3_result V3_API resizeView(void* self, v3_plugin_view**, v3_view_rect*) {
  // The request is accepted and counted, but nothing is resized here.
  ++frameOf(self).resizeRequests;
  return V3_OK;
}

v3_result V3_API registerEventHandler(void* self, v3_event_handler** handler, int fd) {
  PlugFrame& frame = frameOf(self);
  if (frame.refusesEventHandlers) return V3_NOT_IMPLEMENTED;
  frame.eventHandlers.emplace_back(handler, fd);
  return V3_OK;
}

v3_result V3_API unregisterEventHandler(void* self, v3_event_handler** handler) {
  auto& list = frameOf(self).eventHandlers;
  const size_t before = list.size();
  // Drops every entry of this handler, whatever its descriptor: one registered for descriptors 5
  // and 8 loses both in one call. The size from before tells whether there was any, so a second
  // call gets V3_INVALID_ARG.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const std::pair<v3_event_handler**, int>& e) {
               return e.first == handler;
             }),
             list.end());
  return list.size() < before ? V3_OK : V3_INVALID_ARG;
}

v3_result V3_API registerTimer(void* self, v3_timer_handler** handler, uint64_t milliseconds) {
  // The period is only stored; fireTimers pays no heed to it.
  frameOf(self).timers.push_back({handler, milliseconds});
  return V3_OK;
}

v3_result V3_API unregisterTimer(void* self, v3_timer_handler** handler) {
  auto& list = frameOf(self).timers;
  const size_t before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const PlugFrame::Timer& t) { return t.handler == handler; }),
             list.end());
  return list.size() < before ? V3_OK : V3_INVALID_ARG;
}

struct FrameVtable {
  v3_funknown unknown;
  v3_plugin_frame frame;
};
const FrameVtable kFrameVtable = {{queryFrame, fixedRef, fixedRef}, {resizeView}};

struct RunLoopVtable {
  v3_funknown unknown;
  v3_run_loop loop;
};
const RunLoopVtable kRunLoopVtable = {{queryFrame, refRunLoop, unrefRunLoop},
                                      {registerEventHandler, unregisterEventHandler, registerTimer, unregisterTimer}};

}  // namespace

// Both faces name the same owner, so frameOf works from either pointer.
PlugFrame::PlugFrame() : frame_{&kFrameVtable, this}, runLoop_{&kRunLoopVtable, this} {}

void PlugFrame::fireTimers() {
  const std::vector<Timer> due = timers;  // a timer may unregister itself
  for (const Timer& t : due) v3_cpp_obj(t.handler)->on_timer(t.handler);
}

// --- The module ----------------------------------------------------------------------------------

bool Module::load(const std::string& path, std::string& error) {
  // Whatever was loaded before goes first, so a failed load leaves the module empty rather than
  // holding the old one.
  unload();
  const std::string file = modulePath(path);
  void* library = openLibrary(file, error);
  if (!library) return false;
  if (!enterModule(library, error)) {
    error = "'" + file + "': " + error;
    // library_ is not set yet, so unload would do nothing: the library is closed here, and
    // leaveModule is not called for an entry that failed.
    closeLibrary(library);
    return false;
  }
  // Set before the lookup because symbol reads library_, and so that unload can undo the module
  // entry when there is no factory.
  library_ = library;
  typedef void* (*FactoryEntry)();
  auto entry = reinterpret_cast<FactoryEntry>(symbol("GetPluginFactory"));
  factory_ = entry ? static_cast<v3_plugin_factory**>(entry()) : nullptr;
  if (!factory_) {
    error = "'" + file + "' gives no plug-in factory";
    unload();
    return false;
  }
  return true;
}

void Module::unload() {
  if (!library_) return;
  // The factory's code is in the library, so its reference goes back before the module's exit, and
  // the library is closed last.
  if (factory_) v3_cpp_obj_unref(factory_);
  factory_ = nullptr;
  leaveModule(library_);
  closeLibrary(library_);
  library_ = nullptr;
}

void* Module::symbol(const char* name) const { return library_ ? findSymbol(library_, name) : nullptr; }

// The face stores this object's address. A copied stream would carry a face that still leads to
// the first one, so a stream has to stay where it was made once its face is in use.
MemoryStream::MemoryStream() : face_{&kStreamVtable, this} {}
ComponentHandler::ComponentHandler() : face_{&kHandlerVtable, this}, face2_{&kHandler2Vtable, this} {}
HostApplication::HostApplication() : face_{&kApplicationVtable, this} {}
ParameterChanges::ParameterChanges() : face_{&kChangesVtable, this} {}
ParameterChanges::~ParameterChanges() = default;

// Finds the parameter's queue or makes one, then appends the point. Adding (7, 0, 0.2), (7, 64,
// 0.8) and (9, 0, 1.0) gives two queues, the first with two points. Nothing is sorted: the caller
// has to add the points of a parameter in rising offset.
void ParameterChanges::add(v3_param_id id, int32_t offset, double value) {
  Queue* queue = nullptr;
  for (auto& q : queues)
    if (q->id == id) queue = q.get();
  if (!queue) {
    // The owner is the queue itself, whose address is known only after the allocation, so it
    // starts null and is filled in below.
    queues.push_back(std::unique_ptr<Queue>(new Queue{{&kQueueVtable, nullptr}, id, {}}));
    queue = queues.back().get();
    queue->face.owner = queue;
  }
  queue->points.emplace_back(offset, value);
}

void ParameterChanges::clear() { queues.clear(); }

// --- The instance ------------------------------------------------------------------------------

namespace {

// The pointer comes with the reference that query_interface took, and the caller has to give it
// back; destroy does so for the controller and the processor.
template <class T>
T** queryFrom(void* object, const v3_tuid iid) {
  void* found = nullptr;
  auto unknown = static_cast<v3_funknown**>(object);
  if ((*unknown)->query_interface(unknown, iid, &found) != V3_OK) return nullptr;
  return static_cast<T**>(found);
}

// Hosts pick the first class of the audio effect category.
bool findEffectClass(v3_plugin_factory** factory, v3_tuid id) {
  v3_plugin_factory* calls = v3_cpp_obj(factory);
  const int32_t count = calls->num_classes(factory);
  for (int32_t i = 0; i < count; ++i) {
    v3_class_info info = {};
    // A class whose info cannot be read is passed over and does not end the search.
    if (calls->get_class_info(factory, i, &info) != V3_OK) continue;
    if (std::strcmp(info.category, "Audio Module Class") != 0) continue;
    std::memcpy(id, info.class_id, sizeof(v3_tuid));
    return true;
  }
  return false;
}

}  // namespace

// Each piece goes into its field as soon as it exists. After a failure the pieces made so far stay
// there until destroy, the next create or the destructor releases them.
bool Instance::create(const Module& module, std::string& error) {
  destroy();
  v3_plugin_factory** factory = module.factory();
  v3_tuid classId = {};
  if (!factory || !findEffectClass(factory, classId)) {
    error = "the factory has no audio effect class";
    return false;
  }
  void* made = nullptr;
  if (v3_cpp_obj(factory)->create_instance(factory, classId, v3_component_iid, &made) != V3_OK || !made) {
    error = "the factory made no component";
    return false;
  }
  component = static_cast<v3_component**>(made);
  if (v3_cpp_obj_initialize(component, application.face()) != V3_OK) {
    error = "the component did not initialize";
    return false;
  }
  // A plug-in made in one piece answers for the controller from the component, and no second
  // object is needed. The flag then keeps destroy from terminating that one object twice.
  controller = queryFrom<v3_edit_controller>(component, v3_edit_controller_iid);
  controllerIsComponent = controller != nullptr;
  if (!controller) {
    v3_tuid controllerId = {};
    if (v3_cpp_obj(component)->get_controller_class_id(component, controllerId) == V3_OK &&
        v3_cpp_obj(factory)->create_instance(factory, controllerId, v3_edit_controller_iid, &made) == V3_OK && made) {
      controller = static_cast<v3_edit_controller**>(made);
      // A separate controller is an object of its own, so the component's initialize above did not
      // cover it.
      v3_cpp_obj_initialize(controller, application.face());
    }
  }
  processor = queryFrom<v3_audio_processor>(component, v3_audio_processor_iid);
  if (!controller || !processor) {
    error = controller ? "the component is no audio processor" : "the plug-in has no edit controller";
    return false;
  }
  v3_cpp_obj(controller)->set_component_handler(controller, handler.face());
  return true;
}

bool Instance::start(double rate, int32_t maxBlock, std::string& error) {
  v3_process_setup setup = {V3_REALTIME, V3_SAMPLE_32, maxBlock, rate};
  v3_audio_processor* calls = v3_cpp_obj(processor);
  v3_speaker_arrangement in = vst3::kStereo, out = vst3::kStereo;
  // VST 3 wants the bus arrangement and the setup while the component is inactive, so both come
  // before set_active, and processing is switched on last. A refusal returns with active still
  // false, which leaves stop nothing to undo.
  if (calls->set_bus_arrangements(processor, &in, 1, &out, 1) != V3_OK) {
    error = "stereo buses refused";
    return false;
  }
  if (calls->setup_processing(processor, &setup) != V3_OK) {
    error = "setup_processing refused";
    return false;
  }
  v3_component* component_calls = v3_cpp_obj(component);
  component_calls->activate_bus(component, V3_AUDIO, V3_INPUT, 0, 1);
  component_calls->activate_bus(component, V3_AUDIO, V3_OUTPUT, 0, 1);
  component_calls->set_active(component, 1);
  calls->set_processing(processor, 1);
  active = true;
  // Each start begins the timeline again at sample 0.
  context = {};
  context.sample_rate = rate;
  return true;
}

// Undoes start in reverse: processing off, then the component inactive. The flag lets destroy call
// this whether or not the instance was started or has been stopped already.
void Instance::stop() {
  if (!active) return;
  v3_cpp_obj(processor)->set_processing(processor, 0);
  v3_cpp_obj(component)->set_active(component, 0);
  active = false;
}

void Instance::destroy() {
  stop();
  // As hosts do, the plug-in is terminated with the handler still set: it lets go of it then.
  if (controller) {
    // When the controller is the component, its one terminate comes further down; the reference
    // from queryFrom is given back in both cases.
    if (!controllerIsComponent) v3_cpp_obj_terminate(controller);
    v3_cpp_obj_unref(controller);
  }
  // The processor is one more interface of the component, so it is released but has no terminate
  // of its own.
  if (processor) v3_cpp_obj_unref(processor);
  if (component) {
    v3_cpp_obj_terminate(component);
    v3_cpp_obj_unref(component);
  }
  // With the pointers null, a later destroy from create or the destructor finds nothing to release
  // a second time.
  controller = nullptr;
  processor = nullptr;
  component = nullptr;
}

// Wraps the buffers as one stereo bus each way, so both arrays must hold two channel pointers with
// room for `frames` samples. It needs a successful start, with a maxBlock no smaller than
// `frames`.
v3_result Instance::process(float** inputs, float** outputs, int32_t frames, ParameterChanges* changes, double tempo) {
  v3_audio_bus_buffers in = {}, out = {};
  in.num_channels = 2;
  in.channel_buffers_32 = inputs;
  out.num_channels = 2;
  out.channel_buffers_32 = outputs;
  v3_process_data data = {};
  data.process_mode = V3_REALTIME;
  data.symbolic_sample_size = V3_SAMPLE_32;
  data.nframes = frames;
  data.num_input_buses = 1;
  data.num_output_buses = 1;
  data.inputs = &in;
  data.outputs = &out;
  data.input_params = changes ? changes->face() : nullptr;
  // Without a tempo data.ctx stays null: the plug-in then gets no transport, not a stopped one.
  if (tempo > 0.0) {
    context.state = V3_PROCESS_CTX_TEMPO_VALID | V3_PROCESS_CTX_PLAYING | V3_PROCESS_CTX_PROJECT_TIME_VALID;
    context.bpm = tempo;
    data.ctx = &context;
  }
  const v3_result result = v3_cpp_obj(processor)->process(processor, &data);
  // The position moves on even when the call had no context: after two calls of 512 frames the
  // third stands at sample 1024, with or without a tempo in the first two.
  context.project_time_in_samples += frames;
  return result;
}

int32_t Instance::parameterCount() { return v3_cpp_obj(controller)->get_parameter_count(controller); }

bool Instance::parameterInfo(int32_t index, v3_param_info& info) {
  return v3_cpp_obj(controller)->get_parameter_info(controller, index, &info) == V3_OK;
}

// Gives the parameter's id, not its index, for use with text, parse and normalized. The first
// title that matches after conversion to ASCII wins, and a parameter that gives no info is
// skipped.
int32_t Instance::findParameter(const std::string& title) {
  for (int32_t i = 0; i < parameterCount(); ++i) {
    v3_param_info info = {};
    char name[129];
    if (!parameterInfo(i, info)) continue;
    vst3::copyAscii(info.title, name, sizeof name);
    if (title == name) return static_cast<int32_t>(info.param_id);
  }
  return -1;
}

std::string Instance::text(v3_param_id id, double value) {
  v3_str_128 out = {};
  // The marker sets a refusal apart from a parameter whose text is empty.
  if (v3_cpp_obj(controller)->get_parameter_string_for_value(controller, id, value, out) != V3_OK) return "<none>";
  char text[129];
  vst3::copyAscii(out, text, sizeof text);
  return text;
}

// Nothing sets value beforehand, so it is to be read only after a true result.
bool Instance::parse(v3_param_id id, const std::string& text, double& value) {
  v3_str_128 in = {};
  vst3::copyUtf16(text.c_str(), in, 128);
  return v3_cpp_obj(controller)->get_parameter_value_for_string(controller, id, in, &value) == V3_OK;
}

// Goes to the controller alone; the component gets its changes through the ParameterChanges given
// to process.
void Instance::setNormalized(v3_param_id id, double value) {
  v3_cpp_obj(controller)->set_parameter_normalised(controller, id, value);
}

double Instance::normalized(v3_param_id id) { return v3_cpp_obj(controller)->get_parameter_normalised(controller, id); }

// As hosts save a project: the component's state, then the controller's.
bool Instance::saveState(MemoryStream& componentState, MemoryStream& controllerState) {
  // Both streams are written from their current position, and the controller is not asked when the
  // component fails.
  return v3_cpp_obj(component)->get_state(component, componentState.face()) == V3_OK &&
         v3_cpp_obj(controller)->get_state(controller, controllerState.face()) == V3_OK;
}

// As hosts load one: the component's state, the same again for the controller, then its own.
bool Instance::loadState(MemoryStream& componentState, MemoryStream& controllerState) {
  // The streams usually come straight from saveState, which leaves the position behind the last
  // byte written; without the rewind the plug-in would read nothing.
  componentState.position = 0;
  controllerState.position = 0;
  if (v3_cpp_obj(component)->set_state(component, componentState.face()) != V3_OK) return false;
  // set_state has moved the position, and the controller needs the same bytes from the start.
  componentState.position = 0;
  v3_edit_controller* calls = v3_cpp_obj(controller);
  return calls->set_component_state(controller, componentState.face()) == V3_OK &&
         calls->set_state(controller, controllerState.face()) == V3_OK;
}

}  // namespace vst3host
