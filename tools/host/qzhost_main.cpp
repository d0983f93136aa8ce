// The Windows host harness: loads a VST 2 DLL by path and drives it like a host.
#include <windows.h>

#include <cstdio>
#include <string>

#include "editor_command.h"
#include "host_core.h"

namespace {

typedef AEffect*(VSTCALL* PluginMain)(audioMasterCallback);

bool printVersion = false;  // for the info command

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
  if (printVersion)
    std::printf("release:      %s (%d-bit DLL)\n", fileVersion(path).c_str(), int(sizeof(void*) * 8));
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
  if (argc >= 2 && std::string(argv[1]) == "editor") return runEditorCommand(argc, argv, loadDll);
  return hostMain(argc, argv, loadDll, true, "qzhost");
}
