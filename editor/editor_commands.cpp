// What the editor's buttons, lamps and peak text do, and the popup menus they open (setup,
// factor, presets): the control table names each control's command, and one table here gives
// the notification it acts on and its handler. Window thread.
#include <string>

#include "controls/push_button_control.h"
#include "editor/editor_core.h"
#include "editor/editor_ids.h"
#include "editor/presets_menu_logic.h"
#include "editor/presets_ui/preset_commands.h"
#include "presets/preset_store.h"
#include "resources/resource_ids.h"

using namespace editor_ids;

namespace {

struct CommandHandler {
  Command command;
  bool anyEvent;       // the lamps and the peak text act on whatever they tell
  ControlEvent event;  // else the one it acts on
  void (EditorCore::*handle)(int controlId);
};

}  // namespace

void EditorCore::runCommand(const LayoutRow& row, ControlEvent event) {
  // clang-format off
  static const CommandHandler kCommandHandlers[] = {
    {Command::Bypass,        false, ControlEvent::Clicked, &EditorCore::onBypass},
    {Command::Undo,          false, ControlEvent::Clicked, &EditorCore::onUndo},
    {Command::SwitchSetup,   false, ControlEvent::Clicked, &EditorCore::onSwitchSetup},
    {Command::SetupMenu,     false, ControlEvent::Pressed, &EditorCore::onSetupMenu},
    {Command::Reset,         false, ControlEvent::Clicked, &EditorCore::onReset},
    {Command::PresetsMenu,   false, ControlEvent::Pressed, &EditorCore::onPresetsMenu},
    {Command::Help,          false, ControlEvent::Clicked, &EditorCore::onHelp},
    {Command::FactorMenu,    false, ControlEvent::Pressed, &EditorCore::onFactorMenu},
    {Command::TempoMode,     false, ControlEvent::Clicked, &EditorCore::onTempoMode},
    {Command::Link,          false, ControlEvent::Clicked, &EditorCore::onLink},
    {Command::Mute,          false, ControlEvent::Clicked, &EditorCore::onMute},
    {Command::ResetClipHold, true,  ControlEvent::Clicked, &EditorCore::onResetClipHolds},
    {Command::ResetPeaks,    true,  ControlEvent::Clicked, &EditorCore::onResetPeaks},
  };
  // clang-format on
  for (const CommandHandler& h : kCommandHandlers) {
    if (h.command != row.command) continue;
    if (h.anyEvent || h.event == event) (this->*h.handle)(row.id);
    return;
  }
}

void EditorCore::onBypass(int) {
  const int32_t state = commands.toggleBypass();
  if (PushButtonControl* button = pushButton(kBypassButton)) button->setLatch(state != 0);
}

void EditorCore::onUndo(int) { commands.undo(); }

void EditorCore::onSwitchSetup(int) {
  commands.switchSetups();
  setSetupCaption();
  refreshControls(0);
}

void EditorCore::onReset(int) { commands.reset(); }
void EditorCore::onHelp(int) { platform.showHelp(); }
void EditorCore::onTempoMode(int) { commands.nextTempoMode(); }
void EditorCore::onLink(int) { commands.toggleLink(); }
void EditorCore::onMute(int) { commands.toggleMute(); }

// --- Menus ----------------------------------------------------------------------------------

namespace {

struct SetupMenuEntry {
  int command;
  const char* whenA;  // text with Setup A active
  const char* whenB;  // text with Setup B active
};
// clang-format off
const SetupMenuEntry kSetupMenu[] = {
  {ID_SETUP_A, "Setup A", "Setup A"},
  {ID_SETUP_B, "Setup B", "Setup B"},
  {0, nullptr, nullptr},  // separator
  {ID_COPY_TO_OTHER_SETUP, "Copy to B", "Copy to A"},
  {ID_COPY_FROM_OTHER_SETUP, "Copy from B", "Copy from A"},
};
// clang-format on

}  // namespace

// A popup menu with its top-left corner just inside the anchor control's bottom-left corner.
void EditorCore::trackMenu(const MenuModel& menu, int anchorId, std::function<void(int)> chosen) {
  const LayoutRow* anchor = layoutRow(anchorId);
  const PixelPoint at = anchor ? PixelPoint{anchor->x + 1, anchor->y + anchor->height - 1}
                               : PixelPoint{0, 0};
  platform.popupMenu(menu, at, std::move(chosen));
}

