// The host side of our harness: a VST 2 host callback with settable transport, recorded
// automation, and the info / render / gen commands. Shared by the Windows harness, which loads
// the DLL, and the native renderer, which links the effect in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vst2/vst2.h"

struct AutomationEvent {
  int32_t index;
  float value;
};

// One of the calls a host records for its undo and automation lanes, in the order it came.
struct EditCall {
  int32_t opcode;  // audioMasterAutomate, audioMasterBeginEdit or audioMasterEndEdit
  int32_t index;
  float value;
};

struct HostState {
  bool giveTime = true;       // answer audioMasterGetTime at all
  double tempo = 120.0;       // BPM reported in the time info
  int32_t timeFlags = kVstTempoValid | kVstTransportPlaying;
  VstTimeInfo timeInfo = {};  // the record handed out
  std::vector<AutomationEvent> automation;
  std::vector<EditCall> editCalls;
  int32_t getTimeCalls = 0;
};

HostState& hostState();
intptr_t VSTCALL hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt);

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f);

// Finds a parameter by the name the plug-in reports; -1 when there is none.
int32_t findParameter(AEffect* effect, const std::string& name);
// "Key=0.5" sets a normalized value, "Key=step:50" a step.
bool applySetting(AEffect* effect, const std::string& setting, std::string& error);

void printInfo(AEffect* effect);

// Loads a plug-in; the native renderer ignores the path. Null with a reason on failure.
typedef AEffect* (*PluginLoader)(const std::string& path, std::string& error);

// The command line of both tools: `tool <command> [plugin] args...`.
int hostMain(int argc, char** argv, PluginLoader loader, bool takesPluginPath, const char* toolName);
