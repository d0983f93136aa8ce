// The library's entry points: DllMain keeps the module handle, main builds one effect.
#include <new>

#include "delay_effect.h"
#include "module.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {
void* moduleHandle = nullptr;
}

void* pluginModule() { return moduleHandle; }
void setPluginModule(void* module) { moduleHandle = module; }

extern "C" HOST_ENTRY AEffect* VSTCALL pluginEntry(audioMasterCallback host) {
  if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  DelayEffect* effect = new (std::nothrow) DelayEffect(host);
  return effect ? effect->getAeffect() : nullptr;
}

#if defined(_WIN32)
extern "C" HOST_ENTRY BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  setPluginModule(instance);
  return TRUE;
}
#endif
