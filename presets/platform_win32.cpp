// The presets' system services on Windows: private-profile, MessageBoxA, the editor window's
// EDITORM_GETDATA, and the registry with the plug-in's own folder as the last resort.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "preset_platform.h"
#include "profile_ini.h"

namespace presets {

namespace {

constexpr DWORD kRegistryChars = 260;

// A string value of a key under HKEY_LOCAL_MACHINE, at most 260 characters; null name for the
// key's default value.
bool readMachineString(const std::string& keyPath, const char* valueName, std::string& value) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  char buffer[kRegistryChars + 1];
  DWORD size = kRegistryChars;
  DWORD type = 0;
  LONG status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  buffer[size] = '\0';  // registry strings need not end in a terminator
  value = buffer;
  return true;
}

std::string moduleFolder(ModuleHandle module) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  std::string folder(path, length);
  std::size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? "" : folder.substr(0, slash + 1);
}

UINT messageBoxStyle(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return MB_OK | MB_ICONERROR;
    case MessageKind::YesNo: return MB_YESNO | MB_ICONQUESTION;
    case MessageKind::YesNoCancel: return MB_YESNOCANCEL | MB_ICONQUESTION;
  }
  return MB_OK;
}

}  // namespace

IniLayer& SystemPresetPlatform::ini() {
  static ProfileIni profile;
  return profile;
}

Reply SystemPresetPlatform::showMessage(WindowHandle owner, const char* text, const char* title,
                                        MessageKind kind) {
  switch (MessageBoxA(static_cast<HWND>(owner), text, title, messageBoxStyle(kind))) {
    case IDYES: return Reply::Yes;
    case IDNO: return Reply::No;
    case IDCANCEL: return Reply::Cancel;
    default: return Reply::Ok;
  }
}

bool SystemPresetPlatform::requestCurrentData(WindowHandle owner, std::string& data) {
  HWND window = static_cast<HWND>(owner);
  if (!window || !IsWindow(window)) return false;
  char* text = nullptr;
  SendMessageA(window, kEditorGetDataMessage, reinterpret_cast<WPARAM>(&text), 0);
  if (!text) return false;
  data = text;
  delete[] text;
  return !data.empty();
}

StoreLocation SystemPresetPlatform::storeLocation(const char* identifier, ModuleHandle module) {
  StoreLocation location;
  location.hasPluginPath = readMachineString(identifier, "PluginPath", location.pluginPath);
  location.hasServerPath =
      readMachineString(std::string(identifier) + "\\InProcserver32", nullptr, location.serverPath);
  location.fallbackFolder = moduleFolder(module);
  return location;
}

bool SystemPresetPlatform::fileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SystemPresetPlatform::copyFile(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// A reader that has the file open at that moment (each profile read opens it) makes the
// replacing fail for a moment; it is tried again for up to a tenth of a second.
bool SystemPresetPlatform::replaceFile(const std::string& from, const std::string& to) {
  constexpr int kAttempts = 20;
  constexpr DWORD kPauseMs = 5;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
    if (!busy || attempt == kAttempts) return false;
    Sleep(kPauseMs);
  }
}

void SystemPresetPlatform::removeFile(const std::string& path) { DeleteFileA(path.c_str()); }

// Each copy gets a name this process has never used: the profile services keep what they read
// of a file by its name and may take a new file of an old name, with an equal time stamp, for
// the old one.
bool SystemPresetPlatform::snapshotFile(const std::string& path, std::string& snapshot) {
  static std::atomic<unsigned> copiesMade{0};
  if (!fileExists(path)) return false;
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > MAX_PATH) return false;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[MAX_PATH + 32];
    std::snprintf(name, sizeof name, "%sqzDelay-%lu-%u.ini", folder, GetCurrentProcessId(), copiesMade++);
    if (CopyFileA(path.c_str(), name, TRUE)) {
      snapshot = name;
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;  // a name left by an earlier process
  }
  return false;
}

PresetPlatform& systemPresetPlatform() {
  static SystemPresetPlatform platform;
  return platform;
}

}  // namespace presets
