// The plug-in's own editor: the object the host opens, sizes, idles and closes, and the window
// with the 45 controls of the layout, the binding of the controls to the parameters and the
// level display. Everything here runs on the thread that owns the host's window, except
// postUpdate, which any host thread may call.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binding_logic.h"
#include "command_logic.h"
#include "controls/skin_math.h"
#include "editor_effect.h"
#include "layout_logic.h"
#include "plugin_editor.h"
#include "plugin_module.h"
#include "refresh_logic.h"

namespace presets {
class PresetStore;
}
struct HelpFailure;

// The module whose resources the editor loads.
inline HINSTANCE moduleInstance() { return static_cast<HINSTANCE>(pluginModule()); }

class DelayEditor : public PluginEditor, private BindingView {
public:
  explicit DelayEditor(EditorEffect* effect);
  ~DelayEditor() override;

  int width() const override { return kWidth; }
  int height() const override { return kHeight; }
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void postUpdate() override { updateFlag = 1; }

  // Shows the steps in the controls of one parameter, or in every control when controlId is 0
  // (BindingView): each control given a new value, text or enabling is invalidated, and the
  // window's next paint draws them all.
  void refreshControls(int controlId) override;

  static constexpr int kWidth = kEditorWidth;
  static constexpr int kHeight = kEditorHeight;

  // The command handlers (command_dispatch.cpp, editor_menus.cpp, level_display.cpp), each
  // given the id of the control that was used.
  void onBypass(int controlId);
  void onUndo(int controlId);
  void onSwitchSetup(int controlId);
  void onSetupMenu(int controlId);
  void onReset(int controlId);
  void onPresetsMenu(int controlId);
  void onHelp(int controlId);
  void onFactorMenu(int arrowId);
  void onTempoMode(int controlId);
  void onLink(int controlId);
  void onMute(int controlId);
  void onResetClipHolds(int controlId);
  void onResetPeaks(int controlId);

private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The controls given the state the steps say they should show (refresh_controls.cpp).
  int refreshRows(int budget, Refresh what);
  void refreshDelays();
  void giveState(int rowIndex, const ShownState& wanted);
  void askRows(int controlId);

  // Window and life cycle (delay_editor.cpp).
  uint32_t readUnsignedNumber(int controlId) override;
  HWND control(int controlId) const;
  int childId(LPARAM childWindow) const;
  SkinImage skinImage(int id) const;
  void createControls();
  void createControl(const LayoutRow& row);
  void giveOverlapsToLaterControls();
  void setSliderRanges();
  void createPresetStore();
  void releaseClasses();
  void eraseBackground(HDC dc);
  void paintSkin(HDC dc);
  void onTimer();
  void onDestroy();
  void onTypedText(int boxId);
  void onDataRequest(WPARAM target);

  // Command dispatch (command_dispatch.cpp).
  void onCommand(int id, int code, HWND from);

  // Menus and help (editor_menus.cpp).
  int trackMenu(HMENU menu, int anchorId);
  void releaseButton(int buttonId);
  void setSetupCaption();
  void applyPresetCommand(int command);
  // Opens the help file in the system's help viewer, or says why it cannot.
  void showHelp();
  void showHelpError(const std::string& text);
  void showHelpFailure(const HelpFailure& failure);
  static bool runningUnderWine();

  // The level display (level_display.cpp).
  void loadClipLamps(HINSTANCE module);
  void updateMeters();
  void updateClipLamps();
  void formatPeakText(int32_t left, int32_t right, char* text, size_t size);
  HDC labelMeasureDC();

  HWND editorWindow = nullptr;
  bool countedOpen = false;  // this editor holds one of the process's open-window counts
  HWND controlWindows[kLayoutRows] = {};  // by table row, null for a control not created
  ShownState shownRows[kLayoutRows];  // what each control was last given
  int nextRow = 0;        // where the next slice of changed rows starts
  bool rowsLeft = false;  // the last slice left changed rows for the next idle
  RefreshAllowance hostRefresh;  // how many controls the host's changes may repaint
  EditorEffect* delayEffect = nullptr;
  void* systemWindow = nullptr;
  // Raised from any host thread, cleared by idle on the window thread.
  volatile int32_t updateFlag = 0;
  std::unique_ptr<presets::PresetStore> presetStore;
  HBITMAP skinBitmap = nullptr;
  HBITMAP skinBand = nullptr;  // the window's rows below the skin, drawn as part of it
  HPALETTE skinPalette = nullptr;
  HFONT labelFont = nullptr;
  HBITMAP clipLampImages[3] = {};
  int32_t firstTickPending = 1;
  int32_t eraseCheckPending = 0;
  // The change paths, holding the eight link references.
  ControlBinding binding;
  // What the buttons and menus do to the steps, the undo state and the setups.
  EditorCommands commands;

  // Menus, dialogs and message boxes run message loops of their own, inside which the host
  // may close the editor. While one runs, closing ends the menus and keeps the preset stores
  // that the dialogs work on until the last loop has returned.
  class ModalScope {
  public:
    explicit ModalScope(DelayEditor& editor) : editor(editor) { ++editor.modalDepth; }
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    DelayEditor& editor;
  };

  bool labelFontCreated = false;
  HDC labelDC = nullptr;  // measures the peak texts; see labelMeasureDC
  HGDIOBJ labelDCFont = nullptr;
  char shownPeakText[64] = {};
  int modalDepth = 0;
  std::vector<std::unique_ptr<presets::PresetStore>> retiredStores;
};
