/*
 * Stores presets as numbered INI sections, Preset1 and up, beside a section that names the
 * plug-in, and reads them back. All access goes through an IniLayer, so the same code works on a
 * file or on a document in memory. Reading goes section by section through readKey, which tells a
 * missing key by a marker text passed as the default. Writing numbers the presets anew from 1 in
 * list order, and fileValue guards names and banks against the quotes that reading removes. The
 * remaining functions check numbers, names and identifiers and work out where the store file lies.
 */
#include "preset_format.h"

#include <cstdio>
#include <cstring>

#include "portable_ini.h"

namespace presets {

namespace {

std::string sectionName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "Preset%d", number);
  return name;
}

// False when the key reads back as the missing-value text.
bool readKey(IniLayer& ini, const char* file, const std::string& section, const char* key,
             std::vector<char>& buffer) {
  // The marker is the default, so a key that holds exactly this text counts as missing too.
  ini.readString(file, section.c_str(), key, kMissingValue, buffer.data(),
                 static_cast<int>(buffer.size()));
  return std::strcmp(buffer.data(), kMissingValue) != 0;
}

bool hasVersion(IniLayer& ini, const char* file, int number) {
  std::vector<char> version(kVersionChars);
  return readKey(ini, file, sectionName(number), "Version", version);
}

bool writePluginSection(IniLayer& ini, const char* file, const FileIdentity& identity,
                        bool wholeList) {
  bool written = ini.writeString(file, kPluginSection, "PluginName", identity.pluginName.c_str());
  // Joined with &= and not &&, so the later keys are still written after one has failed.
  written &= ini.writeString(file, kPluginSection, "CLSID", identity.identifier.c_str());
  if (wholeList) written &= ini.writeString(file, kPluginSection, "DefaultPreset", "1");
  return written;
}

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool endsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

#ifdef _WIN32
constexpr char kFolderSeparator = '\\';
#else
constexpr char kFolderSeparator = '/';
#endif

}  // namespace

