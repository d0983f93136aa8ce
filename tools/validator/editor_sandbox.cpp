#include "editor_sandbox.h"

#include <cstdio>
#include <cstring>

namespace {

const char kClassKey[] = "SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}";
// The default program's steps, with the tempo off so that nothing rewrites them while it runs.
const char kPresetData[] = "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 0,1200,1,0";

bool setString(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool writeText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(file);
  return ok;
}

void removeFolder(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + entry.cFileName).c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

StoreSandbox::StoreSandbox() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  char name[64];
  std::snprintf(name, sizeof name, "qzvalidate-store-%lu\\", GetCurrentProcessId());
  folder_ = std::string(base) + name;
  CreateDirectoryA(folder_.c_str(), nullptr);
  std::string store = "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=" + std::string(kClassKey) + "\r\n" +
                      "[Preset1]\r\nVersion=1\r\nName=" + kPresetName + "\r\nBank=\r\nData=" + kPresetData + "\r\n";
  if (!writeText(storePath(), store)) return;

  std::snprintf(name, sizeof name, "Software\\qzValidator\\%lu", GetCurrentProcessId());
  keyPath_ = name;
  RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                      nullptr) != ERROR_SUCCESS)
    return;
  HKEY classKey = nullptr;
  if (RegCreateKeyExA(root_, kClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classKey, nullptr) != ERROR_SUCCESS)
    return;
  bool written = setString(classKey, "PluginPath", folder_);
  RegCloseKey(classKey);
  ready_ = written && RegOverridePredefKey(HKEY_LOCAL_MACHINE, root_) == ERROR_SUCCESS;
}

StoreSandbox::~StoreSandbox() {
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  if (root_) RegCloseKey(root_);
  if (!keyPath_.empty()) RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
  removeFolder(folder_);
}

void preferUnmanagedWindowsUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return;
  char exe[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const char* slash = std::strrchr(exe, '\\');
  std::string key = std::string("Software\\Wine\\AppDefaults\\") + (slash ? slash + 1 : exe) + "\\X11 Driver";
  HKEY driver = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &driver, nullptr) !=
      ERROR_SUCCESS)
    return;
  setString(driver, "Managed", "N");
  RegCloseKey(driver);
}
