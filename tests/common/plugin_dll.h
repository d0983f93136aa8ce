// The built plug-in DLL as Windows test programs under Wine load it.
#pragma once

#include <windows.h>

#include <string>

#include "tools/host/host_core.h"
#include "vst2/vst2.h"

typedef AEffect*(VSTCALL* PluginMain)(audioMasterCallback);

// A path of the build tree as Wine sees it: the Unix root is drive Z:.
inline std::string windowsPath(const char* unixPath) {
  std::string path = std::string("Z:") + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The DLL at QZ_DLL_PATH, loaded once for the whole test program.
inline HMODULE pluginModule() {
  static HMODULE module = LoadLibraryA(windowsPath(QZ_DLL_PATH).c_str());
  return module;
}

// A new effect from the DLL's entry, talking to the harness's host callback.
inline AEffect* newEffect() {
  auto entry = reinterpret_cast<PluginMain>(
      reinterpret_cast<void*>(GetProcAddress(pluginModule(), "main")));
  return entry ? entry(hostCallback) : nullptr;
}
