// The module's entry, clap_entry: the plug-in factory with its one descriptor, and on Windows
// the module handle that the editor loads its resources through.
#include <cstring>
#include <mutex>
#include <new>

#include "delay_clap.h"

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

#define QZ_STRING2(x) #x
#define QZ_STRING(x) QZ_STRING2(x)

namespace {

const char* const kFeatures[] = {"audio-effect", "delay", "stereo", nullptr};

}  // namespace

extern const clap::PluginDescriptor kDelayClapDescriptor = {
    clap::kVersion,
    "com.orvane.qzdelay",
    "qz:Delay",
    "Orvane",
    "",
    "",
    "",
    QZ_STRING(QZ_VERSION),
    "Stereo delay: delay times free or from the tempo, feedback, cross-feed, diffusion, low and high cut",
    kFeatures,
};

namespace {

uint32_t CLAPCALL factoryCount(const clap::PluginFactory*) { return 1; }

const clap::PluginDescriptor* CLAPCALL factoryDescriptor(const clap::PluginFactory*,
                                                         uint32_t index) {
  return index == 0 ? &kDelayClapDescriptor : nullptr;
}

const clap::Plugin* CLAPCALL factoryCreate(const clap::PluginFactory*, const clap::Host* host,
                                           const char* id) {
  if (!host || !id || host->clapVersion.major < 1 || std::strcmp(id, kDelayClapDescriptor.id) != 0)
    return nullptr;
  DelayClap* plugin = new (std::nothrow) DelayClap(host, kEditorFactory);
  return plugin ? plugin->plugin() : nullptr;
}

const clap::PluginFactory kFactory = {factoryCount, factoryDescriptor, factoryCreate};

// init and deinit may come again and again; they never run at once with any other call, but a
// host may call them from different threads.
std::mutex entryLock;
int entryCount = 0;

bool CLAPCALL entryInit(const char*) {
  std::lock_guard<std::mutex> hold(entryLock);
  ++entryCount;
  return true;
}

void CLAPCALL entryDeinit() {
  std::lock_guard<std::mutex> hold(entryLock);
  if (entryCount > 0) --entryCount;
}

const void* CLAPCALL entryFactory(const char* id) {
  return id && std::strcmp(id, clap::kPluginFactoryId) == 0 ? &kFactory : nullptr;
}

}  // namespace

extern "C" CLAP_EXPORT const clap::PluginEntry clap_entry = {clap::kVersion, entryInit, entryDeinit,
                                                             entryFactory};

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  setPluginModule(instance);
  return TRUE;
}
#endif
