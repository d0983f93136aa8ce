// The editor on Windows: the object the host opens, sizes, idles and closes, the editor window
// that holds the 45 controls as child windows of their classes, and the platform layer the
// portable editor core runs over (timer, menus, message boxes, help, the presets' dialogs).
// Everything here runs on the thread that owns the host's window, except postUpdate, which any
// host thread may call.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "controls/static_controls.h"
#include "controls/win32/control_window.h"
#include "editor/editor_core.h"
#include "editor/editor_effect.h"
#include "editor/editor_platform.h"
#include "editor/layout_logic.h"
#include "editor/plugin_editor.h"
#include "editor/plugin_module.h"

struct HelpFailure;

// The module whose resources the editor loads.
inline HINSTANCE moduleInstance() { return static_cast<HINSTANCE>(pluginModule()); }

class DelayEditor : public PluginEditor, private EditorPlatform {
public:
  explicit DelayEditor(EditorEffect* effect);
  ~DelayEditor() override;

  int width() const override { return kWidth; }
  int height() const override { return kHeight; }
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override { core.idle(); }
  void postUpdate() override { core.postUpdate(); }

  static constexpr int kWidth = kEditorWidth;
  static constexpr int kHeight = kEditorHeight;

private:
  // The platform (delay_editor.cpp, editor_shell.cpp).
  Control* createControl(const LayoutRow& row) override;
  void controlsCreated() override;
  SkinImage skinImage(int id) override;
  TextPainter& textPainter() override { return *labelPainter; }
  void startTimer(int periodMs) override;
  void stopTimer() override;
  uint32_t milliseconds() override { return GetTickCount(); }
  uint32_t readUnsignedNumber(int boxId, const char* text) override;
  void popupMenu(const MenuModel& menu, PixelPoint at,
                 std::function<void(int command)> chosen) override;
  void cancelMenus() override { EndMenu(); }
  void ask(const std::string& text, const std::string& title, presets::MessageKind kind,
           std::function<void(presets::Reply)> answered) override;
  void showHelp() override;
  presets::ModuleHandle presetModule() override { return moduleInstance(); }
  presets::WindowHandle presetOwner() override { return editorWindow; }
  bool hasPresetDialogs() override { return true; }
  void runPresetManager(presets::PresetStore& store,
                        std::function<void(int32_t presetId)> done) override;
  void runAddPreset(presets::PresetStore& store, std::function<void()> done) override;

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void onCommand(int id, int code, HWND from);
  void onDestroy();
  void onDataRequest(WPARAM target);
  void releaseClasses();
  HWND controlWindow(int controlId) const;
  int childId(LPARAM childWindow) const;
  void giveOverlapsToLaterControls();
  void loadLabelFont();
  void eraseBackground(HDC dc);
  void paintSkin(HDC dc);
  void showHelpError(const std::string& text);
  void showHelpFailure(const HelpFailure& failure);
  static bool runningUnderWine();

  // A clip lamp is a system static control showing a bitmap: the portable image control's
  // changes of bitmap are given to it.
  class LampSite : public WindowSite {
  public:
    LampSite(HWND window, StaticImageControl& lamp, const HBITMAP* images)
        : WindowSite(window, nullptr, lamp), lamp(lamp), images(images) {}
    void invalidate() override;

  private:
    StaticImageControl& lamp;
    const HBITMAP* images;  // off, dim, lit
  };
  struct Lamp {
    std::unique_ptr<StaticImageControl> control;
    std::unique_ptr<LampSite> site;
  };

  EditorEffect* delayEffect;
  EditorCore core;
  HWND editorWindow = nullptr;
  bool countedOpen = false;  // this editor holds one of the process's open-window counts
  void* systemWindow = nullptr;
  HWND controlWindows[kLayoutRows] = {};  // by table row, null for a control not created
  Lamp lamps[2];
  HBITMAP skinBitmap = nullptr;
  HBITMAP skinBand = nullptr;  // the window's rows below the skin, drawn as part of it
  HPALETTE skinPalette = nullptr;
  HFONT labelFont = nullptr;
  bool labelFontCreated = false;
  HDC labelDC = nullptr;  // measures the peak texts, kept while the window is open
  std::unique_ptr<GdiTextPainter> labelPainter;
  HBITMAP clipLampImages[3] = {};
  int32_t eraseCheckPending = 0;
};
