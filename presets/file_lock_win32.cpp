// The store's lock on Windows: LockFileEx on a handle of its own, so that two holders in one
// process exclude each other as two processes do.
#include <windows.h>

#include "file_lock.h"

namespace presets {

namespace {

constexpr DWORD kSliceMs = 10;
constexpr int kPaintsPerSlice = 64;
// The one byte locked lies far past the end of any preset file: where the store file itself is
// the lock, the lock never stands in a reader's way (Windows locks bar reads of what they cover).
constexpr DWORD kLockedByte = 0x7fffff00;

OVERLAPPED lockedRange() {
  OVERLAPPED range = {};
  range.Offset = kLockedByte;
  return range;
}

class Win32FileLock : public FileLock {
public:
  explicit Win32FileLock(HANDLE file) : file(file) {}
  ~Win32FileLock() override {
    OVERLAPPED range = lockedRange();
    UnlockFileEx(file, 0, 1, 0, &range);
    CloseHandle(file);
  }

private:
  HANDLE file;
};

HANDLE openLockFile(const std::string& path) {
  const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return file;
}

// Waits one slice, painting this thread's windows meanwhile. Nothing but paints is dispatched
// (no input, no timers), so no second change of the store can begin inside the wait.
void waitPainting() {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, kSliceMs, QS_PAINT);
  MSG message;
  // A window that never validates its paint would be handed back for ever: a few per slice.
  for (int i = 0;
       i < kPaintsPerSlice && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT); ++i) {
    DispatchMessageA(&message);
  }
}

}  // namespace

LockOutcome lockFileExclusive(const std::string& path, int waitMs,
                              std::unique_ptr<FileLock>& held) {
  held.reset();
  HANDLE file = openLockFile(path);
  if (file == INVALID_HANDLE_VALUE) return LockOutcome::NoFile;
  const DWORD start = GetTickCount();
  for (;;) {
    OVERLAPPED range = lockedRange();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
      held = std::make_unique<Win32FileLock>(file);
      return LockOutcome::Held;
    }
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
    if (!busy || GetTickCount() - start >= static_cast<DWORD>(waitMs)) {
      CloseHandle(file);
      // A file system without locks is treated as a folder without a lock file.
      return busy ? LockOutcome::Busy : LockOutcome::NoFile;
    }
    waitPainting();
  }
}

}  // namespace presets
