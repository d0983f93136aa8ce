// What each check prints: a section header, figures, and failures that are loud and counted.
// Shared by every thread of a section, so the counters are atomics and printing is serialised.
#pragma once

#include <atomic>
#include <cstdint>

namespace report {

void beginSection(const char* name);
// "  figures: ..." lines: what a check did, in numbers.
void figure(const char* format, ...);
void note(const char* format, ...);

// Fails loudly unless ok. knownId names an entry of the known-failure list (see
// known_failures.h): such a failure is printed and counted apart, and does not fail the run.
bool expect(bool ok, const char* knownId, const char* format, ...);
#define CHECK(ok, ...) ::report::expect((ok), nullptr, __VA_ARGS__)
#define CHECK_KNOWN(id, ok, ...) ::report::expect((ok), (id), __VA_ARGS__)

// A section whose subject has not landed in the DLL yet: reported, never a failure.
void notYetAvailable(const char* what, const char* why);

// What the crash handler prints: the step the section was at.
void setStep(const char* format, ...);
const char* currentStep();
const char* currentSection();

int64_t failures();
int64_t knownFailures();
void flush();

}  // namespace report
