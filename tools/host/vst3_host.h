// The host side of our VST 3 harness: loads a module (a bundle folder or the module file) as a
// host does, makes instances through its factory, and gives them what a host gives: a host
// context, a component handler that records the edits, memory streams for the state, parameter
// change queues and a process context. Natively (dlopen) and under Wine (LoadLibrary).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vst3/vst3_api.h"

namespace vst3host {

// The system folder of a bundle this host loads from: "x86_64-win", "x86-win", "x86_64-linux"...
const char* bundleSystem();

// The module's file for a bundle folder (Contents/<system>/...); any other path as given.
std::string modulePath(const std::string& path);

// The system's part of loading a module (vst3_module_win.cpp, vst3_module_posix.cpp): the
// library, a symbol of it, and the module entry and exit the system's VST 3 hosts call
// (InitDll and ExitDll on Windows, optional there; ModuleEntry and ModuleExit on Linux).
void* openLibrary(const std::string& file, std::string& error);
void closeLibrary(void* library);
void* findSymbol(void* library, const char* name);
bool enterModule(void* library, std::string& error);
void leaveModule(void* library);

class Module {
public:
  Module() = default;
  ~Module() { unload(); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Loads the library, calls its module entry and takes its factory; false with a reason.
  bool load(const std::string& path, std::string& error);
  void unload();
  v3_plugin_factory** factory() const { return factory_; }
  // The entry point by name (null when the module does not export it).
  void* symbol(const char* name) const;

private:
  void* library_ = nullptr;
  v3_plugin_factory** factory_ = nullptr;
};

// A memory stream for a plug-in's state (IBStream).
class MemoryStream {
public:
  MemoryStream();
  v3_bstream** face() { return reinterpret_cast<v3_bstream**>(&face_); }
  std::vector<uint8_t> bytes;
  int64_t position = 0;
  int32_t readLimit = 0x7FFFFFFF;  // the most one read gives (hosts that hand out pieces)

private:
  vst3::Face face_;
};

// One call the component handler heard, in the order it came.
struct EditCall {
  enum Kind { Begin, Perform, End, Restart } kind;
  v3_param_id id;
  double value;
};

// The host's IComponentHandler (and IComponentHandler2, for the project's changed mark):
// records every call.
class ComponentHandler {
public:
  ComponentHandler();
  v3_component_handler** face() { return reinterpret_cast<v3_component_handler**>(&face_); }
  v3_component_handler2** face2() { return reinterpret_cast<v3_component_handler2**>(&face2_); }
  std::vector<EditCall> calls;
  int32_t dirtyMarks = 0;  // set_dirty(true) calls
  std::atomic<int32_t> refs{0};

private:
  vst3::Face face_;
  vst3::Face face2_;
};

// The host context handed to initialize (IHostApplication).
class HostApplication {
public:
  HostApplication();
  v3_funknown** face() { return reinterpret_cast<v3_funknown**>(&face_); }

private:
  vst3::Face face_;
};

// The host's frame for a view (IPlugFrame), with the run loop a Linux view asks it for
// (IRunLoop): the timers the view registers, which the host's window thread fires.
class PlugFrame {
public:
  PlugFrame();
  v3_plugin_frame** face() { return reinterpret_cast<v3_plugin_frame**>(&frame_); }
  v3_run_loop** runLoop() { return reinterpret_cast<v3_run_loop**>(&runLoop_); }
  // Calls every registered timer once, as the host's loop does when their time comes.
  void fireTimers();
  // The loop itself (POSIX) for about `milliseconds`, as a host's window thread runs it: each
  // timer at its period, and a registered descriptor's handler as soon as the descriptor is
  // readable.
  void run(int milliseconds);
  // The handlers of the registered descriptors that are readable now (POSIX), waiting up to
  // `milliseconds` for one; how many were called.
  int runReadyFds(int milliseconds = 0);
  struct Timer {
    v3_timer_handler** handler;
    uint64_t milliseconds;
  };
  std::vector<Timer> timers;
  std::vector<std::pair<v3_event_handler**, int>> eventHandlers;
  bool refusesEventHandlers = false;  // a run loop that takes timers only, as some hosts' do
  int32_t eventCalls = 0;             // on_fd_is_set calls that run made
  int32_t resizeRequests = 0;
  std::atomic<int32_t> runLoopRefs{0};

private:
  vst3::Face frame_;
  vst3::Face runLoop_;
};

// The parameter changes of one process call: one queue per parameter, points in offset order.
class ParameterChanges {
public:
  ParameterChanges();
  ~ParameterChanges();
  v3_param_changes** face() { return reinterpret_cast<v3_param_changes**>(&face_); }
  void add(v3_param_id id, int32_t offset, double value);
  void clear();
  bool empty() const { return queues.empty(); }

  struct Queue {
    vst3::Face face;
    v3_param_id id;
    std::vector<std::pair<int32_t, double>> points;
  };
  std::vector<std::unique_ptr<Queue>> queues;

private:
  vst3::Face face_;
};

// One plug-in instance with the host's objects it talks to.
class Instance {
public:
  Instance() = default;
  ~Instance() { destroy(); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Creates the first audio effect class of the factory, initializes it and its controller
  // (the component itself, or the controller class it names) and gives it the handler.
  bool create(const Module& module, std::string& error);
  // Setup at the rate and block size, stereo buses, active and processing.
  bool start(double rate, int32_t maxBlock, std::string& error);
  void stop();
  void destroy();

  // One process call of `frames` in and out (the same buffers for in-place processing), with
  // the changes of the call and the transport: a tempo in BPM, or none when tempo <= 0.
  v3_result process(float** inputs, float** outputs, int32_t frames, ParameterChanges* changes, double tempo);

  // The controller's view of the parameters.
  int32_t parameterCount();
  bool parameterInfo(int32_t index, v3_param_info& info);
  // -1 when no parameter has this title.
  int32_t findParameter(const std::string& title);
  std::string text(v3_param_id id, double value);
  bool parse(v3_param_id id, const std::string& text, double& value);
  void setNormalized(v3_param_id id, double value);
  double normalized(v3_param_id id);

  bool saveState(MemoryStream& component, MemoryStream& controller);
  bool loadState(MemoryStream& component, MemoryStream& controller);

  v3_component** component = nullptr;
  v3_audio_processor** processor = nullptr;
  v3_edit_controller** controller = nullptr;
  bool controllerIsComponent = false;
  ComponentHandler handler;
  HostApplication application;
  v3_process_context context = {};
  bool active = false;
};

}  // namespace vst3host
