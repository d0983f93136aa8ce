// qzpresetmerge: the installer's helper that joins a second store file into the shared one,
// with the plug-in's own preset code, reading and writing whole files as the store does.
//   qzpresetmerge <target.ini> <other.ini>
#include <cstdio>

#include "presets/preset_platform.h"
#include "presets/preset_store.h"
#include "presets/store_merge.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qzpresetmerge <target.ini> <other.ini>\n");
    return 2;
  }
  using Outcome = presets::MergeResult::Outcome;
  presets::MergeResult result =
      presets::mergeStoreFiles(presets::systemPresetPlatform(), argv[1], argv[2],
                               presets::FileIdentity{presets::kPluginName, presets::kIdentifier});
  switch (result.outcome) {
    case Outcome::Merged:
      std::printf("Presets merged into %s: %d kept, %d added, %d already there\n", argv[1], result.kept,
                  result.added, result.skipped);
      return 0;
    case Outcome::TargetNotOurs:
      std::fprintf(stderr, "%s is not a qz:Delay preset file: nothing merged\n", argv[1]);
      return 1;
    case Outcome::OtherNotOurs:
      std::fprintf(stderr, "%s is not a qz:Delay preset file: nothing merged\n", argv[2]);
      return 1;
    case Outcome::WriteFailed:
      std::fprintf(stderr, "%s could not be written\n", argv[1]);
      return 1;
  }
  return 1;
}
