// The VST 2 face of the plug-in's editor: the AEffEditor the dispatcher talks to, forwarding
// to the format-free editor it owns.
#pragma once

#include "aeff_editor.h"
#include "editor/plugin_editor.h"

class HostedEditor : public AEffEditor {
public:
  // Takes ownership of editor.
  HostedEditor(AudioEffect* effect, PluginEditor* editor);
  ~HostedEditor() override;

  bool getRect(ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void postUpdate() override;

private:
  PluginEditor* editor;
  ERect rect;
};