int32_t readVersion(const char* text) {
  while (isSpace(*text)) ++text;
  bool negative = false;
  // Steps over the sign whichever it is; only "-" sets negative.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Stops growing past the int range, so any number of digits fits in 64 bits. "99999999999"
    // stops at 9999999999 and is cut to 2147483647; "-2147483648" comes out exact. Text without
    // digits gives 0.
    if (value <= INT32_MAX) value = value * 10 + (*text - '0');
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Accepts " +7 " and refuses "", "-" and "7a". The range is not checked: a number too large passes
// here and readVersion cuts it to the limit.
bool isWholeNumber(const char* text) {
  while (isSpace(*text)) ++text;
  if (*text == '+' || *text == '-') ++text;
  if (*text < '0' || *text > '9') return false;
  while (*text >= '0' && *text <= '9') ++text;
  while (isSpace(*text)) ++text;
  return *text == '\0';
}

bool readPresetSection(IniLayer& ini, const char* file, int number, Preset& preset,
                       const char** missingKey) {
  const std::string section = sectionName(number);
  std::vector<char> version(kVersionChars), name(kNameChars), bank(kNameChars), data(kDataChars);
  struct Key {
    const char* name;
    std::vector<char>* value;
  } keys[] = {{"Version", &version}, {"Name", &name}, {"Bank", &bank}, {"Data", &data}};
  // Goes in the order of the table, so missingKey names the first key that is absent.
  for (const Key& key : keys) {
    if (readKey(ini, file, section, key.name, *key.value)) continue;
    if (missingKey) *missingKey = key.name;
    return false;
  }
  // Filled only after all four keys were found, so a failed read leaves preset as it was.
  preset.version = readVersion(version.data());
  preset.name = name.data();
  preset.bank = bank.data();
  preset.data = data.data();
  return true;
}

bool writePresetSection(IniLayer& ini, const char* file, int number, const Preset& preset) {
  const std::string section = sectionName(number);
  // Room enough for the longest int, "-2147483648", with its terminator.
  char version[16];
  std::snprintf(version, sizeof version, "%d", static_cast<int>(preset.version));
  bool written = ini.writeString(file, section.c_str(), "Version", version);
  written &= ini.writeString(file, section.c_str(), "Name", fileValue(preset.name).c_str());
  written &= ini.writeString(file, section.c_str(), "Bank", fileValue(preset.bank).c_str());
  // Written as it is, without the quoting that Name and Bank get from fileValue.
  written &= ini.writeString(file, section.c_str(), "Data", preset.data.c_str());
  return written;
}

bool writeStoreFile(IniLayer& ini, const char* file, const PresetList& presets,
                    const FileIdentity& identity) {
  // Sections left from a longer list would be read back after the new ones.
  for (int number = 1; hasVersion(ini, file, number); ++number) {
    // The number goes up whether or not the delete worked, so a section that cannot be removed
    // does not hold the loop. It ends at the first number without a Version.
    ini.deleteSection(file, sectionName(number).c_str());
  }
  bool written = writePluginSection(ini, file, identity, true);
  int number = 1;
  for (const auto& preset : presets) written &= writePresetSection(ini, file, number++, *preset);
  return written;
}

bool writeExportFile(IniLayer& ini, const char* file, const PresetList& presets,
                     const FileIdentity& identity, const ExportSelection& selection) {
  using Kind = ExportSelection::Kind;
  if (selection.kind == Kind::Root) return writeStoreFile(ini, file, presets, identity);
  if (selection.kind == Kind::Bank) {
    bool written = writePluginSection(ini, file, identity, false);
    // Counts only the presets that are written: if the second and fifth of the list are in the
    // bank, they become Preset1 and Preset2.
    int number = 1;
    for (const auto& preset : presets) {
      if (equalsIgnoringCase(preset->bank, selection.bank)) {
        written &= writePresetSection(ini, file, number++, *preset);
      }
    }
    return written;
  }
  if (selection.kind == Kind::Preset) {
    for (const auto& preset : presets) {
      if (preset->id != selection.presetId) continue;
      bool written = writePluginSection(ini, file, identity, false);
      // The preset is written first in the expression, so it is tried even when the plug-in
      // section failed.
      return writePresetSection(ini, file, 1, *preset) && written;
    }
  }
  return true;
}

// Reading strips one pair of matching quotes, so text that has its own gets an outer pair to lose:
// 'a' is stored as "'a'" and reads back as 'a'. A single quote character is left alone, as the
// reader keeps it.
std::string fileValue(const std::string& text) {
  const bool quoted = text.size() >= 2 && (text[0] == '"' || text[0] == '\'') &&
                      text.back() == text[0];
  return quoted ? "\"" + text + "\"" : text;
}

bool fitsNameBuffer(const std::string& text) {
  if (text.size() >= static_cast<std::size_t>(kNameChars)) return false;
  // Read back the way the store reads it, from a file holding just this value.
  DocumentIni file;
  file.writeString("", "S", "k", fileValue(text).c_str());
  std::vector<char> buffer(kNameChars);
  file.readString("", "S", "k", kMissingValue, buffer.data(), kNameChars);
  // Catches what the length test lets through: blanks at either end are lost, and quoted text one
  // character short of the buffer size loses its last character because of the added pair.
  return text == buffer.data();
}

std::string menuText(const std::string& name) {
  // Longer names would make a menu wider than the screen.
  constexpr std::size_t kMenuNameChars = 64;
  // Cut before the ampersands are doubled, so no pair is split and the limit counts characters as
  // shown: 61 of the name and three dots.
  std::string shown = name.size() > kMenuNameChars ? name.substr(0, kMenuNameChars - 3) + "..."
                                                   : name;
  std::string text;
  for (char c : shown) {
    text += c;
    // A menu takes a single "&" as the mark of a shortcut key, so "R&B" has to be passed as
    // "R&&B".
    if (c == '&') text += '&';
  }
  return text;
}

std::string trimBlanks(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

FileOwner checkIdentifier(IniLayer& ini, const char* file, const std::string& identifier) {
  char value[kIdentifierChars];
  ini.readString(file, kPluginSection, "CLSID", "", value, sizeof value);
  // An empty value counts as no owner, which keeps it apart from a file that names another
  // identifier.
  if (value[0] == '\0') return FileOwner::None;
  return equalsIgnoringCase(value, identifier) ? FileOwner::Ours : FileOwner::Other;
}

// Tries the plug-in path, then the folder of the server path, then the fallback folder, and
// returns an empty string when none can be used.
std::string findStoreFile(const StoreLocation& location, const char* fileName) {
  if (location.hasPluginPath && !location.pluginPath.empty()) {
    const std::string& folder = location.pluginPath;
    return endsWith(folder, '\\') ? folder + fileName : folder + "\\" + fileName;
  }
  if (location.hasServerPath) {
    std::string lowered;
    // Lowered only for the search for ".dll"; the folder is cut from the original text and keeps
    // its case. "C:\FX\Echo.DLL" gives "C:\FX\" and the file name.
    for (char c : location.serverPath) lowered += foldCase(c);
    std::size_t lastSlash = location.serverPath.rfind('\\');
    if (lowered.find(".dll") != std::string::npos && lastSlash != std::string::npos) {
      return location.serverPath.substr(0, lastSlash + 1) + fileName;
    }
  }
  if (!location.fallbackFolder.empty()) {
    const std::string& folder = location.fallbackFolder;
    if (endsWith(folder, '\\') || endsWith(folder, '/')) return folder + fileName;
    return folder + kFolderSeparator + fileName;
  }
  return "";
}

int compareIgnoringCase(const std::string& a, const std::string& b) {
  std::size_t length = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < length; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
    unsigned char x = static_cast<unsigned char>(foldCase(a[i]));
    unsigned char y = static_cast<unsigned char>(foldCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // All shared characters are equal, so the shorter text comes first: "Pad" before "Pad 2".
  return a.size() < b.size() ? -1 : 1;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return compareIgnoringCase(a, b) == 0;
}

}  // namespace presets
