// The Windows host harness: loads a VST 2 DLL by path and drives it like a host.
#include <windows.h>

#include <cstdio>

#include "editor_command.h"
#include "host_core.h"

namespace {

typedef AEffect*(VSTCALL* PluginMain)(audioMasterCallback);

AEffect* loadDll(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    error = "cannot load '" + path + "' (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  auto entry = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  if (!entry) {
    error = "'" + path + "' exports no VST 2 entry 'main'";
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
  if (argc >= 2 && std::string(argv[1]) == "editor") return runEditorCommand(argc, argv, loadDll);
  return hostMain(argc, argv, loadDll, true, "qzhost");
}
