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
  // Asks the next idle to redraw every control.
  virtual void postUpdate() = 0;
};

// Makes a plug-in's editor for an effect; null when it cannot be made.
typedef PluginEditor* (*EditorFactory)(EditorEffect& effect);

// The editor of this product (Windows builds only).
PluginEditor* newDelayEditor(EditorEffect& effect);
