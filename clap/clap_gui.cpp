// The editor in the host's window (clap.gui): this build's editor, embedded as a child of the
// window the host gives (an HWND on Windows, an X window on Linux), at its one size, idled on a
// timer (clap_gui_idle_*.cpp). Main thread.
#include <cstdint>
#include <cstring>

#include "delay_clap.h"

namespace {

#if defined(_WIN32)
const char* const kApi = clap::kWindowWin32;
void* parentOf(const clap::Window& window) { return window.win32; }
#else
const char* const kApi = clap::kWindowX11;
void* parentOf(const clap::Window& window) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(window.x11));
}
#endif

bool CLAPCALL guiIsApiSupported(const clap::Plugin* p, const char* api, bool floating) {
  return DelayClap::of(p).guiSupported(api, floating);
}
bool CLAPCALL guiPreferredApi(const clap::Plugin*, const char** api, bool* floating) {
  if (!api || !floating) return false;
  *api = kApi;
  *floating = false;
  return true;
}
bool CLAPCALL guiCreate(const clap::Plugin* p, const char* api, bool floating) {
  return DelayClap::of(p).guiCreate(api, floating);
}
void CLAPCALL guiDestroy(const clap::Plugin* p) { DelayClap::of(p).guiDestroy(); }
bool CLAPCALL guiSetScale(const clap::Plugin*, double) { return false; }  // physical pixels
bool CLAPCALL guiGetSize(const clap::Plugin* p, uint32_t* width, uint32_t* height) {
  return width && height && DelayClap::of(p).guiSize(*width, *height);
}
bool CLAPCALL guiCanResize(const clap::Plugin*) { return false; }
bool CLAPCALL guiResizeHints(const clap::Plugin*, clap::GuiResizeHints*) { return false; }
// The one size there is.
bool CLAPCALL guiAdjustSize(const clap::Plugin* p, uint32_t* width, uint32_t* height) {
  return width && height && DelayClap::of(p).guiSize(*width, *height);
}
bool CLAPCALL guiSetSize(const clap::Plugin* p, uint32_t width, uint32_t height) {
  uint32_t w = 0, h = 0;
  return DelayClap::of(p).guiSize(w, h) && w == width && h == height;
}
bool CLAPCALL guiSetParent(const clap::Plugin* p, const clap::Window* window) {
  return window && DelayClap::of(p).guiSetParent(*window);
}
bool CLAPCALL guiSetTransient(const clap::Plugin*, const clap::Window*) { return false; }
void CLAPCALL guiSuggestTitle(const clap::Plugin*, const char*) {}
// An embedded window shows and hides with the host's window that holds it.
bool CLAPCALL guiShow(const clap::Plugin*) { return true; }
bool CLAPCALL guiHide(const clap::Plugin*) { return true; }

const clap::PluginGui kGui = {guiIsApiSupported, guiPreferredApi, guiCreate,    guiDestroy,
                              guiSetScale,       guiGetSize,      guiCanResize, guiResizeHints,
                              guiAdjustSize,     guiSetSize,      guiSetParent, guiSetTransient,
                              guiSuggestTitle,   guiShow,         guiHide};

}  // namespace

const clap::PluginGui* guiExtension() { return &kGui; }

bool DelayClap::guiSupported(const char* api, bool floating) const {
  return makeEditor && api && !floating && std::strcmp(api, kApi) == 0 && guiIdleAvailable(*this);
}

bool DelayClap::guiCreate(const char* api, bool floating) {
  if (!guiSupported(api, floating) || guiMade) return false;
  if (!editor.load(std::memory_order_relaxed))
    editor.store(makeEditor(*this), std::memory_order_release);
  guiMade = editor.load(std::memory_order_relaxed) != nullptr;
  return guiMade;
}

void DelayClap::guiDestroy() {
  if (!guiMade) return;
  stopGuiIdle(*this, guiIdling);
  editor.load(std::memory_order_relaxed)->close();
  guiMade = false;
}

bool DelayClap::guiSize(uint32_t& width, uint32_t& height) const {
  PluginEditor* shown = editor.load(std::memory_order_relaxed);
  if (!guiMade || !shown) return false;
  width = static_cast<uint32_t>(shown->width());
  height = static_cast<uint32_t>(shown->height());
  return true;
}

bool DelayClap::guiSetParent(const clap::Window& window) {
  if (!guiMade || !window.api || std::strcmp(window.api, kApi) != 0 || !parentOf(window))
    return false;
  stopGuiIdle(*this, guiIdling);
  PluginEditor* shown = editor.load(std::memory_order_relaxed);
  if (!shown->open(parentOf(window))) return false;
  guiIdling = startGuiIdle(*this, shown->eventFd());
  return true;
}

void DelayClap::guiIdle() {
  if (PluginEditor* shown = editor.load(std::memory_order_relaxed)) shown->idle();
  markEditorChanges();
}
