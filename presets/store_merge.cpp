#include "store_merge.h"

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
    if (equalsIgnoringCase(held->name, preset.name) && equalsIgnoringCase(held->bank, preset.bank) &&
        equalsIgnoringCase(held->data, preset.data))
      return true;
  }
  return false;
}

}  // namespace

MergeResult mergeStoreFiles(IniLayer& ini, const char* target, const char* other,
                            const FileIdentity& identity) {
  MergeResult result;
  FileOwner targetOwner = checkIdentifier(ini, target, identity.identifier);
  if (targetOwner == FileOwner::Other) {
    result.outcome = MergeResult::Outcome::TargetNotOurs;
    return result;
  }
  FileOwner otherOwner = checkIdentifier(ini, other, identity.identifier);
  if (otherOwner == FileOwner::Other) {
    result.outcome = MergeResult::Outcome::OtherNotOurs;
    return result;
  }
  PresetList merged;
  if (targetOwner == FileOwner::Ours) merged = readAll(ini, target);
  result.kept = static_cast<int>(merged.size());
  PresetList incoming;
  if (otherOwner == FileOwner::Ours) incoming = readAll(ini, other);
  for (auto& preset : incoming) {
    if (contains(merged, *preset)) {
      ++result.skipped;
    } else {
      merged.push_back(std::move(preset));
      ++result.added;
    }
  }
  bool written = writeStoreFile(ini, target, merged, identity);
  ini.flush(target);
  if (!written) result.outcome = MergeResult::Outcome::WriteFailed;
  return result;
}

}  // namespace presets
