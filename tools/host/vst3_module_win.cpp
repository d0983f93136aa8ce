// Loading a VST 3 module on Windows: LoadLibrary, then InitDll when the module has it, and
// ExitDll before FreeLibrary.
#include <windows.h>

#include "vst3_host.h"

namespace vst3host {

namespace {
typedef bool (*ModuleCall)();
typedef void* (*FactoryEntry)();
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

bool Module::load(const std::string& path, std::string& error) {
  unload();
  const std::string file = modulePath(path);
  HMODULE library = LoadLibraryA(file.c_str());
  if (!library) {
    error = "cannot load '" + file + "' (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  library_ = library;
  auto init = reinterpret_cast<ModuleCall>(symbol("InitDll"));
  if (init && !init()) {
    error = "'" + file + "': InitDll failed";
    FreeLibrary(library);
    library_ = nullptr;
    return false;
  }
  auto entry = reinterpret_cast<FactoryEntry>(symbol("GetPluginFactory"));
  factory_ = entry ? static_cast<v3_plugin_factory**>(entry()) : nullptr;
  if (!factory_) {
    error = "'" + file + "' gives no plug-in factory";
    unload();
    return false;
  }
  return true;
}

void Module::unload() {
  if (!library_) return;
  if (factory_) v3_cpp_obj_unref(factory_);
  factory_ = nullptr;
  if (auto exit = reinterpret_cast<ModuleCall>(symbol("ExitDll"))) exit();
  FreeLibrary(static_cast<HMODULE>(library_));
  library_ = nullptr;
}

void* Module::symbol(const char* name) const {
  if (!library_) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library_), name));
}

}  // namespace vst3host
