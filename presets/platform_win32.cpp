// The presets' system services on Windows: whole files through the file API (their lock in
// file_lock_win32.cpp), MessageBoxA, the editor window's EDITORM_GETDATA, and the registry with
// the plug-in's own folder as the last resort.
#include <windows.h>

#include "preset_platform.h"

namespace presets {

namespace {

constexpr DWORD kRegistryChars = 260;

// A string value of a key under HKEY_LOCAL_MACHINE, at most 260 characters; null name for the
// key's default value.
bool readMachineString(const std::string& keyPath, const char* valueName, std::string& value) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  char buffer[kRegistryChars + 1];
  DWORD size = kRegistryChars;
  DWORD type = 0;
  LONG status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                 &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  buffer[size] = '\0';  // registry strings need not end in a terminator
  value = buffer;
  return true;
}

FileStamp stampOfHandle(HANDLE file) {
  FileStamp stamp;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return stamp;
  stamp.exists = true;
  stamp.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.writeTime = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                    info.ftLastWriteTime.dwLowDateTime;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.fileIndex = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return stamp;
}

// Readers let writers and the replacing of the file go on: a save of another instance then
// waits for no one, and this read still sees the file it opened, whole.
HANDLE openForReading(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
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
  location.hasServerPath = readMachineString(std::string(identifier) + "\\InProcserver32", nullptr,
                                             location.serverPath);
  location.fallbackFolder = moduleFolder(module);
  return location;
}

bool SystemPresetPlatform::fileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A reader that has the file open at that moment (each profile read opens it) makes the
// replacing fail for a moment; it is tried again for up to a tenth of a second.
bool SystemPresetPlatform::replaceFile(const std::string& from, const std::string& to) {
  constexpr int kAttempts = 20;
  constexpr DWORD kPauseMs = 5;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                      error == ERROR_LOCK_VIOLATION;
    if (!busy || attempt == kAttempts) return false;
    Sleep(kPauseMs);
  }
}

void SystemPresetPlatform::removeFile(const std::string& path) { DeleteFileA(path.c_str()); }

FileRead SystemPresetPlatform::readWholeFile(const std::string& path, std::string& contents,
                                             FileStamp& stamp) {
  contents.clear();
  stamp = FileStamp();
  HANDLE file = openForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Missing
                                                                          : FileRead::Unreadable;
  }
  stamp = stampOfHandle(file);
  bool read = stamp.exists && stamp.size < 0x7fffffff;
  if (read) {
    contents.resize(static_cast<std::size_t>(stamp.size));
    DWORD got = 0;
    read = contents.empty() ||
           (ReadFile(file, &contents[0], static_cast<DWORD>(contents.size()), &got, nullptr) &&
            got == contents.size());
  }
  CloseHandle(file);
  if (!read) contents.clear();
  return read ? FileRead::Read : FileRead::Unreadable;
}

// Shared as the lock's handle is: where the store itself is the lock, it is written in place
// through a second handle.
bool SystemPresetPlatform::writeWholeFile(const std::string& path, const std::string& contents) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = contents.empty() ||
            (WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written,
                       nullptr) &&
             written == contents.size());
  // On the disk before it replaces the store: a power cut then leaves the old file or the new.
  ok = FlushFileBuffers(file) && ok;
  return CloseHandle(file) && ok;
}

FileStamp SystemPresetPlatform::stampOf(const std::string& path) {
  HANDLE file = openForReading(path);
  if (file == INVALID_HANDLE_VALUE) return FileStamp();
  FileStamp stamp = stampOfHandle(file);
  CloseHandle(file);
  return stamp;
}

LockOutcome SystemPresetPlatform::lockFile(const std::string& path, int waitMs,
                                           std::unique_ptr<FileLock>& held) {
  return lockFileExclusive(path, waitMs, held);
}

uint32_t SystemPresetPlatform::processId() { return GetCurrentProcessId(); }

PresetPlatform& systemPresetPlatform() {
  static SystemPresetPlatform platform;
  return platform;
}

}  // namespace presets
