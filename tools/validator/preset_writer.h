// The presets section's second process: saves the store file over and over, generation after
// generation, and tells the section through shared memory how far it got, so that the section
// can kill it in the middle of a save or load the file while it writes.
#pragma once

#include <windows.h>

namespace stress {

struct WriterProgress {
  volatile LONG ready;      // set once the writer has made its lists and is about to save
  volatile LONG started;    // generation of the save under way
  volatile LONG saved;      // generation of the last save that returned
  volatile LONG saves;      // saves that returned
  volatile LONG failedSaves;  // saves the store reported as not written
};

// Name of the mapping for a given owner process; both sides make it with this.
inline void writerMappingName(DWORD ownerProcessId, char* name, int size) {
  wsprintfA(name, "qzvalidate-preset-writer-%lu", ownerProcessId);
}

}  // namespace stress
