// HKEY_LOCAL_MACHINE of this process only, redirected to a key of its own, so that the lookups
// of the plug-in in this process see exactly the values a test sets and nothing else does.
#pragma once

#include <windows.h>

#include <string>

class MachineKeyOverride {
public:
  MachineKeyOverride() {
    path = "Software\\qzDelayTests\\" + std::to_string(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root,
                    nullptr);
    overridden = root && RegOverridePredefKey(HKEY_LOCAL_MACHINE, root) == ERROR_SUCCESS;
  }
  ~MachineKeyOverride() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (root) RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  }
  MachineKeyOverride(const MachineKeyOverride&) = delete;
  MachineKeyOverride& operator=(const MachineKeyOverride&) = delete;

  // A string value under the plug-in's class key (subkey "" or "\\InProcserver32"); false
  // when it could not be set.
  bool set(const char* subkey, const char* name, const std::string& value) {
    HKEY key = nullptr;
    std::string keyPath = std::string(kClassKey) + subkey;
    if (RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      return false;
    }
    LONG status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  void clear() { RegDeleteTreeA(root, "SOFTWARE"); }

  bool overridden = false;

private:
  static constexpr const char* kClassKey =
      "SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}";
  std::string path;
  HKEY root = nullptr;
};
