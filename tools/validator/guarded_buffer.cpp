#include "guarded_buffer.h"

#include <windows.h>

namespace {
constexpr size_t kPage = 4096;
}

void GuardedBuffer::allocate(int32_t frames, GuardSide side) {
  release();
  size_t bytes = static_cast<size_t>(frames) * sizeof(float);
  size_t dataPages = (bytes + kPage - 1) / kPage;
  if (dataPages == 0) dataPages = 1;
  // [guard][data pages][guard]: both neighbours of the data pages are no-access.
  size_t total = (dataPages + 2) * kPage;
  auto* base = static_cast<char*>(VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!base) return;
  DWORD old;
  VirtualProtect(base, kPage, PAGE_NOACCESS, &old);
  VirtualProtect(base + (dataPages + 1) * kPage, kPage, PAGE_NOACCESS, &old);
  region_ = base;
  char* first = base + kPage;
  char* end = first + dataPages * kPage;
  data_ = side == GuardSide::BeforeStart ? reinterpret_cast<float*>(first)
                                         : reinterpret_cast<float*>(end - bytes);
  frames_ = frames;
}

void GuardedBuffer::release() {
  if (region_) VirtualFree(region_, 0, MEM_RELEASE);
  region_ = nullptr;
  data_ = nullptr;
  frames_ = 0;
}

void GuardedBuffer::fill(float value) {
  for (int32_t i = 0; i < frames_; ++i) data_[i] = value;
}
