// The INI reader on any bytes: no crash, reads stay inside their buffers, and a value written
// reads back whatever surrounds it. Two kinds of file are left out of the read-back, because a
// rewrite changes what they say, with the system's services as well: one with NUL bytes (a name
// cut by one keeps trailing white space that the rewritten line loses), and one with a UTF-8
// byte-order mark after its start (the rewrite drops the blank lines before it, and it becomes
// the file's marker).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "presets/portable_ini.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool rewriteChangesMeaning(const std::string& text) {
  return text.find('\0') != std::string::npos || text.find("\xEF\xBB\xBF", 1) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  presets::IniDocument document = presets::parseIni(input.data(), input.size());

  const char* sections[] = {"Plug-in", "Preset1", "preset2", " Preset3 "};
  const char* keys[] = {"CLSID", "Version", "Name", "Bank", "Data"};
  for (const char* section : sections) {
    for (const char* key : keys) {
      for (int bufferSize : {1, 2, 16, 128}) {
        char buffer[130];
        std::memset(buffer, '#', sizeof buffer);
        int count = presets::readIniString(&document, section, key, "KEY_NOT_FOUND", buffer,
                                           bufferSize);
        check(count >= 0 && count < bufferSize);
        check(buffer[count] == '\0' && std::strlen(buffer) == static_cast<size_t>(count));
        check(buffer[bufferSize] == '#');
      }
    }
  }

  if (rewriteChangesMeaning(input)) return 0;

  presets::setIniString(document, "Preset1", "Version", "3");
  presets::setIniString(document, "Preset9", "Data", "1,2,3, 4");
  presets::removeIniSection(document, "Preset2");
  const std::string written = presets::serializeIni(document);
  presets::IniDocument reread = presets::parseIni(written.data(), written.size());
  char value[64];
  presets::readIniString(&reread, "Preset1", "Version", "", value, sizeof value);
  check(std::strcmp(value, "3") == 0);
  presets::readIniString(&reread, "preset9", "DATA", "", value, sizeof value);
  check(std::strcmp(value, "1,2,3, 4") == 0);
  return 0;
}
