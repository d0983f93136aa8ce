// The library's entry points: DllMain keeps the module handle, pluginEntry builds one effect
// with the editor of this build (the Windows one, or on Linux the one on X11 where the build has
// it: effEditOpen's window is then an X window id). The Windows DLL exports pluginEntry under
// the names hosts look for, VSTPluginMain and main; the Linux module exports VSTPluginMain alone.
#include <new>

#include "delay_effect.h"

#if defined(_WIN32)
#include <windows.h>

#include "editor/plugin_module.h"
#endif

namespace {
#if defined(_WIN32) || defined(QZ_LINUX_EDITOR)
const EditorFactory kEditorFactory = newDelayEditor;
#else
const EditorFactory kEditorFactory = nullptr;  // a Linux build without the editor on X11
#endif
}  // namespace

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
