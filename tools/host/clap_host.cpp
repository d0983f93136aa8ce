/*
 * Plays the host for one CLAP plug-in: it loads the module, creates the first plug-in its factory
 * lists, and carries events, audio and state across the C interface. Calls from the plug-in arrive
 * in static functions that find their object again through hostData or a ctx pointer, and what
 * they report gathers in the instance's record, timers and fd watches. The order is load, create,
 * activate, blocks, deactivate, and the module must outlive the instance. Input, output and stream
 * adapters live on the stack for the length of a single call.
 */
#include "clap_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#endif

#include "params/parameters.h"

// --- The module -----------------------------------------------------------------------------

#if defined(QZ_CLAP_LINKED)
// The plug-in's glue linked into the host, for systems that run the host but cannot load a
// module into it (a static program under qemu-user): the same objects as the module's.
extern "C" const clap::PluginEntry clap_entry;
#endif

ClapModule::~ClapModule() {
  // deinit is code in the module, so it must run before the unload below. A null entry_ means that
  // init never succeeded and no deinit is owed.
  if (entry_ && entry_->deinit) entry_->deinit();
#if defined(_WIN32)
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
#else
  if (handle_) dlclose(handle_);
#endif
}

bool ClapModule::load(const std::string& path, std::string& error) {
#if defined(QZ_CLAP_LINKED)
  // In this build the path serves just for the messages and as init's argument.
  entry_ = &clap_entry;
#elif defined(_WIN32)
  HMODULE module = LoadLibraryA(path.c_str());
  handle_ = module;
  if (!module) {
    error = "cannot load '" + path + "' (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  entry_ = reinterpret_cast<const clap::PluginEntry*>(GetProcAddress(module, "clap_entry"));
#else
  // RTLD_NOW resolves the module's functions here, so a missing symbol is reported by dlerror
  // instead of stopping a later call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error = std::string("cannot load '") + path + "': " + dlerror();
    return false;
  }
  entry_ = static_cast<const clap::PluginEntry*>(dlsym(handle_, "clap_entry"));
#endif
  if (!entry_) {
    error = "'" + path + "' exports no clap_entry";
    return false;
  }
  if (entry_->clapVersion.major < 1 || !entry_->init || !entry_->getFactory) {
    error = "'" + path + "' has no CLAP 1.x entry";
    // Cleared so that the destructor does not call deinit on an entry whose init was not run. The
    // handle stays set, and the destructor still unloads it.
    entry_ = nullptr;
    return false;
  }
  if (!entry_->init(path.c_str())) {
    error = "the entry's init refused '" + path + "'";
    entry_ = nullptr;
    return false;
  }
  factory_ = static_cast<const clap::PluginFactory*>(entry_->getFactory(clap::kPluginFactoryId));
  // init has succeeded by now, so entry_ is kept here and the destructor calls deinit.
  if (!factory_) {
    error = "'" + path + "' has no plug-in factory";
    return false;
  }
  return true;
}

// --- The host's extensions: every call recorded --------------------------------------------

