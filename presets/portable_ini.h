// Our own INI reader and writer, byte for byte what the Windows private-profile services read
// and write: used by the native build, and beside the system's services in the conformance test.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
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

// One file parsed once and kept in memory behind IniLayer, for reading and changing a whole
// file at a time: sections are found through an index, so a file of thousands of sections is
// read and rewritten in linear time. The file name of each call is not looked at. What it
// reads and how it changes the document are exactly what the functions above do.
class DocumentIni : public IniLayer {
public:
  explicit DocumentIni(IniDocument document = IniDocument());
  int readString(const char* file, const char* section, const char* key, const char* defaultText,
                 char* buffer, int size) override;
  bool writeString(const char* file, const char* section, const char* key,
                   const char* value) override;
  bool deleteSection(const char* file, const char* section) override;
  // The document with every change made so far.
  IniDocument document() const;
  // Whether a write or a delete changed the document.
  bool changed() const { return anyChange; }
  // Every section whose name is the given prefix followed by a number written with "%d" from 1
  // up (compared as the services compare names), however often each occurs.
  int countNumberedSections(const char* prefix) const;
  // The numbers of those sections, each once, from the smallest up (numbers beyond the int
  // range, which "%d" never writes, left out).
  std::vector<int> sectionNumbers(const char* prefix) const;
  // Removes all of them.
  void removeNumberedSections(const char* prefix);

private:
  IniSection* firstSection(const std::string& name);
  const IniSection* firstSection(const std::string& name) const;

  std::vector<IniSection> sections;
  std::vector<bool> removed;
  bool utf8Marker = false;
  bool anyChange = false;
  // Folded name -> positions of the sections of that name still in place, in file order.
  std::unordered_map<std::string, std::vector<std::size_t>> byName;
};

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
