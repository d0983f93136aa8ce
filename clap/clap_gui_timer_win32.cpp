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

void* startGuiTimer(DelayClap& plugin) {
  const UINT_PTR id = SetTimer(nullptr, 0, kIdlePeriodMs, idleTick);
  if (id == 0) return nullptr;
  running.push_back({id, &plugin});
  return reinterpret_cast<void*>(id);
}

void stopGuiTimer(void* timer) {
  if (!timer) return;
  const UINT_PTR id = reinterpret_cast<UINT_PTR>(timer);
  KillTimer(nullptr, id);
  for (size_t k = 0; k < running.size(); ++k)
    if (running[k].id == id) {
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
}
