// Float buffers placed against no-access pages, so that a read or write one sample past
// the end (or before the start) faults at once instead of corrupting the heap quietly.
#pragma once

#include <cstdint>

enum class GuardSide { AfterEnd, BeforeStart };

class GuardedBuffer {
public:
  GuardedBuffer() = default;
  GuardedBuffer(int32_t frames, GuardSide side) { allocate(frames, side); }
  ~GuardedBuffer() { release(); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  void allocate(int32_t frames, GuardSide side);
  void release();
  float* data() const { return data_; }
  int32_t frames() const { return frames_; }
  void fill(float value);
  // A buffer of 0 frames still has an address: the first byte of the guard page.

private:
  void* region_ = nullptr;
  float* data_ = nullptr;
  int32_t frames_ = 0;
};

// Two channels of guarded buffers.
struct GuardedStereo {
  GuardedBuffer channel[2];
  float* pointers[2] = {nullptr, nullptr};
  void allocate(int32_t frames, GuardSide side) {
    for (int c = 0; c < 2; ++c) {
      channel[c].allocate(frames, side);
      pointers[c] = channel[c].data();
    }
  }
  void fill(float value) {
    channel[0].fill(value);
    channel[1].fill(value);
  }
};
