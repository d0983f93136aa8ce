// The store's lock on POSIX systems: flock, which belongs to one open file description, so that
// two holders in one process exclude each other as two processes do (fcntl's record locks
// belong to the process and would let a second store of the same process in).
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include "file_lock.h"

namespace presets {

namespace {

constexpr int kSliceMs = 10;

class PosixFileLock : public FileLock {
public:
  explicit PosixFileLock(int descriptor) : descriptor(descriptor) {}
  ~PosixFileLock() override {
    flock(descriptor, LOCK_UN);
    close(descriptor);
  }

private:
  int descriptor;
};

long elapsedMs(const timespec& since) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1000L + (now.tv_nsec - since.tv_nsec) / 1000000L;
}

}  // namespace

LockOutcome lockFileExclusive(const std::string& path, int waitMs,
                              std::unique_ptr<FileLock>& held) {
  held.reset();
  int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return LockOutcome::NoFile;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      held = std::make_unique<PosixFileLock>(descriptor);
      return LockOutcome::Held;
    }
    const bool busy = errno == EWOULDBLOCK || errno == EINTR;
    if (!busy || elapsedMs(start) >= waitMs) {
      close(descriptor);
      // A file system without locks is treated as a folder without a lock file.
      return busy ? LockOutcome::Busy : LockOutcome::NoFile;
    }
    usleep(kSliceMs * 1000);
  }
}

}  // namespace presets
