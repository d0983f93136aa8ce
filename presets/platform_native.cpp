// The presets' system services in the native build: our own INI layer, the folder named by
// QZ_PRESET_DIR, and no windows, so messages go to the standard error stream.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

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

bool SystemPresetPlatform::fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool SystemPresetPlatform::copyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

// rename replaces an existing file in one step on the systems the native build runs on.
bool SystemPresetPlatform::replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void SystemPresetPlatform::removeFile(const std::string& path) { std::remove(path.c_str()); }

bool SystemPresetPlatform::snapshotFile(const std::string& path, std::string& snapshot) {
  if (!fileExists(path)) return false;
  std::error_code error;
  std::string name = (std::filesystem::temp_directory_path(error) / "qzDelay-XXXXXX").string();
  if (error) return false;
  const int descriptor = mkstemp(&name[0]);
  if (descriptor < 0) return false;
  close(descriptor);
  if (copyFile(path, name)) {
    snapshot = name;
    return true;
  }
  removeFile(name);
  return false;
}

PresetPlatform& systemPresetPlatform() {
  static SystemPresetPlatform platform;
  return platform;
}

}  // namespace presets
