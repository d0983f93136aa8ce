// The editor as a plug-in format's glue drives it: sized, opened into the host's window,
// idled and closed on the thread that owns that window; postUpdate from any host thread.
#pragma once

class EditorEffect;

class PluginEditor {
public:
  virtual ~PluginEditor() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // False when no window could be made in the parent (none, a destroyed one, a handle that is
  // none): nothing is left behind then, since the host may never call close.
  virtual bool open(void* parentWindow) = 0;
  virtual void close() = 0;
  virtual void idle() = 0;
  // Asks the next idle to redraw every control. Any thread.
  virtual void postUpdate() = 0;
  // While open, a file descriptor that becomes readable when the window has events to handle
  // (the X connection's), so a host that watches it can idle at once; -1 where there is none.
  virtual int eventFd() const { return -1; }
};

// Makes a plug-in's editor for an effect; null when it cannot be made.
typedef PluginEditor* (*EditorFactory)(EditorEffect& effect);

// The editor of this product: the Windows one (win32/), or the one on X11 (x11/) in the builds
// that have the Linux editor.
PluginEditor* newDelayEditor(EditorEffect& effect);

// On Linux, the folder beside a plug-in module that holds what its editor opens besides: the
// help pages (help/) and the factory presets that seed a new user's store (qzDelayVST.ini).
constexpr const char* kModuleDataFolder = "qzDelay-data";