void EditorCore::editorStateChanged() {
  if (!opened) return;
  setSetupCaption();
  if (PushButtonControl* button = pushButton(kBypassButton))
    button->setLatch(delayEffect.editorState.bypassed.load() != 0);
  refreshControls(0);
}

void EditorCore::setSetupCaption() {
  if (PushButtonControl* button = pushButton(kSetupButton))
    button->setCaption(setupCaption(delayEffect.editorState.activeSetup));
}

// Ends the press of a button held across its popup menu.
void EditorCore::releaseButton(int buttonId) {
  if (PushButtonControl* button = pushButton(buttonId)) button->release();
}

void EditorCore::onSetupMenu(int) {
  ModalScope modal(*this);
  const bool setupB = delayEffect.editorState.activeSetup == 1;
  MenuModel menu;
  for (const SetupMenuEntry& e : kSetupMenu) {
    if (e.command == 0)
      menu.addSeparator();
    else
      menu.addCommand(setupB ? e.whenB : e.whenA, e.command);
  }
  menu.entries[setupB ? 1 : 0].checked = true;
  trackMenu(menu, kSetupButton, [this](int command) {
    if (command == ID_SETUP_A || command == ID_SETUP_B) {
      commands.selectSetup(command == ID_SETUP_B ? 1 : 0);
      setSetupCaption();
      refreshControls(0);
    } else if (command == ID_COPY_TO_OTHER_SETUP) {
      commands.copyToOtherSetup();
    } else if (command == ID_COPY_FROM_OTHER_SETUP) {
      commands.copyFromOtherSetup();
    }
    releaseButton(kSetupArrow);
  });
}

void EditorCore::onFactorMenu(int arrowId) {
  ModalScope modal(*this);
  const int boxId = arrowId - 1;
  MenuModel menu;
  char text[16];
  for (int32_t row = 0; row < params::kNumTempoFactors; ++row) {
    params::formatFactor(text, sizeof text, row);
    menu.addCommand(text, ID_FACTOR_FIRST + row);
  }
  const int32_t current = binding.getControlValue(boxId);
  if (current >= 0 && current < params::kNumTempoFactors) menu.entries[current].checked = true;
  trackMenu(menu, boxId, [this, boxId, arrowId](int command) {
    if (command >= ID_FACTOR_FIRST && command < ID_FACTOR_FIRST + params::kNumTempoFactors)
      commands.chooseFactor(boxId, command - ID_FACTOR_FIRST);
    releaseButton(arrowId);
  });
}

// The presets menu: the store's entries beside the dialogs' two; a preset's data line that
// comes back is applied as one undoable change.
void EditorCore::onPresetsMenu(int) {
  ModalScope modal(*this);
  if (!store) {
    releaseButton(kPresetsButton);
    return;
  }
  const bool dialogs = platform.hasPresetDialogs();
  MenuModel menu;
  if (dialogs) {
    menu.addCommand("Add Preset...", ID_ADD_PRESET);
    menu.addCommand("Preset Manager...", ID_PRESET_MANAGER);
  }
  presets::addPresetsToMenu(*store, menu, 1, dialogs);
  trackMenu(menu, kPresetsButton, [this](int command) {
    presetCommand(command, [this] { releaseButton(kPresetsButton); });
  });
}

void EditorCore::presetCommand(int command, std::function<void()> done) {
  presets::PresetStore* s = store.get();
  if (command == 0 || !s) {
    done();
    return;
  }
  if (command == ID_PRESET_MANAGER) {
    platform.runPresetManager(*s, [this, s, done](int32_t presetId) {
      // A choice made in a dialog that outlived the editor is not applied.
      if (s == store.get() && presetId != 0) choosePreset(presetId);
      done();
    });
    return;
  }
  if (command == ID_ADD_PRESET) {
    platform.runAddPreset(*s, done);
    return;
  }
  if (command == IDC_PM_UPDATE) {
    std::string question;
    if (!presets::updateQuestion(*s, question)) {
      done();
      return;
    }
    platform.ask(question, s->caption, presets::MessageKind::YesNo,
                 [s, done](presets::Reply reply) {
                   if (reply == presets::Reply::Yes) presets::updateCurrentPreset(*s);
                   done();
                 });
    return;
  }
  choosePreset(command);
  done();
}

void EditorCore::choosePreset(int32_t presetId) {
  std::string data;
  if (store && presets::chooseStoredPreset(*store, presetId, data))
    commands.applyDataLine(data.c_str());
}
