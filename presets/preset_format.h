// The preset file: section "Plug-in" with the plug-in's name and identifier, then one section
// Preset1, Preset2, ... per preset with "Version", "Name", "Bank" and "Data", read and written
// key by key through an IniLayer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ini_layer.h"
#include "preset_platform.h"

namespace presets {

constexpr char kPluginSection[] = "Plug-in";
constexpr char kMissingValue[] = "KEY_NOT_FOUND";
constexpr char kStoreFileName[] = "qzDelayVST.ini";

// Buffers the keys are read into, terminator included.
constexpr int kVersionChars = 16;
constexpr int kNameChars = 128;
constexpr int kDataChars = 4096;
constexpr int kIdentifierChars = 100;

constexpr int32_t kCreatedVersion = 3;

struct Preset {
  int32_t version = kCreatedVersion;
  std::string name;  // at most 127 characters
  std::string bank;  // empty: outside any bank
  std::string data;  // the data line
  int32_t id = 0;
};

using PresetList = std::vector<std::unique_ptr<Preset>>;

// Written into the "Plug-in" section of every file.
struct FileIdentity {
  std::string pluginName;
  std::string identifier;
};

struct ExportSelection {
  enum class Kind { Nothing, Root, Bank, Preset };
  Kind kind = Kind::Nothing;
  std::string bank;      // for Kind::Bank
  int32_t presetId = 0;  // for Kind::Preset
};

// "Version": optional white space and sign, then the leading digits; no digits give 0.
int32_t readVersion(const char* text);

// "Version" as an import takes it: optional white space and sign, digits, white space, nothing
// else.
bool isWholeNumber(const char* text);

// Reads section "Preset<number>" into preset (id untouched). False when any of its four keys
// is missing, which ends a reading of the file; missingKey then names the first missing one.
bool readPresetSection(IniLayer& ini, const char* file, int number, Preset& preset,
                       const char** missingKey = nullptr);

// Each returns false when the file could not be written.
bool writePresetSection(IniLayer& ini, const char* file, int number, const Preset& preset);
bool writeStoreFile(IniLayer& ini, const char* file, const PresetList& presets,
                    const FileIdentity& identity);
bool writeExportFile(IniLayer& ini, const char* file, const PresetList& presets,
                     const FileIdentity& identity, const ExportSelection& selection);

enum class FileOwner { None, Other, Ours };  // no identifier, another plug-in's, this one's
FileOwner checkIdentifier(IniLayer& ini, const char* file, const std::string& identifier);

// The store file's path from the registry values, else from the fallback folder; empty when
// neither gives a folder.
std::string findStoreFile(const StoreLocation& location, const char* fileName);

// A name or bank as it is written into a file: one that begins and ends with the same quote
// mark is wrapped in double quotes, since reading drops one matching pair.
std::string fileValue(const std::string& text);
// Whether a name or bank reads back from a file exactly as it was written (it is short enough
// for the 128-character buffer it is read into).
bool fitsNameBuffer(const std::string& text);
// A name or bank as a menu entry text: "&" doubled so that it shows as itself rather than as the
// underline of the next letter, and a long name shortened with an ellipsis.
std::string menuText(const std::string& name);
// A typed name without the blanks around it, which no file keeps.
std::string trimBlanks(const std::string& text);

// ASCII letters folded to lower case, then unsigned character values.
int compareIgnoringCase(const std::string& a, const std::string& b);
bool equalsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace presets
