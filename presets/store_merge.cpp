#include "store_merge.h"

#include <string>

#include "portable_ini.h"

namespace presets {

namespace {

PresetList readAll(IniLayer& ini, const char* file) {
  PresetList list;
  for (int number = 1;; ++number) {
    Preset preset;
    if (!readPresetSection(ini, file, number, preset)) return list;
    list.push_back(std::make_unique<Preset>(preset));
  }
}

bool contains(const PresetList& list, const Preset& preset) {
  for (const auto& held : list) {
    if (equalsIgnoringCase(held->name, preset.name) &&
        equalsIgnoringCase(held->bank, preset.bank) && equalsIgnoringCase(held->data, preset.data))
      return true;
  }
  return false;
}

// A file read whole into memory; a missing file is an empty one.
DocumentIni readDocument(PresetPlatform& platform, const char* file) {
  std::string contents;
  FileStamp stamp;
  if (platform.readWholeFile(file, contents, stamp) != FileRead::Read) contents.clear();
  return DocumentIni(parseIni(contents.data(), contents.size()));
}

}  // namespace

MergeResult mergeStoreFiles(PresetPlatform& platform, const char* target, const char* other,
                            const FileIdentity& identity) {
  MergeResult result;
  DocumentIni targetIni = readDocument(platform, target);
  DocumentIni otherIni = readDocument(platform, other);
  FileOwner targetOwner = checkIdentifier(targetIni, target, identity.identifier);
  if (targetOwner == FileOwner::Other) {
    result.outcome = MergeResult::Outcome::TargetNotOurs;
    return result;
  }
  FileOwner otherOwner = checkIdentifier(otherIni, other, identity.identifier);
  if (otherOwner == FileOwner::Other) {
    result.outcome = MergeResult::Outcome::OtherNotOurs;
    return result;
  }
  PresetList merged;
  if (targetOwner == FileOwner::Ours) merged = readAll(targetIni, target);
  result.kept = static_cast<int>(merged.size());
  PresetList incoming;
  if (otherOwner == FileOwner::Ours) incoming = readAll(otherIni, other);
  for (auto& preset : incoming) {
    if (contains(merged, *preset)) {
      ++result.skipped;
    } else {
      merged.push_back(std::move(preset));
      ++result.added;
    }
  }
  writeStoreFile(targetIni, target, merged, identity);
  if (targetIni.changed() && !platform.writeWholeFile(target, serializeIni(targetIni.document())))
    result.outcome = MergeResult::Outcome::WriteFailed;
  return result;
}

}  // namespace presets
