// The editor's view as a VST 3 host holds it (IPlugView): the host attaches it to a window of
// its own and removes it again; while attached, the editor is open in that window and idled by
// the view (VST 3 hosts call no idle: see ViewIdle). The view holds the plug-in object, whose
// editor it shows, for as long as the host holds the view.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst3_api.h"

class DelayVst3;
class PluginEditor;

class Vst3View;

// Calls the view's idle on the window thread while the editor is open: on Windows a thread
// timer of the system's; on Linux a timer of the host's run loop, which the host's frame gives,
// and the run loop's watch of the editor's event descriptor (its X connection), so that a click
// or an expose is handled when it comes rather than at the next tick.
class ViewIdle {
public:
  explicit ViewIdle(Vst3View& view);
  ~ViewIdle() { stop(); }
  // eventFd: the editor's, or -1 for none.
  void start(v3_plugin_frame** frame, int eventFd);
  void stop();
  Vst3View& view;
  uintptr_t id = 0;                 // Windows: the system's timer, 0 while stopped
  v3_run_loop** runLoop = nullptr;  // Linux: the host's run loop while the timer is registered
  vst3::Face timer;                 // Linux: the timer handler the run loop calls
  vst3::Face events;                // Linux: the event handler it calls when the fd is readable
  int watchedFd = -1;               // Linux: the fd registered with the run loop, -1 none
};

class Vst3View {
public:
  Vst3View(DelayVst3& plugin, PluginEditor& editor);
  ~Vst3View();
  Vst3View(const Vst3View&) = delete;
  Vst3View& operator=(const Vst3View&) = delete;

  // The view's one face, as the host gets it from create_view.
  v3_plugin_view** hostFace() { return reinterpret_cast<v3_plugin_view**>(&face); }

  // The window system this build's editor opens in ("HWND" on Windows, "X11EmbedWindowID" on
  // Linux).
  static const char* platformType();

  v3_result attach(void* parent, const char* type);
  v3_result remove();
  void setFrame(v3_plugin_frame** frame);
  // The editor's idle, then what the host is to hear of the editor's own changes.
  void idle();
  uint32_t addRef() { return refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t release();

  DelayVst3& plugin;
  PluginEditor& editor;
  vst3::Face face;
  v3_plugin_frame** frame = nullptr;  // the host's frame, not referenced (the host owns it)
  bool attached = false;

private:
  ViewIdle viewIdle;
  std::atomic<uint32_t> refs{1};
};
