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
  // As hosts do: the newer entry name first, then the old one.
  FARPROC found = GetProcAddress(module, "VSTPluginMain");
  if (!found) found = GetProcAddress(module, "main");
  auto entry = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(found));
  if (!entry) {
    error = "'" + path + "' exports no VST 2 entry ('VSTPluginMain' or 'main')";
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
