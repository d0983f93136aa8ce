// The CLAP plug-in: the effect every format wraps, behind a clap_plugin and its extensions
// (params, audio ports, state, latency, tail, and the editor's window where this build has an
// editor). The host's parameter events are applied at their frames, the block split there; the
// editor's changes reach the host as gesture and value events from the next process() or
// flush(). Threads: the host's main thread (the editor's too), and its audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "clap_abi.h"
#include "clap_params.h"
#include "edit_queue.h"
#include "editor/plugin_editor.h"
#include "effect/delay_core.h"

// How the open editor is idled: a timer (of the editor's own or the host's), and on X11 the
// host watching the editor's X connection too (its fd, -1 when not watched).
struct GuiIdle {
  void* timer = nullptr;
  int fd = -1;
};

class DelayClap final : public DelayCore {
public:
  // makeEditor builds the editor a host may open; null gives a plug-in without one.
  DelayClap(const clap::Host* host, EditorFactory makeEditor);
  ~DelayClap();

  const clap::Plugin* plugin() const { return &object; }
  static DelayClap& of(const clap::Plugin* plugin) {
    return *static_cast<DelayClap*>(plugin->pluginData);
  }

  // clap_plugin.
  bool init();
  bool activate(double sampleRate);
  void deactivate() { active = false; }
  void stopProcessing() { resetPeaks(); }
  void reset();
  int32_t process(const clap::Process& process);
  const void* extension(const char* id) const;

  // clap.params: values as the host knows them (the steps it set or was told of).
  bool paramValue(clap::Id id, double& value) const;
  void flush(const clap::InputEvents* in, const clap::OutputEvents* out);
  // clap.state.
  bool save(const clap::OutputStream& stream);
  bool load(const clap::InputStream& stream);
  // clap.tail, in frames.
  uint32_t tail() const { return tailLength.load(std::memory_order_relaxed); }

  // Main thread: a change of the editor's own state (the setups, Undo, the preset; the steps and
  // Bypass reach the host as values) marks the host's project as changed.
  void markEditorChanges();

  // clap.gui (clap_gui.cpp), main thread.
  bool guiSupported(const char* api, bool floating) const;
  bool guiCreate(const char* api, bool floating);
  void guiDestroy();
  bool guiSize(uint32_t& width, uint32_t& height) const;
  bool guiSetParent(const clap::Window& window);
  void guiIdle();
  // What the editor's idle needs of the host (clap_gui_idle_*.cpp), and how it runs now.
  const clap::Host* clapHost() const { return host; }
  const clap::HostTimerSupport* timerSupport() const { return hostTimers; }
  const clap::HostPosixFdSupport* fdSupport() const { return hostFds; }
  GuiIdle& guiIdleState() { return guiIdling; }

  // The editor's changes (EditorEffect), main thread: each value, gesture and bypass is told to
  // the host.
  void setParameterStep(int32_t index, int32_t step) override;
  void setParameterStepAutomated(int32_t index, int32_t step) override;
  void beginEdit(int32_t index) override;
  void endEdit(int32_t index) override;
  void setBypassed(int32_t state) override;

protected:
  void valueStored(int32_t, float) override { tailDue.store(true, std::memory_order_relaxed); }
  void notifyEditor() override;
  HostTempo hostTempo() override { return transportTempo; }

private:
  void applyEvent(const clap::EventHeader& event);
  void sendEdits(const clap::OutputEvents* out);
  void tellHost(uint16_t type, clap::Id id, double value);
  void updateTail(bool tellHost);

  clap::Plugin object;
  const clap::Host* host;
  EditorFactory makeEditor;
  const clap::HostParams* hostParams = nullptr;
  const clap::HostTail* hostTail = nullptr;
  const clap::HostState* hostState = nullptr;
  const clap::HostTimerSupport* hostTimers = nullptr;
  const clap::HostPosixFdSupport* hostFds = nullptr;
  std::vector<uint8_t> shownEditorState;  // the editor's state as the host last knew it

  float sampleRate = 44100.0f;
  bool active = false;  // between activate and deactivate, when flush runs on the audio thread
  HostTempo transportTempo = {false, 0.0};
  // The tail as last worked out, and what it was worked out for: a change of a step raises
  // tailDue, and a change of the host's tempo moves the delays in the Host mode.
  HostTempo tailTempo = {false, 0.0};
  std::atomic<bool> tailDue{true};
  std::atomic<uint32_t> tailLength{0};
  // The step of each parameter as the host knows it: set by its events, or told to it.
  std::atomic<int32_t> hostSteps[params::kNumParams];
  EditQueue edits;

  // The editor, made at the first gui creation and kept until the plug-in goes (its state, as
  // the VST 2 editor's, lives as long as the effect); its window only while the host embeds it.
  std::atomic<PluginEditor*> editor{nullptr};
  bool guiMade = false;
  GuiIdle guiIdling;
};

// The gui extension of this build's editor (clap_gui.cpp); null where the build has none (a
// Linux build without the Linux editor: clap_gui_none.cpp).
const clap::PluginGui* guiExtension();
// The idle that hosts of other formats call, since CLAP hosts idle no editor: on Windows a
// thread timer of the editor's own (clap_gui_idle_win32.cpp); on X11 the host's timer, without
// which the gui is not offered, and the host's watch of the editor's X connection where it has
// posix-fd-support (clap_gui_idle_host.cpp). Main thread.
bool guiIdleAvailable(const DelayClap& plugin);
// eventFd: the open editor's (PluginEditor::eventFd), -1 for none.
GuiIdle startGuiIdle(DelayClap& plugin, int eventFd);
void stopGuiIdle(DelayClap& plugin, GuiIdle& idle);
// The plug-in's side of the host's timers and fd watches (null where this build idles itself).
const void* guiIdleExtension(const char* id);
