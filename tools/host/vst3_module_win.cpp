// Loading a VST 3 module on Windows: LoadLibrary, then InitDll when the module has it, and
// ExitDll before FreeLibrary.
#include <windows.h>

#include "vst3_host.h"

namespace vst3host {

namespace {
typedef bool (*ModuleCall)();
}  // namespace

const char* bundleSystem() { return sizeof(void*) == 8 ? "x86_64-win" : "x86-win"; }

// A Unix path (from a test script) is Wine's Z: drive.
std::string modulePath(const std::string& path) {
  std::string file = path;
  if (!file.empty() && file[0] == '/') file = "Z:" + file;
  for (char& c : file)
    if (c == '/') c = '\\';
  const DWORD attributes = GetFileAttributesA(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return file;
  while (!file.empty() && file.back() == '\\') file.pop_back();
  const size_t slash = file.find_last_of('\\');
  const std::string bundle = slash == std::string::npos ? file : file.substr(slash + 1);
  return file + "\\Contents\\" + bundleSystem() + "\\" + bundle;
}

void* openLibrary(const std::string& file, std::string& error) {
  HMODULE library = LoadLibraryA(file.c_str());
  if (!library) error = "cannot load '" + file + "' (error " + std::to_string(GetLastError()) + ")";
  return library;
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

void* findSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool enterModule(void* library, std::string& error) {
  auto init = reinterpret_cast<ModuleCall>(findSymbol(library, "InitDll"));
  if (init && !init()) error = "InitDll failed";
  return !init || error.empty();
}

void leaveModule(void* library) {
  if (auto exit = reinterpret_cast<ModuleCall>(findSymbol(library, "ExitDll"))) exit();
}

}  // namespace vst3host
