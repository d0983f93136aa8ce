// The editor as a plug-in format's glue drives it: sized, opened into the host's window,
// idled and closed on the thread that owns that window; postUpdate from any host thread.
#pragma once

class EditorEffect;

class PluginEditor {
public:
  virtual ~PluginEditor() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Always true: an editor that cannot make its window shows nothing, and close balances it.
  virtual bool open(void* parentWindow) = 0;
  virtual void close() = 0;
  virtual void idle() = 0;
  // Asks the next idle to redraw every control.
  virtual void postUpdate() = 0;
  // While open, a file descriptor that becomes readable when the window has events to handle
  // (the X connection's), so a host that watches it can idle at once; -1 where there is none.
  virtual int eventFd() const { return -1; }
};

// Makes a plug-in's editor for an effect; null when it cannot be made.
typedef PluginEditor* (*EditorFactory)(EditorEffect& effect);

// The editor of this product (Windows builds only).
PluginEditor* newDelayEditor(EditorEffect& effect);
