/*
 * Queries the registry and the shell's file associations, runs a launcher process and reads its
 * exit code, and converts paths through a function found at run time. The functions share no
 * state, and the handles and heap memory they obtain are released before they return.
 */
#include "wine_browser.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>

#include "editor/help_logic.h"

namespace {

// How long the launcher may take to find a program and start it.
constexpr DWORD kLauncherWaitMs = 15000;

// Wine's own path conversion, exported by its kernel32; the result is the process heap's.
typedef char*(__cdecl* UnixFileNameFunction)(const WCHAR*);

// The launcher's registry list as its data reads, or false when there is none.
bool readBrowserList(std::string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\WineBrowser", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer the call only reports type and size; a value that is not text counts as no
  // list.
  bool found = RegQueryValueExA(key, "Browsers", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
               (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ);
  if (found) {
    // Registry text may be stored without its terminator, hence two spare zero bytes; the call is
    // told size alone.
    std::string data(size + 2, '\0');
    found = RegQueryValueExA(key, "Browsers", nullptr, &type, reinterpret_cast<BYTE*>(&data[0]),
                             &size) == ERROR_SUCCESS;
    // Copied by length, since a REG_MULTI_SZ value has zeros between its strings.
    if (found) value.assign(data.data(), size);
  }
  RegCloseKey(key);
  return found;
}

}  // namespace

bool htmlGoesToWineLauncher() {
  char command[1024] = {};
  DWORD size = sizeof command;
  // With ASSOCF_NOTRUNCATE a command longer than the buffer is an error, not a cut string, and any
  // error counts as the launcher.
  if (AssocQueryStringA(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, ".html", "open", command, &size) !=
      S_OK)
    return true;
  CharLowerA(command);
  return std::strstr(command, "winebrowser") != nullptr;
}

bool openWithWineLauncher(const std::string& page) {
  char system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  // Quoted because a space in either path would otherwise end the program name or split the page
  // into two arguments.
  std::string commandLine = "\"" + std::string(system) + "\\winebrowser.exe\" \"" + page + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  DWORD exitCode = 0;
  // The exit code is read only once the process has ended; before that it would be STILL_ACTIVE.
  const bool answered = WaitForSingleObject(process.hProcess, kLauncherWaitMs) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Still busy after the wait: it has found a program and is starting it.
  return !answered || exitCode == 0;
}

std::vector<std::string> wineLauncherPrograms() {
  std::string listed;
  return wineBrowserPrograms(readBrowserList(listed) ? &listed : nullptr);
}

std::string unixPathOf(const std::string& windowsPath) {
  auto convert = reinterpret_cast<UnixFileNameFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return "";
  const int length = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
  if (length <= 0) return "";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, &wide[0], length);
  char* converted = convert(wide.c_str());
  if (!converted) return "";
  std::string path(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return path;
}
