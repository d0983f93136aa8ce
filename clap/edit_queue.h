// The editor's changes on their way to the host: the window thread pushes gesture begins, values
// and gesture ends; the next process() or flush() takes them out, in order, as output events.
// One writer and one reader at a time, without a lock; a full queue drops what does not fit and
// says so, and the writer then has the host read every value again.
#pragma once

#include <atomic>
#include <cstdint>

struct HostEdit {
  uint16_t type;  // clap::kEventParamValue, ...GestureBegin, ...GestureEnd
  uint32_t paramId;
  double value;
};

class EditQueue {
public:
  static constexpr uint32_t kCapacity = 1024;

  // Window thread. False when the queue is full and the edit is dropped.
  bool push(const HostEdit& edit) {
    const uint32_t tail = writeAt.load(std::memory_order_relaxed);
    if (tail - readAt.load(std::memory_order_acquire) >= kCapacity) return false;
    slots[tail % kCapacity] = edit;
    writeAt.store(tail + 1, std::memory_order_release);
    return true;
  }

  // The reader's thread: the oldest edit, if any, left in the queue until popped (an edit the
  // host would not take is offered first next time).
  bool front(HostEdit& edit) const {
    const uint32_t head = readAt.load(std::memory_order_relaxed);
    if (head == writeAt.load(std::memory_order_acquire)) return false;
    edit = slots[head % kCapacity];
    return true;
  }
  void pop() {
    readAt.store(readAt.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

private:
  HostEdit slots[kCapacity] = {};
  std::atomic<uint32_t> writeAt{0};
  std::atomic<uint32_t> readAt{0};
};
