// The preset section reader and the store on any file: no crash, ids unique and clear of the
// fixed commands, and a save followed by a load loses no preset that was read. Files with NUL
// bytes or a UTF-8 byte-order mark after their start are left out of that last check: a rewrite
// changes what they say, with the system's services as well (see fuzz_ini.cpp).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <map>

#include "presets/preset_store.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Files held in memory, so that a fuzzing run touches no disk.
class FuzzPlatform : public presets::SystemPresetPlatform {
public:
  presets::FileRead readWholeFile(const std::string& path, std::string& contents,
                                  presets::FileStamp& stamp) override {
    stamp = stampOf(path);
    auto found = files.find(path);
    if (found == files.end()) return presets::FileRead::Missing;
    contents = found->second;
    return presets::FileRead::Read;
  }
  bool writeWholeFile(const std::string& path, const std::string& contents) override {
    files[path] = contents;
    ++generation;
    return true;
  }
  presets::FileStamp stampOf(const std::string& path) override {
    presets::FileStamp stamp;
    auto found = files.find(path);
    if (found == files.end()) return stamp;
    stamp.exists = true;
    stamp.size = found->second.size();
    stamp.writeTime = generation;
    stamp.fileIndex = std::hash<std::string>()(path);
    return stamp;
  }
  bool fileExists(const std::string& path) override { return files.count(path) != 0; }
  bool replaceFile(const std::string& from, const std::string& to) override {
    auto found = files.find(from);
    if (found == files.end()) return false;
    files[to] = found->second;
    files.erase(from);
    ++generation;
    return true;
  }
  void removeFile(const std::string& path) override { files.erase(path); }
  presets::Reply showMessage(presets::WindowHandle, const char*, const char*,
                             presets::MessageKind kind) override {
    answerYes = !answerYes;
    if (kind == presets::MessageKind::Error) return presets::Reply::Ok;
    return answerYes ? presets::Reply::Yes : presets::Reply::No;
  }
  presets::StoreLocation storeLocation(const char*, presets::ModuleHandle) override {
    presets::StoreLocation location;
    location.fallbackFolder = "mem/";
    return location;
  }
  std::map<std::string, std::string> files;
  uint64_t generation = 0;
  bool answerYes = false;
};

// A data line that starts and ends with the same quote loses the quotes on every read: such a
// line cannot survive a save in any INI file, so it is left out of the comparison (names and
// banks are written so that they keep theirs).
std::string trimmed(const std::string& text);

bool quoted(const std::string& raw) {
  const std::string text = trimmed(raw);
  return text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0];
}

// A value cut by a NUL byte may end in white space, which the rewritten line loses; such white
// space is all that may change.
std::string trimmed(const std::string& text) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a'; };
  size_t begin = 0, end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool same(const presets::Preset& a, const presets::Preset& b) {
  return trimmed(a.name) == trimmed(b.name) && trimmed(a.bank) == trimmed(b.bank) &&
         trimmed(a.data) == trimmed(b.data) && a.version == b.version;
}

void checkIds(const presets::PresetStore& store) {
  for (size_t i = 0; i < store.presets.size(); ++i) {
    int32_t id = store.presets[i]->id;
    check(id > 3500 && id != 5000 && id != 5001 && id != 10500 && id != 10501);
    for (size_t j = 0; j < i; ++j) check(store.presets[j]->id != id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string ours = std::string("[Plug-in]\r\nCLSID=") + presets::kIdentifier + "\r\n";
  FuzzPlatform platform;
  platform.files["mem/qzDelayVST.ini"] = ours + input;
  platform.files["mem/import.ini"] = input + "\n" + ours;

  presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
  store.load(presets::kIdentifier, presets::kStoreFileName);
  checkIds(store);
  store.importFile("mem/import.ini");
  checkIds(store);
  store.sort();

  store.save();
  if (input.find('\0') != std::string::npos || input.find("\xEF\xBB\xBF") != std::string::npos)
    return 0;
  presets::PresetStore reloaded(nullptr, nullptr, presets::kPluginName, platform);
  reloaded.load(presets::kIdentifier, presets::kStoreFileName);
  std::vector<bool> matched(reloaded.presets.size(), false);
  for (const auto& preset : store.presets) {
    // A 127-character name in quotes needs two more on the disk and reads back cut.
    if (quoted(preset->data) || !presets::fitsNameBuffer(preset->name) ||
        !presets::fitsNameBuffer(preset->bank)) {
      continue;
    }
    bool found = false;
    for (size_t i = 0; i < reloaded.presets.size() && !found; ++i) {
      if (!matched[i] && same(*preset, *reloaded.presets[i])) found = matched[i] = true;
    }
    check(found);
  }
  return 0;
}
