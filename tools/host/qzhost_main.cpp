// The host harness: loads a VST 2 plug-in by path (a DLL on Windows, the Linux module natively)
// and drives it like a host.
#if defined(_WIN32)
#include <windows.h>

#include "editor_command.h"
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <string>

#include "host_core.h"

namespace {

typedef AEffect*(VSTCALL* PluginMain)(audioMasterCallback);

bool printVersion = false;  // for the info command

#if defined(_WIN32)
// The file version from the DLL's version record, or "unknown" when it has none.
std::string fileVersion(const std::string& path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  std::string record(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, &record[0]) ||
      !VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info)
    return "unknown";
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) +
         "." + std::to_string(HIWORD(info->dwFileVersionLS));
}

// As hosts do: the newer entry name first, then the old one.
PluginMain findEntry(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    error = "cannot load '" + path + "' (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  FARPROC found = GetProcAddress(module, "VSTPluginMain");
  if (!found) found = GetProcAddress(module, "main");
  if (found && printVersion)
    std::printf("release:      %s (%d-bit DLL)\n", fileVersion(path).c_str(), int(sizeof(void*) * 8));
  return reinterpret_cast<PluginMain>(reinterpret_cast<void*>(found));
}
#else
PluginMain findEntry(const std::string& path, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = std::string("cannot load '") + path + "': " + dlerror();
    return nullptr;
  }
  void* found = dlsym(module, "VSTPluginMain");
  if (!found) found = dlsym(module, "main");
  if (found && printVersion)
    std::printf("release:      no version record (%d-bit Linux module)\n", int(sizeof(void*) * 8));
  return reinterpret_cast<PluginMain>(found);
}
#endif

AEffect* loadPlugin(const std::string& path, std::string& error) {
  PluginMain entry = findEntry(path, error);
  if (!entry) {
    if (error.empty()) error = "'" + path + "' exports no VST 2 entry ('VSTPluginMain' or 'main')";
    return nullptr;
  }
  AEffect* effect = entry(hostCallback);
  if (!effect || effect->magic != kEffectMagic) {
    error = "'" + path + "' returned no effect";
    return nullptr;
  }
  return effect;
}

}  // namespace

int main(int argc, char** argv) {
  printVersion = argc >= 2 && std::string(argv[1]) == "info";
#if defined(_WIN32)
  if (argc >= 2 && std::string(argv[1]) == "editor") return runEditorCommand(argc, argv, loadPlugin);
#endif
  return hostMain(argc, argv, loadPlugin, true, "qzhost");
}