namespace {

// The constructor stored the instance's address in hostData. It stays valid because the class
// cannot be copied.
ClapInstance& instanceOf(const clap::Host* host) { return *static_cast<ClapInstance*>(host->hostData); }

void CLAPCALL paramsRescan(const clap::Host* host, uint32_t) { ++instanceOf(host).record.rescans; }
void CLAPCALL paramsClear(const clap::Host*, clap::Id, uint32_t) {}
void CLAPCALL paramsRequestFlush(const clap::Host* host) { ++instanceOf(host).record.flushRequests; }
const clap::HostParams kHostParams = {paramsRescan, paramsClear, paramsRequestFlush};

void CLAPCALL stateMarkDirty(const clap::Host* host) { ++instanceOf(host).record.markDirty; }
const clap::HostState kHostState = {stateMarkDirty};

void CLAPCALL tailChanged(const clap::Host* host) { ++instanceOf(host).record.tailChanges; }
const clap::HostTail kHostTail = {tailChanged};

bool CLAPCALL registerTimer(const clap::Host* host, uint32_t periodMs, clap::Id* id) {
  ClapInstance& instance = instanceOf(host);
  // Shared by all instances, so ids run 100, 101, 102 across the process and are not used again
  // after a timer is unregistered.
  static clap::Id next = 100;
  if (!id) return false;
  *id = next++;
  instance.timers.push_back({*id, periodMs});
  return true;
}
bool CLAPCALL unregisterTimer(const clap::Host* host, clap::Id id) {
  auto& timers = instanceOf(host).timers;
  for (auto t = timers.begin(); t != timers.end(); ++t)
    if (t->id == id) {
      // Erasing invalidates the iterator, so the function returns at once instead of going on with
      // the loop.
      timers.erase(t);
      return true;
    }
  return false;
}
const clap::HostTimerSupport kHostTimers = {registerTimer, unregisterTimer};

bool CLAPCALL registerFd(const clap::Host* host, int fd, uint32_t flags) {
  auto& watches = instanceOf(host).fdWatches;
  for (const ClapInstance::FdWatch& w : watches)
    if (w.fd == fd) return false;
  // An fd has at most one watch: registering it again is refused, and its flags change through
  // modifyFd.
  watches.push_back({fd, flags});
  return true;
}
bool CLAPCALL modifyFd(const clap::Host* host, int fd, uint32_t flags) {
  for (ClapInstance::FdWatch& w : instanceOf(host).fdWatches)
    if (w.fd == fd) {
      w.flags = flags;
      return true;
    }
  return false;
}
bool CLAPCALL unregisterFd(const clap::Host* host, int fd) {
  auto& watches = instanceOf(host).fdWatches;
  for (auto w = watches.begin(); w != watches.end(); ++w)
    if (w->fd == fd) {
      watches.erase(w);
      return true;
    }
  return false;
}
const clap::HostPosixFdSupport kHostFds = {registerFd, modifyFd, unregisterFd};

const void* CLAPCALL hostExtension(const clap::Host* host, const char* id) {
  if (!id) return nullptr;
  if (std::strcmp(id, clap::kParamsExtension) == 0) return &kHostParams;
  if (std::strcmp(id, clap::kStateExtension) == 0) return &kHostState;
  if (std::strcmp(id, clap::kTailExtension) == 0) return &kHostTail;
  // With the offer switched off the plug-in gets null, as from a host that lacks the extension.
  // That lets a caller try its other ways of idling.
  if (std::strcmp(id, clap::kTimerSupportExtension) == 0 && instanceOf(host).offerTimers) return &kHostTimers;
  if (std::strcmp(id, clap::kPosixFdSupportExtension) == 0 && instanceOf(host).offerFds) return &kHostFds;
  return nullptr;
}
// Fills the last three slots of the host table, which share this signature; these requests are
// accepted and not recorded.
void CLAPCALL hostRequest(const clap::Host*) {}

// The block's input events, sorted by time, and its output events recorded.
struct InputList {
  // Each event struct begins with its header, so one vector can hold both kinds, and the plug-in
  // tells them apart by the header's type and size.
  union Stored {
    clap::EventHeader header;
    clap::EventParamValue param;
    clap::EventTransport transport;
  };
  std::vector<Stored> events;
  clap::InputEvents list;
  // The list points back at this object, so an InputList must stay where it was built while the
  // plug-in uses it.
  InputList() : list{this, count, get} {}
  static uint32_t CLAPCALL count(const clap::InputEvents* l) {
    return static_cast<uint32_t>(static_cast<InputList*>(l->ctx)->events.size());
  }
  static const clap::EventHeader* CLAPCALL get(const clap::InputEvents* l, uint32_t index) {
    auto& events = static_cast<InputList*>(l->ctx)->events;
    // The pointer leads into the vector, which a later add may reallocate, so all events are added
    // before the list is handed over.
    return index < events.size() ? &events[index].header : nullptr;
  }
  // Events are handed out in the order they were added, so the caller adds them in order of time.
  void add(const TimedEvent& e, uint32_t time) {
    Stored s;
    // Clears the union's whole storage, so the fields not set below reach the plug-in as zero.
    std::memset(&s, 0, sizeof s);
    if (e.isTempo) {
      s.transport.header = {sizeof(clap::EventTransport), time, clap::kCoreEventSpace, clap::kEventTransport, 0};
      s.transport.flags = clap::kTransportHasTempo | clap::kTransportIsPlaying;
      s.transport.tempo = e.value;
      s.transport.tsigNum = s.transport.tsigDenom = 4;
    } else {
      s.param.header = {sizeof(clap::EventParamValue), time, clap::kCoreEventSpace, clap::kEventParamValue, 0};
      s.param.paramId = e.paramId;
      // -1 is CLAP's wildcard: no particular note, port, channel or key, so the change is for the
      // parameter as a whole.
      s.param.noteId = -1;
      s.param.portIndex = s.param.channel = s.param.key = -1;
      s.param.value = e.value;
    }
    events.push_back(s);
  }
};

struct OutputList {
  HostRecord* record;
  int64_t firstFrame;
  clap::OutputEvents list;
  OutputList(HostRecord* record, int64_t firstFrame) : record(record), firstFrame(firstFrame), list{this, push} {}
  static bool CLAPCALL push(const clap::OutputEvents* l, const clap::EventHeader* e) {
    auto& self = *static_cast<OutputList*>(l->ctx);
    if (!e || e->spaceId != clap::kCoreEventSpace) return false;
    // The event's time counts from the start of its block: time 100 in a block that starts at
    // frame 1024 is recorded as 1124. Gestures keep the value 0.
    HostRecord::Edit edit = {e->type, clap::kInvalidId, 0.0, self.firstFrame + e->time};
    // The size is checked before the cast, so an event shorter than its type's struct is refused
    // and not read past its end.
    if (e->type == clap::kEventParamValue && e->size >= sizeof(clap::EventParamValue)) {
      const auto& p = *reinterpret_cast<const clap::EventParamValue*>(e);
      edit.paramId = p.paramId;
      edit.value = p.value;
    } else if ((e->type == clap::kEventParamGestureBegin || e->type == clap::kEventParamGestureEnd) &&
               e->size >= sizeof(clap::EventParamGesture)) {
      edit.paramId = reinterpret_cast<const clap::EventParamGesture*>(e)->paramId;
    } else {
      return false;
    }
    self.record->edits.push_back(edit);
    return true;
  }
};

struct ByteStream {
  const std::vector<uint8_t>* in = nullptr;
  std::vector<uint8_t>* out = nullptr;
  size_t at = 0;
  size_t chunk = 1 << 20;
  static int64_t CLAPCALL read(const clap::InputStream* s, void* buffer, uint64_t size) {
    auto& self = *static_cast<ByteStream*>(s->ctx);
    // The smallest of the request, the bytes left and the chunk. Ten bytes with a chunk of 4 are
    // read as 4, 4, 2 and then 0, which tells the plug-in that the stream has ended.
    const size_t n = std::min<size_t>({static_cast<size_t>(size), self.in->size() - self.at, self.chunk});
    if (n > 0) std::memcpy(buffer, self.in->data() + self.at, n);  // an empty state has no data()
    self.at += n;
    return static_cast<int64_t>(n);
  }
  static int64_t CLAPCALL write(const clap::OutputStream* s, const void* buffer, uint64_t size) {
    auto& self = *static_cast<ByteStream*>(s->ctx);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Appends, so a state written in several calls comes out whole, and bytes already in the
    // caller's vector stay in front of it.
    self.out->insert(self.out->end(), bytes, bytes + size);
    return static_cast<int64_t>(size);
  }
};

}  // namespace

