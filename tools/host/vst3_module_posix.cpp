// Loading a VST 3 module on Linux: dlopen, ModuleEntry with the library's handle, and
// ModuleExit before dlclose.
#include <dlfcn.h>
#include <sys/stat.h>

#include "vst3_host.h"

namespace vst3host {

namespace {
typedef bool (*ModuleEntryCall)(void*);
typedef bool (*ModuleExitCall)();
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

void* openLibrary(const std::string& file, std::string& error) {
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = "cannot load '" + file + "': " + (reason ? reason : "unknown reason");
  }
  return library;
}

void closeLibrary(void* library) { dlclose(library); }

void* findSymbol(void* library, const char* name) { return dlsym(library, name); }

bool enterModule(void* library, std::string& error) {
  auto entry = reinterpret_cast<ModuleEntryCall>(findSymbol(library, "ModuleEntry"));
  if (!entry || !entry(library)) error = entry ? "ModuleEntry failed" : "no ModuleEntry";
  return error.empty();
}

void leaveModule(void* library) {
  if (auto exit = reinterpret_cast<ModuleExitCall>(findSymbol(library, "ModuleExit"))) exit();
}

}  // namespace vst3host
