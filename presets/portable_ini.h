// Our own INI reader and writer, byte for byte what the Windows private-profile services read
// and write: used by the native build, and beside the system's services in the conformance test.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ini_layer.h"

namespace presets {

struct IniKey {
  std::string name;
  std::string value;
  bool hasValue = false;  // a line without '=' is a key without a value: it reads as missing
};

struct IniSection {
  std::string name;  // empty for the keys before the first section header
  std::vector<IniKey> keys;
};

struct IniDocument {
  bool utf8Marker = false;  // a file that began with the UTF-8 byte-order mark keeps it
  std::vector<IniSection> sections;
};

// The whole file as the services see it: blank lines dropped, names and values trimmed.
IniDocument parseIni(const char* text, std::size_t length);
// The file the services write back: CRLF lines, "[name]" headers, "name=value" keys.
std::string serializeIni(const IniDocument& document);

// The lookups and edits behind IniLayer, on a document in memory.
int readIniString(const IniDocument* document, const char* section, const char* key,
                  const char* defaultText, char* buffer, int size);
// Both return whether the document changed.
bool setIniString(IniDocument& document, const char* section, const char* key, const char* value);
bool removeIniSection(IniDocument& document, const char* section);

// Reads the file on every call and rewrites it whenever a call changes it.
class PortableIni : public IniLayer {
public:
  int readString(const char* file, const char* section, const char* key, const char* defaultText,
                 char* buffer, int size) override;
  bool writeString(const char* file, const char* section, const char* key,
                   const char* value) override;
  bool deleteSection(const char* file, const char* section) override;
};

}  // namespace presets
