// The editor's idle on Windows: a thread timer of the window thread, whose procedure finds its
// plug-in by the timer's id. Main thread only, so the table needs no lock.
#include <windows.h>

#include <vector>

#include "delay_clap.h"

namespace {

constexpr UINT kIdlePeriodMs = 30;  // the idle rate of common VST 2 hosts

struct Running {
  UINT_PTR id;
  DelayClap* plugin;
};
std::vector<Running> running;

void CALLBACK idleTick(HWND, UINT, UINT_PTR id, DWORD) {
  for (const Running& r : running)
    if (r.id == id) {
      r.plugin->guiIdle();
      return;
    }
}

}  // namespace

bool guiIdleAvailable(const DelayClap&) { return true; }
const void* guiIdleExtension(const char*) { return nullptr; }

GuiIdle startGuiIdle(DelayClap& plugin, int) {
  GuiIdle idle;
  const UINT_PTR id = SetTimer(nullptr, 0, kIdlePeriodMs, idleTick);
  if (id == 0) return idle;
  running.push_back({id, &plugin});
  idle.timer = reinterpret_cast<void*>(id);
  return idle;
}

void stopGuiIdle(DelayClap&, GuiIdle& idle) {
  const UINT_PTR id = reinterpret_cast<UINT_PTR>(idle.timer);
  idle = GuiIdle();
  if (id == 0) return;
  KillTimer(nullptr, id);
  for (size_t k = 0; k < running.size(); ++k)
    if (running[k].id == id) {
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
}
