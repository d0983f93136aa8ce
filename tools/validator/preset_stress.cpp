#include "preset_stress.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "presets/data_line.h"
#include "presets/portable_ini.h"
#include "signals.h"

namespace stress {

namespace {

// Case twins, punctuation and a long name: what a user's banks hold.
const char* const kBanks[] = {"Drums",  "drums",        "Vocals & Keys", "Guitar (clean)", "FX; odd",
                              "Pads",   "Synth.Leads",  "1990s",         "Zz last",        "a=b",
                              "Dub #2", "Very long bank name for the validator's presets, kept under 127"};
constexpr int kNumBanks = sizeof(kBanks) / sizeof(kBanks[0]);
const char kFiller[] = " - slow echo, wide, dark; ping-pong (x2) & a bit of diffusion!";

uint32_t mix(uint32_t seed, int number, int generation) {
  return seed * 2654435761u ^ static_cast<uint32_t>(number) * 40503u ^
         static_cast<uint32_t>(generation) * 2246822519u;
}

std::string nameFor(int number) {
  char head[32];
  std::snprintf(head, sizeof head, "Preset %04d", number);
  std::string name = head;
  int length = 11 + (number * 37) % 117;  // 11 .. 127 characters
  while (static_cast<int>(name.size()) < length) name += kFiller;
  name.resize(length);
  while (name.back() == ' ') name.back() = '.';  // the services trim trailing blanks
  return name;
}

bool expectKeys(const presets::IniSection& section, const char* const* keys, int count,
                std::string& problem) {
  bool ok = static_cast<int>(section.keys.size()) == count;
  for (int i = 0; ok && i < count; ++i) {
    ok = section.keys[i].hasValue && presets::equalsIgnoringCase(section.keys[i].name, keys[i]);
  }
  if (!ok) problem = "section [" + section.name + "] does not hold exactly its keys";
  return ok;
}

}  // namespace

std::string storePathIn(const std::string& folder) { return folder + presets::kStoreFileName; }

Loaded loadStore(const std::string& folder) {
  FolderPlatform platform(folder);
  presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
  store.load(presets::kIdentifier, presets::kStoreFileName);
  Loaded loaded;
  loaded.presets.swap(store.presets);
  loaded.messages = platform.messages;
  return loaded;
}

bool saveStore(const std::string& folder, const presets::PresetList& list) {
  FolderPlatform platform(folder);
  presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
  store.identifier = presets::kIdentifier;
  store.storePath = storePathIn(folder);
  store.presets = copyList(list);
  bool saved = store.save();
  return saved && platform.messages.empty();
}

std::string dataLineFor(uint32_t seed, int number, int generation) {
  Rng rng(mix(seed, number, generation));
  int32_t steps[params::kNumParams];
  for (int i = 0; i < params::kNumParams; ++i) {
    const auto& p = params::kTable[i];
    steps[i] = p.minStep + rng.below(p.maxStep - p.minStep + 1);
  }
  return presets::formatDataLine(steps);
}

std::unique_ptr<presets::Preset> makePreset(uint32_t seed, int number, int generation) {
  auto preset = std::make_unique<presets::Preset>();
  preset->version = 1 + number % 3;
  preset->name = nameFor(number);
  int bank = static_cast<int>(mix(seed, number, 0) % (kNumBanks + 4));
  preset->bank = bank < kNumBanks ? kBanks[bank] : "";
  preset->data = dataLineFor(seed, number, generation);
  return preset;
}

int numberOfName(const std::string& name) {
  int number = 0;
  if (std::sscanf(name.c_str(), "Preset %d", &number) != 1) return 0;
  return number;
}

presets::PresetList makeList(int count, uint32_t seed, int generation) {
  presets::PresetList list;
  for (int number = 1; number <= count; ++number) list.push_back(makePreset(seed, number, generation));
  sortList(list);
  return list;
}

presets::PresetList copyList(const presets::PresetList& list) {
  presets::PresetList copy;
  for (const auto& preset : list) copy.push_back(std::make_unique<presets::Preset>(*preset));
  return copy;
}

void sortList(presets::PresetList& list) {
  FolderPlatform platform("");
  presets::PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
  store.presets.swap(list);
  store.sort();
  store.presets.swap(list);
}

std::string firstDifference(const presets::PresetList& expected, const presets::PresetList& got) {
  size_t common = expected.size() < got.size() ? expected.size() : got.size();
  for (size_t i = 0; i < common; ++i) {
    const presets::Preset& e = *expected[i];
    const presets::Preset& g = *got[i];
    const char* field = e.name != g.name ? "name" : e.bank != g.bank ? "bank"
                        : e.data != g.data ? "data" : e.version != g.version ? "version" : nullptr;
    if (field) {
      char text[512];
      std::snprintf(text, sizeof text, "preset %u (\"%.40s\"): %s differs (got \"%.60s\")",
                    static_cast<unsigned>(i + 1), e.name.c_str(), field,
                    field[0] == 'n' ? g.name.c_str() : field[0] == 'b' ? g.bank.c_str() : g.data.c_str());
      return text;
    }
  }
  if (expected.size() != got.size()) {
    char text[128];
    std::snprintf(text, sizeof text, "%u presets saved, %u loaded", static_cast<unsigned>(expected.size()),
                  static_cast<unsigned>(got.size()));
    return text;
  }
  return "";
}

std::string idProblem(const presets::PresetList& list) {
  int32_t expected = presets::kFirstIdBase;
  for (const auto& preset : list) {
    ++expected;
    for (int32_t reserved : presets::kReservedCommands) {
      if (expected == reserved) ++expected;
    }
    if (preset->id != expected) {
      char text[96];
      std::snprintf(text, sizeof text, "id %d where %d was due", static_cast<int>(preset->id),
                    static_cast<int>(expected));
      return text;
    }
  }
  return "";
}

std::string wellFormedProblem(const std::string& path, int presetCount) {
  const std::string text = readWholeFile(path);
  if (text.find('\0') != std::string::npos) return "NUL byte in the file";
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool header = line.size() > 2 && line.front() == '[' && line.back() == ']';
    if (!line.empty() && !header && line.find('=') == std::string::npos) {
      return "line " + std::to_string(lineNumber) + " is neither a header nor a key: \"" +
             line.substr(0, 60) + "\"";
    }
    start = end + 1;
  }
  presets::IniDocument document = presets::parseIni(text.data(), text.size());
  static const char* const kPluginKeys[] = {"PluginName", "CLSID", "DefaultPreset"};
  static const char* const kPresetKeys[] = {"Version", "Name", "Bank", "Data"};
  std::string problem;
  int presetSections = 0;
  bool pluginSeen = false;
  for (const presets::IniSection& section : document.sections) {
    if (section.name.empty()) {
      if (!section.keys.empty()) return "keys before the first section";
      continue;
    }
    if (presets::equalsIgnoringCase(section.name, presets::kPluginSection)) {
      if (pluginSeen) return "two [Plug-in] sections";
      pluginSeen = true;
      if (!expectKeys(section, kPluginKeys, 3, problem)) return problem;
      continue;
    }
    ++presetSections;
    if (!presets::equalsIgnoringCase(section.name, "Preset" + std::to_string(presetSections))) {
      return "section [" + section.name + "] where [Preset" + std::to_string(presetSections) + "] was due";
    }
    if (!expectKeys(section, kPresetKeys, 4, problem)) return problem;
  }
  if (!pluginSeen) return "no [Plug-in] section";
  if (presetSections != presetCount) {
    return std::to_string(presetSections) + " preset sections, " + std::to_string(presetCount) + " due";
  }
  return "";
}

std::string readWholeFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return text;
}

std::string makeTempFolder(const char* tag) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  char folder[MAX_PATH];
  std::snprintf(folder, sizeof folder, "%s%s-%lu-%lu\\", base, tag, GetCurrentProcessId(), GetTickCount());
  CreateDirectoryA(folder, nullptr);
  return folder;
}

void removeFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace stress
