#include "profile_ini.h"

#include <windows.h>

namespace presets {

int ProfileIni::readString(const char* file, const char* section, const char* key,
                           const char* defaultText, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  return static_cast<int>(
      GetPrivateProfileStringA(section, key, defaultText, buffer, static_cast<DWORD>(size), file));
}

bool ProfileIni::writeString(const char* file, const char* section, const char* key,
                             const char* value) {
  return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

bool ProfileIni::deleteSection(const char* file, const char* section) {
  return WritePrivateProfileStringA(section, nullptr, nullptr, file) != FALSE;
}

// The system may keep a profile file in memory; this call writes it out and lets it go.
void ProfileIni::flush(const char* file) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
}

}  // namespace presets
