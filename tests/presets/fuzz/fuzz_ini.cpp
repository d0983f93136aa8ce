// The INI reader on any bytes: no crash, reads stay inside their buffers, a value written reads
// back whatever surrounds it, and a rewritten file rewrites to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "presets/portable_ini.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string rewrite(const std::string& text) {
  return presets::serializeIni(presets::parseIni(text.data(), text.size()));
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
        int count = presets::readIniString(&document, section, key, "KEY_NOT_FOUND", buffer, bufferSize);
        check(count >= 0 && count < bufferSize);
        check(buffer[count] == '\0' && std::strlen(buffer) == static_cast<size_t>(count));
        check(buffer[bufferSize] == '#');
      }
    }
  }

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

  const std::string once = rewrite(written);
  check(rewrite(once) == once);
  return 0;
}
