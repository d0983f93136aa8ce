#include "report.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "known_failures.h"

namespace report {
namespace {

std::atomic<int64_t> failureCount{0};
std::atomic<int64_t> knownCount{0};
CRITICAL_SECTION printLock;
bool printLockReady = false;
char sectionName[64] = "(none)";
char stepText[256] = "(start)";
constexpr int64_t kPrintedFailuresMax = 25;  // later failures are counted, not printed

void lockPrint() {
  if (!printLockReady) {
    InitializeCriticalSection(&printLock);
    printLockReady = true;
  }
  EnterCriticalSection(&printLock);
}
void unlockPrint() { LeaveCriticalSection(&printLock); }

void printLine(const char* prefix, const char* format, va_list args) {
  lockPrint();
  std::fputs(prefix, stdout);
  std::vfprintf(stdout, format, args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  unlockPrint();
}

}  // namespace

void beginSection(const char* name) {
  std::snprintf(sectionName, sizeof sectionName, "%s", name);
  lockPrint();
  std::printf("== %s\n", name);
  std::fflush(stdout);
  unlockPrint();
}

void figure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printLine("  figures: ", format, args);
  va_end(args);
}

void note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  printLine("  ", format, args);
  va_end(args);
}

bool expect(bool ok, const char* knownId, const char* format, ...) {
  if (knownId) {
    const KnownFailure* known = findKnownFailure(knownId);
    if (ok) return true;
    int64_t n = ++knownCount;
    if (n <= kPrintedFailuresMax) {
      char prefix[160];
      std::snprintf(prefix, sizeof prefix, "  KNOWN FAILURE [%s, %s]: ", knownId,
                    known ? known->where : "unlisted");
      va_list args;
      va_start(args, format);
      printLine(prefix, format, args);
      va_end(args);
    }
    return false;
  }
  if (ok) return true;
  int64_t n = ++failureCount;
  if (n <= kPrintedFailuresMax) {
    char prefix[320];
    std::snprintf(prefix, sizeof prefix, "  FAIL [%s; %s]: ", sectionName, stepText);
    va_list args;
    va_start(args, format);
    printLine(prefix, format, args);
    va_end(args);
  } else if (n == kPrintedFailuresMax + 1) {
    lockPrint();
    std::printf("  FAIL: more failures follow; only their number is reported\n");
    std::fflush(stdout);
    unlockPrint();
  }
  return false;
}

void notYetAvailable(const char* what, const char* why) {
  lockPrint();
  std::printf("  NOT YET AVAILABLE: %s (%s)\n", what, why);
  std::fflush(stdout);
  unlockPrint();
}

void setStep(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(stepText, sizeof stepText, format, args);
  va_end(args);
}

const char* currentStep() { return stepText; }
const char* currentSection() { return sectionName; }
int64_t failures() { return failureCount.load(); }
int64_t knownFailures() { return knownCount.load(); }
void flush() { std::fflush(stdout); }

}  // namespace report
