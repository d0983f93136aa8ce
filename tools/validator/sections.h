// The validator's sections. Each runs in its own child process (so one crash or hang is
// reported and the others still run), prints its figures and counts its failures.
#pragma once

#include <cstdint>
#include <string>

// How hard a run pushes: the gate is bounded to fit the test command, the soak is long.
struct Scale {
  bool soak = false;
  int lifecycleCycles = 50;
  int editorCycles = 203;  // 29 of each variant, about 0.2 s each under Wine; the soak runs 1001
  double threadSeconds = 5.0;
  double instanceSeconds = 3.0;
  int automationBlocksPerRate = 400;  // 32-frame sub-blocks
  int randomBlocksPerRate = 60;
  uint32_t seed = 20261222;
};

struct RunContext {
  std::string dllPath;
  Scale scale;
};

void runLifecycle(const RunContext& run);
void runDispatcher(const RunContext& run);
void runProcessing(const RunContext& run);
void runAutomation(const RunContext& run);
void runHostile(const RunContext& run);
void runThreads(const RunContext& run);
void runInstances(const RunContext& run);
void runRealtime(const RunContext& run);
void runEditor(const RunContext& run);
void runPresets(const RunContext& run);
// The CLAP front end (check_clap.cpp): the same gate for a .clap module.
void runClapLifecycle(const RunContext& run);
void runClapHostile(const RunContext& run);
void runClapThreads(const RunContext& run);
void runClapEditor(const RunContext& run);

struct SectionEntry {
  const char* name;
  void (*run)(const RunContext&);
  double gateTimeoutSeconds;  // the parent kills a child that takes longer (a hang)
};

// The sections for a VST 2 DLL, and for a CLAP module.
struct SectionTable {
  const SectionEntry* entries;
  int count;
};
SectionTable sectionsFor(const std::string& pluginPath);