// --- The instance ---------------------------------------------------------------------------

ClapInstance::ClapInstance() {
  // The plug-in gets the address of this table in create, and the table holds the instance's own
  // address, so neither may move.
  host = {clap::kVersion, this, "qzclaphost", "qz:Delay tests", "", "1", hostExtension, hostRequest, hostRequest,
          hostRequest};
}

ClapInstance::~ClapInstance() {
  // Null when create was not called or failed; then there is nothing to stop or destroy.
  if (!plugin) return;
  deactivate();
  plugin->destroy(plugin);
}

bool ClapInstance::create(const ClapModule& module, std::string& error) {
  const clap::PluginFactory* factory = module.factory();
  if (!factory || factory->getPluginCount(factory) < 1) {
    error = "the factory offers no plug-in";
    return false;
  }
  const clap::PluginDescriptor* desc = factory->getPluginDescriptor(factory, 0);
  plugin = desc ? factory->createPlugin(factory, &host, desc->id) : nullptr;
  if (!plugin) {
    error = "create_plugin gave no plug-in";
    return false;
  }
  // init must succeed before the extensions are asked for below.
  if (!plugin->init(plugin)) {
    error = "the plug-in's init failed";
    plugin->destroy(plugin);
    // Destroyed here and set to null, so that the destructor does not destroy it a second time.
    plugin = nullptr;
    return false;
  }
  // An extension the plug-in lacks comes back as null, which findParam, saveState and loadState
  // test for.
  params = static_cast<const clap::PluginParams*>(plugin->getExtension(plugin, clap::kParamsExtension));
  ports = static_cast<const clap::PluginAudioPorts*>(plugin->getExtension(plugin, clap::kAudioPortsExtension));
  state = static_cast<const clap::PluginState*>(plugin->getExtension(plugin, clap::kStateExtension));
  tail = static_cast<const clap::PluginTail*>(plugin->getExtension(plugin, clap::kTailExtension));
  latency = static_cast<const clap::PluginLatency*>(plugin->getExtension(plugin, clap::kLatencyExtension));
  gui = static_cast<const clap::PluginGui*>(plugin->getExtension(plugin, clap::kGuiExtension));
  timerSupport =
      static_cast<const clap::PluginTimerSupport*>(plugin->getExtension(plugin, clap::kTimerSupportExtension));
  fdSupport =
      static_cast<const clap::PluginPosixFdSupport*>(plugin->getExtension(plugin, clap::kPosixFdSupportExtension));
  return true;
}

