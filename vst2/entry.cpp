// The library's entry points: DllMain keeps the module handle, pluginEntry builds one effect
// with the editor of this build (the Windows one; a Linux build has none yet). The Windows DLL
// exports pluginEntry under the names hosts look for, VSTPluginMain and main; the Linux module
// exports VSTPluginMain alone.
#include <new>

#include "delay_effect.h"

#if defined(_WIN32)
#include <windows.h>

#include "editor/plugin_module.h"

namespace {
const EditorFactory kEditorFactory = newDelayEditor;
}
#else
namespace {
const EditorFactory kEditorFactory = nullptr;
}
#endif

extern "C" HOST_ENTRY AEffect* VSTCALL pluginEntry(audioMasterCallback host) {
  if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  DelayEffect* effect = new (std::nothrow) DelayEffect(host, kEditorFactory);
  return effect ? effect->getAeffect() : nullptr;
}

#if defined(_WIN32)
extern "C" HOST_ENTRY BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  setPluginModule(instance);
  return TRUE;
}
#else
extern "C" AEffect* VSTPluginMain(audioMasterCallback host) { return pluginEntry(host); }
#endif
