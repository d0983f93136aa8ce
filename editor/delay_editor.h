// The plug-in's own editor window.
#pragma once

#include <windows.h>

#include "../core/aeff_editor.h"

class DelayEffect;

class DelayEditor : public AEffEditor {
public:
  explicit DelayEditor(DelayEffect* effect);
  ~DelayEditor() override = default;

  bool getRect(ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void update() override;
  void postUpdate() override { updateFlag = 1; }

  static constexpr int kWidth = 506;
  static constexpr int kHeight = 381;

  HWND editorWindow = nullptr;
  DelayEffect* delayEffect = nullptr;

private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
