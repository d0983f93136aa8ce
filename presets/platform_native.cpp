// The presets' system services in the native build: our own INI layer, the folder named by
// QZ_PRESET_DIR, and no windows, so messages go to the standard error stream.
#include <cstdio>
#include <cstdlib>

#include "portable_ini.h"
#include "preset_platform.h"

namespace presets {

IniLayer& SystemPresetPlatform::ini() {
  static PortableIni portable;
  return portable;
}

Reply SystemPresetPlatform::showMessage(WindowHandle, const char* text, const char* title,
                                        MessageKind kind) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  return kind == MessageKind::Error ? Reply::Ok : Reply::No;
}

bool SystemPresetPlatform::requestCurrentData(WindowHandle, std::string&) { return false; }

StoreLocation SystemPresetPlatform::storeLocation(const char*, ModuleHandle) {
  StoreLocation location;
  if (const char* folder = std::getenv("QZ_PRESET_DIR")) location.fallbackFolder = folder;
  return location;
}

PresetPlatform& systemPresetPlatform() {
  static SystemPresetPlatform platform;
  return platform;
}

}  // namespace presets
