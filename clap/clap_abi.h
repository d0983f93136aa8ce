// The CLAP binary interface as a stereo effect meets it: the entry, the factory, the plug-in
// object, the process block and its events, and the extensions qz:Delay implements (params,
// audio ports, state, latency, tail, gui, timer and file-descriptor support). Written from the
// interface's published facts (CLAP 1.x, stable across 1.y); no header of the interface is used.
// Every function pointer uses the C calling convention of the platform.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define CLAPCALL __cdecl
#define CLAP_EXPORT __declspec(dllexport)
#else
#define CLAPCALL
#define CLAP_EXPORT __attribute__((visibility("default")))
#endif

namespace clap {

using Id = uint32_t;
constexpr Id kInvalidId = UINT32_MAX;

struct Version {
  uint32_t major, minor, revision;
};
// The interface version this plug-in is written against; hosts of any 1.x load it.
constexpr Version kVersion = {1, 2, 0};

// --- Host ---------------------------------------------------------------------------------

struct Host {
  Version clapVersion;
  void* hostData;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void*(CLAPCALL* getExtension)(const Host* host, const char* id);
  void(CLAPCALL* requestRestart)(const Host* host);
  void(CLAPCALL* requestProcess)(const Host* host);
  void(CLAPCALL* requestCallback)(const Host* host);
};

// --- Plug-in descriptor and object ---------------------------------------------------------

struct PluginDescriptor {
  Version clapVersion;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manualUrl;
  const char* supportUrl;
  const char* version;
  const char* description;
  const char* const* features;
};

struct Process;

struct Plugin {
  const PluginDescriptor* desc;
  void* pluginData;
  bool(CLAPCALL* init)(const Plugin* plugin);
  void(CLAPCALL* destroy)(const Plugin* plugin);
  bool(CLAPCALL* activate)(const Plugin* plugin, double sampleRate, uint32_t minFrames,
                           uint32_t maxFrames);
  void(CLAPCALL* deactivate)(const Plugin* plugin);
  bool(CLAPCALL* startProcessing)(const Plugin* plugin);
  void(CLAPCALL* stopProcessing)(const Plugin* plugin);
  void(CLAPCALL* reset)(const Plugin* plugin);
  int32_t(CLAPCALL* process)(const Plugin* plugin, const Process* process);
  const void*(CLAPCALL* getExtension)(const Plugin* plugin, const char* id);
  void(CLAPCALL* onMainThread)(const Plugin* plugin);
};

constexpr const char* kPluginFactoryId = "clap.plugin-factory";

struct PluginFactory {
  uint32_t(CLAPCALL* getPluginCount)(const PluginFactory* factory);
  const PluginDescriptor*(CLAPCALL* getPluginDescriptor)(const PluginFactory* factory,
                                                         uint32_t index);
  const Plugin*(CLAPCALL* createPlugin)(const PluginFactory* factory, const Host* host,
                                        const char* pluginId);
};

struct PluginEntry {
  Version clapVersion;
  bool(CLAPCALL* init)(const char* pluginPath);
  void(CLAPCALL* deinit)();
  const void*(CLAPCALL* getFactory)(const char* factoryId);
};

// --- Processing ----------------------------------------------------------------------------

enum ProcessStatus : int32_t {
  kProcessError = 0,
  kProcessContinue = 1,
  kProcessContinueIfNotQuiet = 2,
  kProcessTail = 3,
  kProcessSleep = 4,
};

struct AudioBuffer {
  float** data32;
  double** data64;
  uint32_t channelCount;
  uint32_t latency;
  uint64_t constantMask;
};

struct EventHeader {
  uint32_t size;  // the whole event, header included
  uint32_t time;  // sample offset in the block
  uint16_t spaceId;
  uint16_t type;
  uint32_t flags;
};

constexpr uint16_t kCoreEventSpace = 0;
enum EventType : uint16_t {
  kEventParamValue = 5,
  kEventParamMod = 6,
  kEventParamGestureBegin = 7,
  kEventParamGestureEnd = 8,
  kEventTransport = 9,
};

struct EventParamValue {
  EventHeader header;
  Id paramId;
  void* cookie;
  int32_t noteId;
  int16_t portIndex;
  int16_t channel;
  int16_t key;
  double value;  // plain, in the parameter's own units
};

struct EventParamGesture {
  EventHeader header;
  Id paramId;
};

// int64 fixed point: the real value is the stored one divided by 2^31.
using BeatTime = int64_t;
using SecTime = int64_t;

enum TransportFlags : uint32_t {
  kTransportHasTempo = 1,
  kTransportHasBeatsTimeline = 2,
  kTransportHasSecondsTimeline = 4,
  kTransportHasTimeSignature = 8,
  kTransportIsPlaying = 16,
};

struct EventTransport {
  EventHeader header;
  uint32_t flags;
  BeatTime songPosBeats;
  SecTime songPosSeconds;
  double tempo;  // BPM, valid with kTransportHasTempo
  double tempoInc;
  BeatTime loopStartBeats;
  BeatTime loopEndBeats;
  SecTime loopStartSeconds;
  SecTime loopEndSeconds;
  BeatTime barStart;
  int32_t barNumber;
  uint16_t tsigNum;
  uint16_t tsigDenom;
};

struct InputEvents {
  void* ctx;
  uint32_t(CLAPCALL* size)(const InputEvents* list);
  const EventHeader*(CLAPCALL* get)(const InputEvents* list, uint32_t index);
};

struct OutputEvents {
  void* ctx;
  bool(CLAPCALL* tryPush)(const OutputEvents* list, const EventHeader* event);
};

struct Process {
  int64_t steadyTime;
  uint32_t framesCount;
  const EventTransport* transport;  // null when the host is free-running
  const AudioBuffer* audioInputs;
  AudioBuffer* audioOutputs;
  uint32_t audioInputsCount;
  uint32_t audioOutputsCount;
  const InputEvents* inEvents;
  const OutputEvents* outEvents;
};

// --- Parameters ----------------------------------------------------------------------------

constexpr const char* kParamsExtension = "clap.params";
constexpr size_t kNameSize = 256;
constexpr size_t kPathSize = 1024;

enum ParamFlags : uint32_t {
  kParamIsStepped = 1u << 0,
  kParamIsPeriodic = 1u << 1,
  kParamIsHidden = 1u << 2,
  kParamIsReadonly = 1u << 3,
  kParamIsBypass = 1u << 4,
  kParamIsAutomatable = 1u << 5,
  kParamIsModulatable = 1u << 10,
  kParamRequiresProcess = 1u << 15,
  kParamIsEnum = 1u << 16,
};

struct ParamInfo {
  Id id;
  uint32_t flags;
  void* cookie;
  char name[kNameSize];
  char module[kPathSize];
  double minValue;
  double maxValue;
  double defaultValue;
};

struct PluginParams {
  uint32_t(CLAPCALL* count)(const Plugin* plugin);
  bool(CLAPCALL* getInfo)(const Plugin* plugin, uint32_t index, ParamInfo* info);
  bool(CLAPCALL* getValue)(const Plugin* plugin, Id id, double* value);
  bool(CLAPCALL* valueToText)(const Plugin* plugin, Id id, double value, char* text,
                              uint32_t capacity);
  bool(CLAPCALL* textToValue)(const Plugin* plugin, Id id, const char* text, double* value);
  void(CLAPCALL* flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// clang-format off
enum ParamRescanFlags : uint32_t { kRescanValues = 1, kRescanText = 2, kRescanInfo = 4, kRescanAll = 8 };
// clang-format on

struct HostParams {
  void(CLAPCALL* rescan)(const Host* host, uint32_t flags);
  void(CLAPCALL* clear)(const Host* host, Id id, uint32_t flags);
  void(CLAPCALL* requestFlush)(const Host* host);
};

// --- Audio ports ---------------------------------------------------------------------------

constexpr const char* kAudioPortsExtension = "clap.audio-ports";
constexpr const char* kPortStereo = "stereo";
enum AudioPortFlags : uint32_t { kPortIsMain = 1 };

struct AudioPortInfo {
  Id id;
  char name[kNameSize];
  uint32_t flags;
  uint32_t channelCount;
  const char* portType;
  Id inPlacePair;
};

struct PluginAudioPorts {
  uint32_t(CLAPCALL* count)(const Plugin* plugin, bool isInput);
  bool(CLAPCALL* get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

// --- State ---------------------------------------------------------------------------------

constexpr const char* kStateExtension = "clap.state";

struct InputStream {
  void* ctx;
  int64_t(CLAPCALL* read)(const InputStream* stream, void* buffer,
                          uint64_t size);  // 0 at the end, -1 error
};

struct OutputStream {
  void* ctx;
  int64_t(CLAPCALL* write)(const OutputStream* stream, const void* buffer,
                           uint64_t size);  // -1 error
};

struct PluginState {
  bool(CLAPCALL* save)(const Plugin* plugin, const OutputStream* stream);
  bool(CLAPCALL* load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState {
  void(CLAPCALL* markDirty)(const Host* host);
};

// --- Latency and tail ----------------------------------------------------------------------

constexpr const char* kLatencyExtension = "clap.latency";
struct PluginLatency {
  uint32_t(CLAPCALL* get)(const Plugin* plugin);
};

constexpr const char* kTailExtension = "clap.tail";
struct PluginTail {
  uint32_t(CLAPCALL* get)(const Plugin* plugin);  // INT32_MAX or more: endless
};
struct HostTail {
  void(CLAPCALL* changed)(const Host* host);
};

// --- GUI -----------------------------------------------------------------------------------

constexpr const char* kGuiExtension = "clap.gui";
constexpr const char* kWindowWin32 = "win32";
constexpr const char* kWindowX11 = "x11";

struct Window {
  const char* api;
  union {
    void* cocoa;
    unsigned long x11;
    void* win32;
    void* ptr;
  };
};

struct GuiResizeHints {
  bool canResizeHorizontally;
  bool canResizeVertically;
  bool preserveAspectRatio;
  uint32_t aspectRatioWidth;
  uint32_t aspectRatioHeight;
};

struct PluginGui {
  bool(CLAPCALL* isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
  bool(CLAPCALL* getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
  bool(CLAPCALL* create)(const Plugin* plugin, const char* api, bool isFloating);
  void(CLAPCALL* destroy)(const Plugin* plugin);
  bool(CLAPCALL* setScale)(const Plugin* plugin, double scale);
  bool(CLAPCALL* getSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
  bool(CLAPCALL* canResize)(const Plugin* plugin);
  bool(CLAPCALL* getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
  bool(CLAPCALL* adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
  bool(CLAPCALL* setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
  bool(CLAPCALL* setParent)(const Plugin* plugin, const Window* window);
  bool(CLAPCALL* setTransient)(const Plugin* plugin, const Window* window);
  void(CLAPCALL* suggestTitle)(const Plugin* plugin, const char* title);
  bool(CLAPCALL* show)(const Plugin* plugin);
  bool(CLAPCALL* hide)(const Plugin* plugin);
};

struct HostGui {
  void(CLAPCALL* resizeHintsChanged)(const Host* host);
  bool(CLAPCALL* requestResize)(const Host* host, uint32_t width, uint32_t height);
  bool(CLAPCALL* requestShow)(const Host* host);
  bool(CLAPCALL* requestHide)(const Host* host);
  void(CLAPCALL* closed)(const Host* host, bool wasDestroyed);
};

// --- Timers (the Linux editor pumps its X connection from the host's timer) -----------------

constexpr const char* kTimerSupportExtension = "clap.timer-support";
struct PluginTimerSupport {
  void(CLAPCALL* onTimer)(const Plugin* plugin, Id timerId);
};
struct HostTimerSupport {
  bool(CLAPCALL* registerTimer)(const Host* host, uint32_t periodMs, Id* timerId);
  bool(CLAPCALL* unregisterTimer)(const Host* host, Id timerId);
};

// --- File descriptors (the Linux editor's X connection, read as soon as events arrive) -------

constexpr const char* kPosixFdSupportExtension = "clap.posix-fd-support";
constexpr uint32_t kFdRead = 1;
constexpr uint32_t kFdWrite = 2;
constexpr uint32_t kFdError = 4;
struct PluginPosixFdSupport {
  void(CLAPCALL* onFd)(const Plugin* plugin, int fd, uint32_t flags);
};
struct HostPosixFdSupport {
  bool(CLAPCALL* registerFd)(const Host* host, int fd, uint32_t flags);
  bool(CLAPCALL* modifyFd)(const Host* host, int fd, uint32_t flags);
  bool(CLAPCALL* unregisterFd)(const Host* host, int fd);
};

// clang-format off
// The sizes and offsets the interface's facts give, for every word size we build.
#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(PluginEntry) == 40 && offsetof(PluginEntry, getFactory) == 32, "clap_plugin_entry");
static_assert(sizeof(PluginFactory) == 24, "clap_plugin_factory");
static_assert(sizeof(PluginDescriptor) == 88 && offsetof(PluginDescriptor, features) == 80, "clap_plugin_descriptor");
static_assert(sizeof(Host) == 88 && offsetof(Host, getExtension) == 56, "clap_host");
static_assert(sizeof(Plugin) == 96 && offsetof(Plugin, process) == 72, "clap_plugin");
static_assert(sizeof(Process) == 64 && offsetof(Process, transport) == 16 && offsetof(Process, inEvents) == 48, "clap_process");
static_assert(sizeof(AudioBuffer) == 32 && offsetof(AudioBuffer, constantMask) == 24, "clap_audio_buffer");
static_assert(sizeof(EventParamValue) == 56 && offsetof(EventParamValue, cookie) == 24 && offsetof(EventParamValue, value) == 48, "clap_event_param_value");
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, portType) == 272, "clap_audio_port_info");
static_assert(sizeof(PluginGui) == 120, "clap_plugin_gui");
static_assert(sizeof(Window) == 16, "clap_window");
static_assert(offsetof(ParamInfo, name) == 16, "clap_param_info");
#else
static_assert(sizeof(PluginEntry) == 24 && offsetof(PluginEntry, getFactory) == 20, "clap_plugin_entry");
static_assert(sizeof(PluginFactory) == 12, "clap_plugin_factory");
static_assert(sizeof(PluginDescriptor) == 48 && offsetof(PluginDescriptor, features) == 44, "clap_plugin_descriptor");
static_assert(sizeof(Host) == 48 && offsetof(Host, getExtension) == 32, "clap_host");
static_assert(sizeof(Plugin) == 48 && offsetof(Plugin, process) == 36, "clap_plugin");
static_assert(sizeof(Process) == 40 && offsetof(Process, transport) == 12 && offsetof(Process, inEvents) == 32, "clap_process");
static_assert(sizeof(AudioBuffer) == 24 && offsetof(AudioBuffer, constantMask) == 16, "clap_audio_buffer");
static_assert(sizeof(EventParamValue) == 48 && offsetof(EventParamValue, cookie) == 20 && offsetof(EventParamValue, value) == 40, "clap_event_param_value");
static_assert(sizeof(AudioPortInfo) == 276 && offsetof(AudioPortInfo, portType) == 268, "clap_audio_port_info");
static_assert(sizeof(PluginGui) == 60, "clap_plugin_gui");
static_assert(sizeof(Window) == 8, "clap_window");
static_assert(offsetof(ParamInfo, name) == 12, "clap_param_info");
#endif
static_assert(sizeof(EventHeader) == 16, "clap_event_header");
static_assert(sizeof(EventTransport) == 104 && offsetof(EventTransport, tempo) == 40 &&
                  offsetof(EventTransport, barNumber) == 96 && offsetof(EventTransport, tsigNum) == 100,
              "clap_event_transport");
static_assert(sizeof(ParamInfo) == 1320 && offsetof(ParamInfo, minValue) == 1296, "clap_param_info");
// clang-format on

}  // namespace clap
