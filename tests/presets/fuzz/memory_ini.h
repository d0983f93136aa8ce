// Our INI layer over files held in memory, so that a fuzzing run touches no disk. Each file is
// kept parsed; a change rewrites its text and parses that again, as a rewritten file on disk
// would be read next.
#pragma once

#include <map>
#include <string>

#include "presets/portable_ini.h"

class MemoryIni : public presets::IniLayer {
public:
  void setFile(const std::string& name, const std::string& text) {
    files[name] = presets::parseIni(text.data(), text.size());
  }

  int readString(const char* file, const char* section, const char* key, const char* defaultText,
                 char* buffer, int size) override {
    auto found = files.find(file);
    const presets::IniDocument* document = found == files.end() ? nullptr : &found->second;
    return presets::readIniString(document, section, key, defaultText, buffer, size);
  }
  bool writeString(const char* file, const char* section, const char* key,
                   const char* value) override {
    presets::IniDocument& document = files[file];
    if (presets::setIniString(document, section, key, value)) reparse(document);
    return true;
  }
  bool deleteSection(const char* file, const char* section) override {
    auto found = files.find(file);
    if (found != files.end() && presets::removeIniSection(found->second, section)) reparse(found->second);
    return true;
  }

private:
  static void reparse(presets::IniDocument& document) {
    const std::string text = presets::serializeIni(document);
    document = presets::parseIni(text.data(), text.size());
  }

  std::map<std::string, presets::IniDocument> files;
};