// Calls each timer once whatever its period; the pace is up to the caller.
void ClapInstance::runTimers() {
  // A timer may go while the others run: call by a copy.
  const std::vector<Timer> now = timers;
  if (timerSupport)
    for (const Timer& t : now) timerSupport->onTimer(plugin, t.id);
}

int ClapInstance::runReadyFds() {
  int called = 0;
#if !defined(_WIN32)
  const std::vector<FdWatch> now = fdWatches;
  for (const FdWatch& w : now) {
    pollfd ready = {w.fd, POLLIN, 0};
    // A timeout of 0 makes poll return at once. Zero means nothing is ready and a negative result
    // is an error; both skip the watch.
    if (!fdSupport || poll(&ready, 1, 0) <= 0) continue;
    uint32_t flags = 0;
    if (ready.revents & POLLIN) flags |= clap::kFdRead;
    if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) flags |= clap::kFdError;
    // The plug-in sees just the kinds it asked for: a watch for reading whose fd reports data and
    // a hang-up gets kFdRead alone.
    fdSupport->onFd(plugin, w.fd, flags & w.flags);
    ++called;
  }
#endif
  return called;
}

bool ClapInstance::activate(double rate, uint32_t maxFrames) {
  // Blocks may have from 1 to maxFrames frames. Processing can start only after activation.
  if (!plugin->activate(plugin, rate, 1, maxFrames)) return false;
  processing = plugin->startProcessing(plugin);
  return processing;
}

void ClapInstance::deactivate() {
  // Makes a repeated call harmless: the destructor calls this even when the caller already has.
  if (!processing) return;
  plugin->stopProcessing(plugin);
  plugin->deactivate(plugin);
  processing = false;
}

clap::Id ClapInstance::findParam(const std::string& name) const {
  if (!params) return clap::kInvalidId;
  for (uint32_t k = 0; k < params->count(plugin); ++k) {
    clap::ParamInfo info;
    // info is filled by getInfo, so the name is compared only after that succeeded. The match is
    // exact, case included, and the first one wins.
    if (params->getInfo(plugin, k, &info) && name == info.name) return info.id;
  }
  return clap::kInvalidId;
}

