// The preset section reader and the store on any file: no crash, ids unique and clear of the
// fixed commands, and a save followed by a load loses no preset that was read. Files with NUL
// bytes or a UTF-8 byte-order mark after their start are left out of that last check: a rewrite
// changes what they say, with the system's services as well (see fuzz_ini.cpp).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "memory_ini.h"
#include "presets/preset_store.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

class FuzzPlatform : public presets::SystemPresetPlatform {
public:
  presets::IniLayer& ini() override { return memory; }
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
  MemoryIni memory;
  bool answerYes = false;
};

// Text that starts and ends with the same quote loses the quotes on every read: such a field
// cannot survive a save in any INI file, so it is left out of the comparison.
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
  platform.memory.setFile("mem/qzDelayVST.ini", ours + input);
  platform.memory.setFile("mem/import.ini", input + "\n" + ours);

  presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
  store.load(presets::kIdentifier, presets::kStoreFileName);
  checkIds(store);
  store.importFile("mem/import.ini");
  checkIds(store);
  store.sort();

  store.save();
  if (input.find('\0') != std::string::npos || input.find("\xEF\xBB\xBF") != std::string::npos) return 0;
  presets::PresetStore reloaded(nullptr, nullptr, presets::kPluginName, platform);
  reloaded.load(presets::kIdentifier, presets::kStoreFileName);
  std::vector<bool> matched(reloaded.presets.size(), false);
  for (const auto& preset : store.presets) {
    if (quoted(preset->name) || quoted(preset->bank) || quoted(preset->data)) continue;
    bool found = false;
    for (size_t i = 0; i < reloaded.presets.size() && !found; ++i) {
      if (!matched[i] && same(*preset, *reloaded.presets[i])) found = matched[i] = true;
    }
    check(found);
  }
  return 0;
}
