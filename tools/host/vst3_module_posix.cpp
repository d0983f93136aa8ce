// Loading a VST 3 module on Linux: dlopen, ModuleEntry with the library's handle, and
// ModuleExit before dlclose.
#include <dlfcn.h>
#include <sys/stat.h>

#include "vst3_host.h"

namespace vst3host {

namespace {
typedef bool (*ModuleEntryCall)(void*);
typedef bool (*ModuleExitCall)();
typedef void* (*FactoryEntry)();
}  // namespace

const char* bundleSystem() {
#if defined(__aarch64__)
  return "aarch64-linux";
#else
  return "x86_64-linux";
#endif
}

std::string modulePath(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return path;
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.find_last_of('/');
  std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const size_t dot = name.rfind(".vst3");
  if (dot != std::string::npos) name.erase(dot);
  return folder + "/Contents/" + bundleSystem() + "/" + name + ".so";
}

bool Module::load(const std::string& path, std::string& error) {
  unload();
  const std::string file = modulePath(path);
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = "cannot load '" + file + "': " + (reason ? reason : "unknown reason");
    return false;
  }
  library_ = library;
  auto entry = reinterpret_cast<ModuleEntryCall>(symbol("ModuleEntry"));
  if (!entry || !entry(library)) {
    error = "'" + file + "': " + (entry ? "ModuleEntry failed" : "no ModuleEntry");
    dlclose(library);
    library_ = nullptr;
    return false;
  }
  auto factory = reinterpret_cast<FactoryEntry>(symbol("GetPluginFactory"));
  factory_ = factory ? static_cast<v3_plugin_factory**>(factory()) : nullptr;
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
  if (auto exit = reinterpret_cast<ModuleExitCall>(symbol("ModuleExit"))) exit();
  dlclose(library_);
  library_ = nullptr;
}

void* Module::symbol(const char* name) const { return library_ ? dlsym(library_, name) : nullptr; }

}  // namespace vst3host
