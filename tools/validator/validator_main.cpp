// qzvalidate: a torture suite for the plug-in DLL, run under Wine.
//   qzvalidate <dll | .clap> [--soak] [--seed N] [--section NAME]
// Without --section every section runs in a child process of its own and a summary follows;
// exit code 0 when no section failed (known failures listed, not counted), 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "known_failures.h"
#include "plugin.h"
#include "report.h"
#include "sections.h"

const SectionEntry kVst2Sections[] = {
    {"lifecycle", runLifecycle, 120},   {"dispatcher", runDispatcher, 60},
    {"processing", runProcessing, 240}, {"automation", runAutomation, 240},
    {"hostile", runHostile, 120},       {"threads", runThreads, 120},
    {"instances", runInstances, 120},   {"realtime", runRealtime, 60},
    {"editor", runEditor, 180},         {"presets", runPresets, 60},
};
const SectionEntry kClapSections[] = {
    {"lifecycle", runClapLifecycle, 120}, {"hostile", runClapHostile, 120},
    {"threads", runClapThreads, 120},     {"editor", runClapEditor, 180},
};

SectionTable sectionsFor(const std::string& pluginPath) {
  const bool clap = pluginPath.size() > 5 && pluginPath.compare(pluginPath.size() - 5, 5, ".clap") == 0;
  if (clap) return {kClapSections, static_cast<int>(sizeof kClapSections / sizeof kClapSections[0])};
  return {kVst2Sections, static_cast<int>(sizeof kVst2Sections / sizeof kVst2Sections[0])};
}

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCrashed = 3;

LONG WINAPI reportCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  void* address = record->ExceptionAddress;
  HMODULE module = nullptr;
  char moduleName[MAX_PATH] = "?";
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(address), &module))
    GetModuleFileNameA(module, moduleName, sizeof moduleName);
  const char* base = std::strrchr(moduleName, '\\');
  std::printf("  CRASH [%s; %s]: exception %08lx at %p (%s+0x%lx)", report::currentSection(),
              report::currentStep(), record->ExceptionCode, address, base ? base + 1 : moduleName,
              static_cast<unsigned long>(static_cast<char*>(address) - reinterpret_cast<char*>(module)));
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
    std::printf(", %s of %p", record->ExceptionInformation[0] ? "write" : "read",
                reinterpret_cast<void*>(record->ExceptionInformation[1]));
  std::printf("\n");
  std::fflush(stdout);
  ExitProcess(kExitCrashed);
  return EXCEPTION_EXECUTE_HANDLER;
}

const SectionEntry* findSection(const SectionTable& table, const char* name) {
  for (int i = 0; i < table.count; ++i)
    if (std::strcmp(table.entries[i].name, name) == 0) return &table.entries[i];
  return nullptr;
}

int runOneSection(const SectionEntry& section, const RunContext& run) {
  SetUnhandledExceptionFilter(reportCrash);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  report::beginSection(section.name);
  DWORD start = GetTickCount();
  section.run(run);
  DWORD elapsed = GetTickCount() - start;
  report::note("%s: %lld failure(s), %lld known failure(s), FP state checked around %lld calls, %.1f s",
               section.name, static_cast<long long>(report::failures()),
               static_cast<long long>(report::knownFailures()),
               static_cast<long long>(fpStateChecks()), elapsed / 1000.0);
  report::flush();
  return report::failures() > 0 ? kExitFailed : 0;
}

// Runs one section in a child process; the child's output goes straight to ours.
int runChild(const char* exe, const SectionEntry& section, const RunContext& run, double* seconds) {
  char command[4096];
  std::snprintf(command, sizeof command, "\"%s\" \"%s\" --seed %u %s --section %s", exe,
                run.dllPath.c_str(), run.scale.seed, run.scale.soak ? "--soak" : "", section.name);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  std::fflush(stdout);
  DWORD start = GetTickCount();
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("  FAIL: could not start the section process (error %lu)\n", GetLastError());
    return kExitFailed;
  }
  double timeout = section.gateTimeoutSeconds * (run.scale.soak ? 20.0 : 1.0);
  DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout * 1000.0));
  DWORD code = kExitFailed;
  if (waited == WAIT_TIMEOUT) {
    std::printf("  FAIL [%s]: no end after %.0f s: hung or deadlocked; process killed\n", section.name, timeout);
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, 5000);
  } else {
    GetExitCodeProcess(process.hProcess, &code);
  }
  *seconds = (GetTickCount() - start) / 1000.0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return waited == WAIT_TIMEOUT ? kExitFailed : static_cast<int>(code);
}

int usage() {
  std::printf("usage: qzvalidate <plugin.dll | plugin.clap> [--soak] [--seed N] [--section NAME]\nsections:");
  for (const char* kind : {"x.dll", "x.clap"}) {
    const SectionTable table = sectionsFor(kind);
    std::printf("\n  %s:", kind + 2);
    for (int i = 0; i < table.count; ++i) std::printf(" %s", table.entries[i].name);
  }
  std::printf("\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  RunContext run;
  run.dllPath = argv[1];
  const char* only = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--soak") == 0) {
      run.scale.soak = true;
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      run.scale.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--section") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      return usage();
    }
  }
  if (run.scale.soak) {
    run.scale.lifecycleCycles = 500;
    run.scale.editorCycles = 1001;
    run.scale.threadSeconds = 30.0;
    run.scale.instanceSeconds = 30.0;
    run.scale.automationBlocksPerRate = 4000;
    run.scale.randomBlocksPerRate = 600;
  }
  const SectionTable table = sectionsFor(run.dllPath);
  if (only) {
    const SectionEntry* section = findSection(table, only);
    if (!section) return usage();
    return runOneSection(*section, run);
  }

  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::printf("qzvalidate: %s, %s run, seed %u\n", run.dllPath.c_str(), run.scale.soak ? "soak" : "gate",
              run.scale.seed);
  int failed = 0;
  double total = 0.0;
  std::vector<std::string> summary(table.count);
  for (int i = 0; i < table.count; ++i) {
    double seconds = 0.0;
    int code = runChild(exe, table.entries[i], run, &seconds);
    total += seconds;
    const char* verdict = code == 0 ? "ok" : code == kExitCrashed ? "CRASHED" : "FAILED";
    if (code != 0) ++failed;
    char line[96];
    std::snprintf(line, sizeof line, "%-11s %-8s %6.1f s", table.entries[i].name, verdict, seconds);
    summary[i] = line;
  }
  std::printf("== summary\n");
  for (const std::string& line : summary) std::printf("  %s\n", line.c_str());
  printKnownFailures();
  std::printf("qzvalidate: %d of %d sections failed, %.1f s\n", failed, table.count, total);
  return failed ? kExitFailed : 0;
}
