// An exclusive lock on a file, across processes and between two holders in one process: every
// change of the store file is made holding it on a lock file beside the store. The system lets
// go of it with the process that holds it, so a holder killed in the middle of a change blocks
// no one, and a lock file left behind is no lock.
#pragma once

#include <memory>
#include <string>

namespace presets {

class FileLock {
public:
  virtual ~FileLock() = default;  // lets go of the lock
};

// Held: the lock is in held. Busy: another holder kept it for the whole wait. NoFile: the file
// can neither be opened nor made (a folder where no file can be made).
enum class LockOutcome { Held, Busy, NoFile };

// Takes the lock on path, making the file when it is missing (opened for reading alone where it
// cannot be written), waiting up to waitMs for another holder to let go. The Windows form keeps
// painting the calling thread's windows while it waits, so that no window freezes.
LockOutcome lockFileExclusive(const std::string& path, int waitMs, std::unique_ptr<FileLock>& held);

}  // namespace presets
