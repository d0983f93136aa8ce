// Wine without a window manager waits two seconds for every captioned window it unmaps. This
// program's windows are made unmanaged (Wine's own per-program setting, read when the program
// starts), so a first run that finds the setting missing writes it and runs itself again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Wine's settings for this program, by the name of its file.
std::string programKey() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = path;
  name = name.substr(name.find_last_of("\\/") + 1);
  return "Software\\Wine\\AppDefaults\\" + name + "\\X11 Driver";
}

bool windowsUnmanaged() {
  char value[8] = "";
  DWORD size = sizeof value;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, programKey().c_str(), 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  LONG status = RegQueryValueExA(key, "Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                                 &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && (value[0] == 'N' || value[0] == 'n');
}

bool makeWindowsUnmanaged() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, programKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG status = RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

int runAgain() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
  // Only under Wine: Windows itself has no such key and no such wait.
  bool underWine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  if (underWine && !windowsUnmanaged() && makeWindowsUnmanaged()) {
    int code = runAgain();
    if (code != -1) return code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
