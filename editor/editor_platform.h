// What the editor needs of the system it runs on, beside its controls' own sites: the controls
// made as that system hosts them, a timer and a clock, popup menus, questions, help and the
// presets' dialogs. Windows implements it with its child windows, TrackPopupMenu and message
// boxes (editor/win32/); a system without child windows puts the controls on a ControlSurface
// (controls/control_surface.h) and draws its menus. Answers come back through callbacks: at
// once on Windows, whose menus and boxes are modal, later elsewhere. A callback never comes after
// the editor is closed (EditorCore::close). Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/control.h"
#include "controls/skin_math.h"
#include "editor/layout_logic.h"
#include "editor/menu_model.h"
#include "presets/preset_platform.h"

class TextPainter;

namespace presets {
class PresetStore;
}

class EditorPlatform {
public:
  virtual ~EditorPlatform() = default;

  // The control of a row of the layout, made at the row's place in the editor: Windows makes a
  // child window of the row's class and gives the control inside it; a surface adds the
  // control newSurfaceControl makes. The platform owns it until the editor closes; null when
  // it could not be made (the editor then goes without it).
  virtual Control* createControl(const LayoutRow& row) = 0;
  // After the last row's control: Windows gives the pixels where controls overlap to the later
  // ones.
  virtual void controlsCreated() {}
  // A control image (RCDATA) of the plug-in; null when there is none.
  virtual SkinImage skinImage(int id) = 0;
  // Measures the peak text (FontRole::PeakText).
  virtual TextPainter& textPainter() = 0;

  // EditorCore::tick every `periodMs` from now until stopTimer (a host's idle may drive it).
  virtual void startTimer(int periodMs) = 0;
  virtual void stopTimer() = 0;
  // A millisecond clock (wrapping at 2^32), for how much the host's changes may repaint.
  virtual uint32_t milliseconds() = 0;

  // A value box's text read as an unsigned decimal number, as Windows' dialog-item reader
  // reads it (the default: params::readUnsignedDecimal of params/param_texts.h).
  virtual uint32_t readUnsignedNumber(int boxId, const char* text);

  // Shows a popup menu with its top-left corner at `at` (editor coordinates) and gives the
  // command chosen, or 0 when the menu closed without a choice.
  virtual void popupMenu(const MenuModel& menu, PixelPoint at,
                         std::function<void(int command)> chosen) = 0;
  // Ends the menus that are open (the editor closes meanwhile).
  virtual void cancelMenus() = 0;
  // A message box or question titled `title`, with the icon and buttons its kind gives; the
  // answer (presets::Reply::Ok for a message).
  virtual void ask(const std::string& text, const std::string& title, presets::MessageKind kind,
                   std::function<void(presets::Reply)> answered) = 0;

  // Opens the help (Windows: the compiled help file in the help viewer, or its pages in a
  // browser under Wine; elsewhere the pages with the desktop's opener), or says why it cannot.
  virtual void showHelp() = 0;

  // The presets: what the store is given as its module and owner window (whose data request
  // reaches EditorCore::currentDataLine), and the dialogs over it. Without the dialogs the
  // Presets menu offers no Add, Update or Preset Manager entries.
  virtual presets::ModuleHandle presetModule() = 0;
  virtual presets::WindowHandle presetOwner() = 0;
  // The services the store is made with: the system's on Windows (its message boxes, the
  // owner window's data request); a system whose editor draws its own message boxes gives one
  // of its own.
  virtual presets::PresetPlatform& presetPlatform() { return presets::systemPresetPlatform(); }
  virtual bool hasPresetDialogs() = 0;
  // The Preset Manager: gives the id of a preset to apply, or 0.
  virtual void runPresetManager(presets::PresetStore& store,
                                std::function<void(int32_t presetId)> done) = 0;
  // The add-preset dialog, then the store sorted and saved (added or not).
  virtual void runAddPreset(presets::PresetStore& store, std::function<void()> done) = 0;
};
