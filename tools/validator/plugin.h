// The validator's host side: loads the DLL like a host, answers the host callback per instance
// (version, automation, a settable or absent transport), and wraps every call into the effect
// with a check that the floating-point control state comes back unchanged.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "fp_state.h"
#include "vst2/vst2.h"

typedef AEffect*(VSTCALL* PluginMain)(audioMasterCallback);

// How the host answers audioMasterGetTime.
enum class TimeAnswer { None, Tempo };

struct HostContext {
  std::atomic<int> timeAnswer{static_cast<int>(TimeAnswer::Tempo)};
  double tempo = 120.0;
  int32_t timeFlags = kVstTempoValid | kVstTransportPlaying;
  double sampleRate = 44100.0;
  VstTimeInfo timeInfo = {};
  std::atomic<int64_t> calls[64];
  std::atomic<int64_t> unknownCalls{0};
  std::atomic<int32_t> lastAutomateIndex{-1};
  HostContext() {
    for (auto& c : calls) c.store(0);
  }
  int64_t count(int32_t opcode) const { return opcode >= 0 && opcode < 64 ? calls[opcode].load() : 0; }
};

class PluginLibrary {
public:
  explicit PluginLibrary(const std::string& path) : path_(path) {}
  ~PluginLibrary() { unload(); }
  bool load();
  void unload();
  bool loaded() const { return module_ != nullptr; }
  HMODULE module() const { return module_; }
  PluginMain entry() const { return entry_; }
  const std::string& path() const { return path_; }

private:
  std::string path_;
  HMODULE module_ = nullptr;
  PluginMain entry_ = nullptr;
};

// One effect instance. All calls go through here so that every one is FP-state checked.
class Instance {
public:
  Instance() = default;
  ~Instance() { close(); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // main() with our callback; false (and a failure printed) when the DLL gives no effect.
  bool create(const PluginLibrary& library);
  // effOpen, rate, block size, mains on: the usual host start.
  bool start(const PluginLibrary& library, float rate, int32_t blockSize);
  void close();  // effClose if the effect exists

  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);
  void setParameter(int32_t index, float value);
  float getParameter(int32_t index);
  void processReplacing(float** in, float** out, int32_t frames);
  void process(float** in, float** out, int32_t frames);
  std::string text(int32_t opcode, int32_t index);  // a parameter or program text

  void setRate(float rate) { host.sampleRate = rate; dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
  void mains(bool on) { dispatch(effMainsChanged, 0, on ? 1 : 0); }

  AEffect* effect = nullptr;
  HostContext host;
  int64_t calls = 0;  // calls made into the effect by this instance
};

// The host callback every instance gets.
intptr_t VSTCALL validatorHostCallback(AEffect* effect, int32_t opcode, int32_t index,
                                       intptr_t value, void* ptr, float opt);

// Brackets one call into the plug-in: the FP control state after must equal the state before
// (a fault is reported and the state put back).
class FpCheck {
public:
  explicit FpCheck(const char* what);
  ~FpCheck();
  FpCheck(const FpCheck&) = delete;
  FpCheck& operator=(const FpCheck&) = delete;

private:
  const char* what_;
  FpState before_;
};

// Set when the FP state around a call into the DLL differs; counted per process.
int64_t fpStateFaults();
int64_t fpStateChecks();

// Unix paths become Wine's Z: drive.
std::string windowsPath(const std::string& path);
