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

namespace presets {
class PresetStore;
}

class DelayEditor : public PluginEditor, private BindingView {
public:
  explicit DelayEditor(EditorEffect* effect);
  ~DelayEditor() override;

  int width() const override { return kWidth; }
  int height() const override { return kHeight; }
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void update();
  void postUpdate() override { updateFlag = 1; }
  // Sets the parameter behind a control, clamped to its range, and tells the host.
  virtual void setControlValue(int controlId, int32_t step);

  // The binding of the controls to the parameter steps.
  int32_t getControlValue(int controlId) const;
  void refreshControls(int controlId) override;
  void updateEnabling();
  void takeUndoSnapshot();
  void noteControlChange(int controlId);
  void applyControlChange(int controlId, int32_t step);
  void captureLinkRefs();
  void applyTempoToDelays();
  void applyFactorLink(Side side);

  // The level display.
  void updateMeters();
  void updateClipLamps();
  void formatPeakText(int32_t left, int32_t right, char* text, size_t size);

  static constexpr int kWidth = 506;
  static constexpr int kHeight = 381;

  HWND editorWindow = nullptr;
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

  // Shared step of Undo, the setup switch and copy from: the whole step array onto itself.
  void reapplySteps();
  // Opens the help file in the system's help viewer, or says why it cannot.
  void showHelp();

private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  uint32_t readUnsignedNumber(int controlId) override;
  HWND control(int controlId) const;
  int childId(LPARAM childWindow) const;

  void findSkinImages();
  SkinImage skinImage(int id) const;
  void createControls();
  void createControl(const LayoutRow& row);
  void setSliderRanges();
  void createPresetStore();

  void eraseBackground(HDC dc);
  void onTimer();
  void onDestroy();
  void onCommand(int id, int code, HWND from);
  void onTypedText(int boxId);
  void onDataRequest(WPARAM target);
  void resetPeaks();
  void resetClipHolds();

  // Commands of the button row, the switches and the menus.
  void onBypassClicked();
  void onUndoClicked();
  void onSetupClicked();
  void onSetupMenu();
  void onResetClicked();
  void onPresetsMenu();
  void onHelpClicked();
  void onFactorMenu(int arrowId);
  void onTempoModeClicked();
  void onLinkClicked();
  void onMuteClicked();
  void onSliderDefault(int sliderId);
  void releaseButton(int buttonId);
  int trackMenu(HMENU menu, int anchorId);
  void setSetupCaption();
  void applyPresetCommand(int command);
  void showHelpError(const std::string& path);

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

  static constexpr int kImageCount = 15;
  SkinImage images[kImageCount] = {};
  bool labelFontCreated = false;
  int modalDepth = 0;
  std::vector<std::unique_ptr<presets::PresetStore>> retiredStores;
};
