// Our host's run loop on Linux, as a host's window thread runs IRunLoop: waits in poll on the
// registered descriptors until the next timer is due, calls the handler of each descriptor that
// became readable, and each timer at its period. A handler may unregister itself or others.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "vst3_host.h"

namespace vst3host {

int PlugFrame::runReadyFds(int milliseconds) {
  std::vector<pollfd> watched;
  for (const auto& handler : eventHandlers) watched.push_back({handler.second, POLLIN, 0});
  if (poll(watched.data(), watched.size(), std::max(milliseconds, 0)) <= 0) return 0;
  const auto handlers = eventHandlers;
  int called = 0;
  for (size_t i = 0; i < watched.size(); ++i) {
    if (!(watched[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
    // Called only while still registered: an earlier handler may have ended it.
    if (std::find(eventHandlers.begin(), eventHandlers.end(), handlers[i]) == eventHandlers.end())
      continue;
    ++eventCalls;
    ++called;
    v3_cpp_obj(handlers[i].first)->on_fd_is_set(handlers[i].first, handlers[i].second);
  }
  return called;
}

void PlugFrame::run(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  std::map<v3_timer_handler**, Clock::time_point> due;
  auto registered = [this](v3_timer_handler** handler) {
    return std::any_of(timers.begin(), timers.end(),
                       [&](const Timer& t) { return t.handler == handler; });
  };
  for (;;) {
    const Clock::time_point now = Clock::now();
    Clock::time_point next = end;
    for (const Timer& t : timers) {
      auto found = due.find(t.handler);
      if (found == due.end())
        found = due.emplace(t.handler, now + std::chrono::milliseconds(t.milliseconds)).first;
      next = std::min(next, found->second);
    }
    if (now >= end) return;
    runReadyFds(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
    const Clock::time_point after = Clock::now();
    const std::vector<Timer> current = timers;
    for (const Timer& t : current) {
      auto found = due.find(t.handler);
      if (found == due.end() || after < found->second || !registered(t.handler)) continue;
      found->second = after + std::chrono::milliseconds(t.milliseconds);
      v3_cpp_obj(t.handler)->on_timer(t.handler);
    }
    // The due times of timers gone are forgotten: one registered anew starts its period afresh.
    for (auto it = due.begin(); it != due.end();)
      it = registered(it->first) ? std::next(it) : due.erase(it);
  }
}

}  // namespace vst3host
