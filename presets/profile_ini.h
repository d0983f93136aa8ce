// The system's private-profile services behind IniLayer (Windows build only).
#pragma once

#include "ini_layer.h"

namespace presets {

class ProfileIni : public IniLayer {
public:
  int readString(const char* file, const char* section, const char* key, const char* defaultText,
                 char* buffer, int size) override;
  bool writeString(const char* file, const char* section, const char* key,
                   const char* value) override;
  bool deleteSection(const char* file, const char* section) override;
  void flush(const char* file) override;
};

}  // namespace presets
