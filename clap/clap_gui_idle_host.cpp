// The editor's idle on X11: the host's timer (clap.timer-support), since an X11 editor owns no
// event loop and CLAP hosts idle no editor; each tick reads the editor's X connection, runs its
// timer and paints. Without the host's timer the gui is not offered. Where the host also watches
// file descriptors (clap.posix-fd-support), it watches the editor's X connection, so a click or
// an exposure is handled when it arrives rather than at the next tick. The timer's handle is its
// id plus one (0 is none).
#include "delay_clap.h"

#include <cstring>

namespace {

constexpr uint32_t kIdlePeriodMs = 30;  // the idle rate of common VST 2 hosts

void* handleOf(clap::Id id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id) + 1); }

void CLAPCALL onTimer(const clap::Plugin* p, clap::Id id) {
  DelayClap& plugin = DelayClap::of(p);
  const void* timer = plugin.guiIdleState().timer;
  if (timer && timer == handleOf(id)) plugin.guiIdle();
}

// Level-triggered: the idle reads every event that came, so the fd is quiet again after it. A
// connection in error stays readable; its watch ends and the timer carries on alone.
void CLAPCALL onFd(const clap::Plugin* p, int fd, uint32_t flags) {
  DelayClap& plugin = DelayClap::of(p);
  GuiIdle& idle = plugin.guiIdleState();
  if (fd < 0 || idle.fd != fd) return;
  if (flags & clap::kFdError) {
    plugin.fdSupport()->unregisterFd(plugin.clapHost(), fd);
    idle.fd = -1;
    return;
  }
  plugin.guiIdle();
}

const clap::PluginTimerSupport kTimer = {onTimer};
const clap::PluginPosixFdSupport kFd = {onFd};

bool fdWatchAvailable(const DelayClap& plugin) {
  const clap::HostPosixFdSupport* fds = plugin.fdSupport();
  return fds && fds->registerFd && fds->unregisterFd;
}

}  // namespace

bool guiIdleAvailable(const DelayClap& plugin) {
  const clap::HostTimerSupport* timers = plugin.timerSupport();
  return timers && timers->registerTimer && timers->unregisterTimer;
}

const void* guiIdleExtension(const char* id) {
  if (std::strcmp(id, clap::kTimerSupportExtension) == 0) return &kTimer;
  if (std::strcmp(id, clap::kPosixFdSupportExtension) == 0) return &kFd;
  return nullptr;
}

GuiIdle startGuiIdle(DelayClap& plugin, int eventFd) {
  GuiIdle idle;
  clap::Id id = clap::kInvalidId;
  if (guiIdleAvailable(plugin) &&
      plugin.timerSupport()->registerTimer(plugin.clapHost(), kIdlePeriodMs, &id) &&
      id != clap::kInvalidId)
    idle.timer = handleOf(id);
  if (eventFd >= 0 && fdWatchAvailable(plugin) &&
      plugin.fdSupport()->registerFd(plugin.clapHost(), eventFd, clap::kFdRead | clap::kFdError))
    idle.fd = eventFd;
  return idle;
}

void stopGuiIdle(DelayClap& plugin, GuiIdle& idle) {
  if (idle.timer && guiIdleAvailable(plugin))
    plugin.timerSupport()->unregisterTimer(
        plugin.clapHost(), static_cast<clap::Id>(reinterpret_cast<uintptr_t>(idle.timer) - 1));
  if (idle.fd >= 0 && fdWatchAvailable(plugin))
    plugin.fdSupport()->unregisterFd(plugin.clapHost(), idle.fd);
  idle = GuiIdle();
}
