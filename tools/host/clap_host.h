// The host side of our CLAP harness: loads a .clap module by path, makes an instance with a host
// of our own (params, state, tail, timer and fd extensions; every call it receives recorded),
// and drives it as hosts do: parameter events at their frames, a transport with a tempo, audio
// blocks of any length, in place or not, state saved and loaded. Natively and under Wine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clap/clap_abi.h"

// What the instance sent the host: its output events, and the host calls it made.
struct HostRecord {
  struct Edit {
    uint16_t type;
    uint32_t paramId;
    double value;
    int64_t frame;  // the block's first frame plus the event's time
  };
  std::vector<Edit> edits;
  int flushRequests = 0;
  int rescans = 0;
  int tailChanges = 0;
  int markDirty = 0;
};

class ClapModule {
public:
  ~ClapModule();
  // Loads the module and runs its entry's init; false with a reason.
  bool load(const std::string& path, std::string& error);
  const clap::PluginEntry* entry() const { return entry_; }
  const clap::PluginFactory* factory() const { return factory_; }

private:
  void* handle_ = nullptr;
  const clap::PluginEntry* entry_ = nullptr;
  const clap::PluginFactory* factory_ = nullptr;
};

// A parameter change or a tempo at a frame of the whole render.
struct TimedEvent {
  int64_t frame;
  bool isTempo;
  uint32_t paramId;
  double value;  // the plain value, or the tempo in BPM
};

class ClapInstance {
public:
  ClapInstance();
  ~ClapInstance();
  ClapInstance(const ClapInstance&) = delete;
  ClapInstance& operator=(const ClapInstance&) = delete;

  // create_plugin with the factory's first descriptor, then init; false with a reason.
  bool create(const ClapModule& module, std::string& error);
  bool activate(double rate, uint32_t maxFrames);
  void deactivate();

  const clap::Plugin* plugin = nullptr;
  const clap::PluginParams* params = nullptr;
  const clap::PluginAudioPorts* ports = nullptr;
  const clap::PluginState* state = nullptr;
  const clap::PluginTail* tail = nullptr;
  const clap::PluginLatency* latency = nullptr;
  const clap::PluginGui* gui = nullptr;

  // The parameter whose info has this name; kInvalidId when none.
  clap::Id findParam(const std::string& name) const;
  // "Key=value" (a plain value), "Key=step:N" (the plain value of the table's step N) or
  // "Key=text:TEXT" (through text_to_value); false with a reason.
  bool parseSetting(const std::string& setting, clap::Id& id, double& value, std::string& error) const;

  // One block of audio; events are those of this block, their frames relative to its start.
  // tempo < 0 gives no transport. Returns the process status.
  int32_t processBlock(float** in, float** out, uint32_t frames, const std::vector<TimedEvent>& events,
                       double tempo, int64_t firstFrame);
  // Events applied outside processing, through params.flush.
  void flush(const std::vector<TimedEvent>& events);

  // The host's timers and fd watches (the Linux editor's idle): what the plug-in registered, and
  // the host's loop calling them. Which of the two the host offers is set before create.
  struct Timer {
    clap::Id id;
    uint32_t periodMs;
  };
  struct FdWatch {
    int fd;
    uint32_t flags;
  };
  bool offerTimers = true;
  bool offerFds = true;
  std::vector<Timer> timers;
  std::vector<FdWatch> fdWatches;
  const clap::PluginTimerSupport* timerSupport = nullptr;
  const clap::PluginPosixFdSupport* fdSupport = nullptr;
  // on_timer of every timer registered.
  void runTimers();
  // on_fd of every watched fd with something to read now; how many were called.
  int runReadyFds();

  bool saveState(std::vector<uint8_t>& bytes);
  // reads: the most bytes the stream gives per read, to test a plug-in's read loop.
  bool loadState(const std::vector<uint8_t>& bytes, size_t chunk = 1 << 20);

  clap::Host host;
  HostRecord record;
  bool processing = false;
};
