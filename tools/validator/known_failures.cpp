#include "known_failures.h"

#include <cstdio>
#include <cstring>

namespace {

const KnownFailure kKnownFailures[] = {
    {"none", "-", "placeholder: no fault is open"},
};

}  // namespace

const KnownFailure* findKnownFailure(const char* id) {
  for (const KnownFailure& known : kKnownFailures)
    if (std::strcmp(known.id, id) == 0) return &known;
  return nullptr;
}

void printKnownFailures() {
  for (const KnownFailure& known : kKnownFailures) {
    if (std::strcmp(known.id, "none") == 0) continue;
    std::printf("  known failure %s (%s): %s\n", known.id, known.where, known.what);
  }
}