bool ClapInstance::parseSetting(const std::string& setting, clap::Id& id, double& value, std::string& error) const {
  const size_t eq = setting.find('=');
  // Only the first '=' splits, so the value may contain others. Without one the whole setting is
  // the key and the value is empty, which the number check at the end refuses.
  const std::string key = setting.substr(0, eq), text = eq == std::string::npos ? "" : setting.substr(eq + 1);
  id = findParam(key);
  if (id == clap::kInvalidId) {
    error = "no parameter named '" + key + "'";
    return false;
  }
  char* end = nullptr;
  if (text.compare(0, 5, "step:") == 0) {
    const long step = std::strtol(text.c_str() + 5, &end, 10);
    // Characters after the number are refused, as in "step:3x". Ids below kNumParams have a row in
    // the table, the id equal to it is Bypass, and higher ones have no steps.
    if (*end || id > static_cast<clap::Id>(params::kNumParams)) {
      error = "'" + setting + "': a step is a whole number";
      return false;
    }
    // The table's value of the step; Bypass is its own step.
    value = id == static_cast<clap::Id>(params::kNumParams) ? static_cast<double>(step)
                                                            : params::unitValue(static_cast<int32_t>(id), step);
    return true;
  }
  if (text.compare(0, 5, "text:") == 0) {
    if (!params->textToValue(plugin, id, text.c_str() + 5, &value)) {
      error = "'" + setting + "': text_to_value refused it";
      return false;
    }
    return true;
  }
  value = std::strtod(text.c_str(), &end);
  // Refuses text with no number at its start and text with something after it, such as "0.5x".
  if (end == text.c_str() || *end) {
    error = "'" + setting + "': a value is a number in the parameter's units (or step:N, text:TEXT)";
    return false;
  }
  return true;
}

int32_t ClapInstance::processBlock(float** in, float** out, uint32_t frames, const std::vector<TimedEvent>& events,
                                   double tempo, int64_t firstFrame) {
  // One port of two channels each way, a pointer per channel. Passing the same pointers as in and
  // out processes in place.
  clap::AudioBuffer input = {in, nullptr, 2, 0, 0};
  clap::AudioBuffer output = {out, nullptr, 2, 0, 0};
  clap::EventTransport transport;
  std::memset(&transport, 0, sizeof transport);
  transport.header = {sizeof transport, 0, clap::kCoreEventSpace, clap::kEventTransport, 0};
  transport.flags = clap::kTransportHasTempo | clap::kTransportIsPlaying;
  transport.tempo = tempo;
  transport.tsigNum = transport.tsigDenom = 4;
  InputList inputs;
  // Turns a frame of the whole render into one of this block: frame 1100 in a block from 1024
  // becomes 76. An event before firstFrame would wrap to a huge unsigned time, so events must
  // belong to the block.
  for (const TimedEvent& e : events) inputs.add(e, static_cast<uint32_t>(e.frame - firstFrame));
  OutputList outputs(&record, firstFrame);
  // firstFrame also serves as the steady time, so it should advance by frames from one block to
  // the next.
  clap::Process process = {firstFrame, frames,  tempo < 0 ? nullptr : &transport, &input, &output, 1, 1,
                           &inputs.list, &outputs.list};
  return plugin->process(plugin, &process);
}

void ClapInstance::flush(const std::vector<TimedEvent>& events) {
  InputList inputs;
  // No audio runs here, so each event gets time 0 and its own frame is ignored. Edits the plug-in
  // sends back are recorded from frame 0.
  for (const TimedEvent& e : events) inputs.add(e, 0);
  OutputList outputs(&record, 0);
  params->flush(plugin, &inputs.list, &outputs.list);
}

bool ClapInstance::saveState(std::vector<uint8_t>& bytes) {
  ByteStream stream;
  stream.out = &bytes;
  clap::OutputStream out = {&stream, ByteStream::write};
  // Without the state extension this returns false and leaves bytes as they were.
  return state && state->save(plugin, &out);
}

bool ClapInstance::loadState(const std::vector<uint8_t>& bytes, size_t chunk) {
  ByteStream stream;
  stream.in = &bytes;
  // A small chunk forces the plug-in to call read repeatedly, which a load that expects the whole
  // state at once does not survive.
  stream.chunk = chunk;
  clap::InputStream in = {&stream, ByteStream::read};
  return state && state->load(plugin, &in);
}
