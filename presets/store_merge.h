// Joins two store files into one: the installer's step when the 32-bit and the 64-bit
// plug-in come to share one store and each folder already holds one.
#pragma once

#include "preset_format.h"
#include "preset_platform.h"

namespace presets {

struct MergeResult {
  enum class Outcome { Merged, TargetNotOurs, OtherNotOurs, WriteFailed };
  Outcome outcome = Outcome::Merged;
  int kept = 0;     // presets the target held
  int added = 0;    // presets of the other file that were new to it
  int skipped = 0;  // presets of the other file already there (same name, bank and data)
};

// Adds to target every preset of other whose name, bank and data (ignoring case, as the
// import does) are not in target yet, and writes target back (read and written whole, as the
// store does). Files of another plug-in are left alone; a file without any identifier counts as
// an empty store.
MergeResult mergeStoreFiles(PresetPlatform& platform, const char* target, const char* other,
                            const FileIdentity& identity);

}  // namespace presets
