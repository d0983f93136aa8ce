// Faults found in the DLL and written up for their owners in the reliability findings note.
// A check marked with one of these ids reports the failure without failing the gate; once the
// owner has mended the fault the mark is removed and the check fails like any other.
#pragma once

struct KnownFailure {
  const char* id;
  const char* where;  // the file that holds the fault
  const char* what;
};

const KnownFailure* findKnownFailure(const char* id);
void printKnownFailures();
