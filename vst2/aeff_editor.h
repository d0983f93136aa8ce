// Editor base: what a host needs from a plug-in's own window.
#pragma once

#include "vst2.h"

class AudioEffect;

class AEffEditor {
public:
  explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
  virtual ~AEffEditor() = default;

  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }
  virtual bool open(void* parentWindow) {
    systemWindow = parentWindow;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual void idle() {}
  virtual void update() {}
  virtual void postUpdate() { updateFlag = 1; }

protected:
  AudioEffect* effect = nullptr;
  void* systemWindow = nullptr;
  // Raised from any host thread, cleared by idle on the window thread.
  volatile int32_t updateFlag = 0;
};
