#include "fp_state.h"

#include <atomic>

#include "report.h"

namespace {
std::atomic<int64_t> fpFaults{0};
std::atomic<int64_t> fpChecks{0};
}  // namespace

FpCheck::~FpCheck() {
  FpState after = readFpState();
  ++fpChecks;
  if (after != before_) {
    ++fpFaults;
    CHECK(false, "%s changed the FP control state: MXCSR %08x -> %08x, x87 CW %04x -> %04x",
          what_, before_.mxcsr, after.mxcsr, before_.x87, after.x87);
    writeFpState(before_);  // so that one fault is not reported by every later call
  }
}

int64_t fpStateFaults() { return fpFaults.load(); }
int64_t fpStateChecks() { return fpChecks.load(); }
