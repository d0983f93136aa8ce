// The editor itself, whatever system draws it: the 45 controls of the layout made through the
// platform and given their images and set-up, the controls' notifications routed to the
// binding and the commands, the refresh that gives each control only what changed (by
// invalidation), the enabling, the menus, the presets and the level display. A system's editor
// window (editor/win32/ on Windows) makes its window, then opens the core in it, forwards the
// controls' notifications, the timer's ticks and the host's idle, and closes the core before
// its window goes. Window thread, except postUpdate.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "editor/binding_logic.h"
#include "editor/command_logic.h"
#include "editor/editor_effect.h"
#include "editor/editor_platform.h"
#include "editor/layout_logic.h"
#include "editor/level_logic.h"
#include "editor/refresh_logic.h"
#include "presets/preset_format.h"

class MeterControl;
class PushButtonControl;
class SliderControl;
class StaticImageControl;
class StaticTextControl;
class ValueBoxControl;

namespace presets {
class PresetStore;
}

// The portable control of a row's class, for a platform that puts the controls on a surface
// (a clip lamp is a StaticImageControl that reports clicks).
std::unique_ptr<Control> newSurfaceControl(const LayoutRow& row);

class EditorCore : private BindingView {
public:
  static constexpr int kTimerPeriodMs = kEditorTickMs;
  static constexpr const char* kStoreFileName = presets::kStoreFileName;

  EditorCore(EditorEffect& effect, EditorPlatform& platform);
  ~EditorCore() override;
  EditorCore(const EditorCore&) = delete;
  EditorCore& operator=(const EditorCore&) = delete;

  // Makes the controls and gives them the steps, loads the presets, reads the levels once and
  // starts the timer. The platform's window exists (it may still be hidden).
  void open();
  // Stops the timer, ends the menus, hands the current preset back to the effect and forgets
  // the controls (the platform destroys them). A dialog still open keeps its store until it
  // returns.
  void close();
  bool isOpen() const { return opened; }

  // The host's idle: what the host changed reaches the controls, within the allowance.
  void idle();
  // Any thread: the next idle compares the controls with the steps.
  void postUpdate() { updateFlag.store(1, std::memory_order_relaxed); }
  // The timer: clip lamps, meters and peak text, the host tempo's delays.
  void tick();
  // The effect's editor state changed from outside the editor (an LV2 UI's plug-in gave back
  // the state it keeps, the host switched the bypass): the Setup caption, the Bypass latch and
  // every control show it.
  void editorStateChanged();

  // A control's notification (ControlEvent), by the id of the control in the layout (the end
  // of a drag ends whatever drag there is, whichever id comes with it); the answer for the
  // control's system (0 when there is none).
  intptr_t controlEvent(int controlId, ControlEvent event, int32_t value);

  // The current steps as a preset data line (what the store asks the owner window for).
  std::string currentDataLine() const;

  // Shows the steps in the controls of one parameter, or in every control for 0 (BindingView).
  void refreshControls(int controlId) override;

  // The control of a layout id while open, else null.
  Control* control(int controlId) const;
  presets::PresetStore* presetStore() const { return store.get(); }
  EditorEffect& effect() const { return delayEffect; }

  // Menus, dialogs and message boxes may run loops of their own (Windows), inside which the
  // host may close the editor. While one runs, closing ends the menus and keeps the preset
  // stores that the dialogs work on until the last loop has returned. The platform opens one
  // around a loop of its own making (a message box of the help).
  class ModalScope {
  public:
    explicit ModalScope(EditorCore& core) : core(core) { ++core.modalDepth; }
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    EditorCore& core;
  };

private:
  uint32_t readUnsignedNumber(int controlId) override;

  // Opening (editor_core.cpp).
  void createControls();
  void setUpControl(const LayoutRow& row, Control& made);
  void setSliderRanges();
  void createPresetStore();
  SliderControl* slider(int id) const;
  ValueBoxControl* valueBox(int id) const;
  PushButtonControl* pushButton(int id) const;
  MeterControl* meter(int id) const;
  StaticTextControl* staticText(int id) const;
  StaticImageControl* clipLamp(int id) const;

  // Refresh (editor_refresh.cpp).
  int refreshRows(int budget, Refresh what);
  void refreshDelays();
  void giveState(int rowIndex, const ShownState& wanted);
  void askRows(int controlId);

  // Commands (editor_commands.cpp).
  void runCommand(const LayoutRow& row, ControlEvent event);
  void onTypedText(int boxId);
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
  // The Presets menu's command; `done` when all it leads to is over (at once, or after a
  // dialog or question answered later).
  void presetCommand(int command, std::function<void()> done);
  void choosePreset(int32_t presetId);
  void releaseButton(int buttonId);
  void setSetupCaption();
  void trackMenu(const MenuModel& menu, int anchorId, std::function<void(int)> chosen);

  // The level display (editor_levels.cpp).
  void loadClipLamps();
  void updateMeters();
  void formatPeakText(int32_t left, int32_t right, char* text, size_t size);
  void updateClipLamps();
  void onResetClipHolds(int controlId);
  void onResetPeaks(int controlId);

  EditorEffect& delayEffect;
  EditorPlatform& platform;
  bool opened = false;
  Control* controls[kLayoutRows] = {};  // by table row, null for a control not made
  ShownState shownRows[kLayoutRows];    // what each control was last given
  int nextRow = 0;                      // where the next slice of changed rows starts
  bool rowsLeft = false;                // the last slice left changed rows for the next idle
  RefreshAllowance hostRefresh;         // how many controls the host's changes may repaint
  std::atomic<int32_t> updateFlag{0};
  int32_t clipShown[2] = {};  // the image each lamp shows
  char shownPeakText[64] = {};
  std::unique_ptr<presets::PresetStore> store;
  std::vector<std::unique_ptr<presets::PresetStore>> retiredStores;
  int modalDepth = 0;
  // The change paths, holding the eight link references.
  ControlBinding binding;
  // What the buttons and menus do to the steps, the undo state and the setups.
  EditorCommands commands;
};
