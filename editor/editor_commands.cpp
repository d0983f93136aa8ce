// What the editor's buttons, lamps and peak text do: the control table names each control's
// command, and one table here gives the notification it acts on and its handler. Window thread.
#include "controls/meter.h"
#include "controls/push_button.h"
#include "delay_editor.h"
#include "editor_ids.h"

using namespace editor_ids;

namespace {

constexpr int kAnyCode = -1;

struct CommandHandler {
  Command command;
  int code;  // the notification it acts on, or kAnyCode
  void (DelayEditor::*handle)(int controlId);
};

// clang-format off
const CommandHandler kCommandHandlers[] = {
  {Command::Bypass,        PUSHBTNN_CLICKED, &DelayEditor::onBypass},
  {Command::Undo,          PUSHBTNN_CLICKED, &DelayEditor::onUndo},
  {Command::SwitchSetup,   PUSHBTNN_CLICKED, &DelayEditor::onSwitchSetup},
  {Command::SetupMenu,     PUSHBTNN_PRESSED, &DelayEditor::onSetupMenu},
  {Command::Reset,         PUSHBTNN_CLICKED, &DelayEditor::onReset},
  {Command::PresetsMenu,   PUSHBTNN_PRESSED, &DelayEditor::onPresetsMenu},
  {Command::Help,          PUSHBTNN_CLICKED, &DelayEditor::onHelp},
  {Command::FactorMenu,    PUSHBTNN_PRESSED, &DelayEditor::onFactorMenu},
  {Command::TempoMode,     PUSHBTNN_CLICKED, &DelayEditor::onTempoMode},
  {Command::Link,          PUSHBTNN_CLICKED, &DelayEditor::onLink},
  {Command::Mute,          PUSHBTNN_CLICKED, &DelayEditor::onMute},
  {Command::ResetClipHold, kAnyCode,         &DelayEditor::onResetClipHolds},
  {Command::ResetPeaks,    kAnyCode,         &DelayEditor::onResetPeaks},
};
// clang-format on

}  // namespace

void DelayEditor::onCommand(int id, int code, HWND from) {
  const LayoutRow* row = layoutRow(id);
  if (!row) return;
  if (row->command == Command::None) {
    if (code == EN_CHANGE && isTypedTextBox(id) && from == control(id)) onTypedText(id);
    return;
  }
  for (const CommandHandler& h : kCommandHandlers) {
    if (h.command != row->command) continue;
    if (h.code == kAnyCode || h.code == code) (this->*h.handle)(id);
    return;
  }
}

void DelayEditor::onBypass(int) {
  const int32_t state = commands.toggleBypass();
  SendMessageA(control(kBypassButton), PUSHBTNM_SETLATCH, static_cast<WPARAM>(state), 0);
}

void DelayEditor::onUndo(int) { commands.undo(); }

void DelayEditor::onSwitchSetup(int) {
  commands.switchSetups();
  setSetupCaption();
  refreshControls(0);
}

void DelayEditor::onReset(int) { commands.reset(); }
void DelayEditor::onHelp(int) { showHelp(); }
void DelayEditor::onTempoMode(int) { commands.nextTempoMode(); }
void DelayEditor::onLink(int) { commands.toggleLink(); }
void DelayEditor::onMute(int) { commands.toggleMute(); }
