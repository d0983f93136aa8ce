// The editor's side of the presets program on systems where the editor shows no dialogs of its
// own: starts the program for one request, then hears it out from the editor's idle without ever
// waiting for it. One dialog at a time per editor: another dialog asked for while one is open
// brings the open one to the front; message boxes wait their turn. Window thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dialog_protocol.h"

namespace presets {

// What the program's dialogs ask of the editor and tell it.
class DialogEvents {
public:
  virtual ~DialogEvents() = default;
  // A preset chosen in the Preset Manager: its data line, to apply as one undoable change.
  virtual void applyPresetData(const std::string& data) = 0;
  // The current preset is now the one key names (not valid: none).
  virtual void currentPresetChanged(const PresetKey& key) = 0;
  // The data line of the current settings.
  virtual std::string currentData() = 0;
  // The request is over; reply is the message box's button (Cancel for a program that ended
  // without one).
  virtual void dialogClosed(DialogKind kind, Reply reply) { (void)kind, (void)reply; }
};

// The running program, as the system starts and hears it (dialog_process_posix.cpp).
class DialogProcess {
public:
  virtual ~DialogProcess() = default;
  // Whatever the program said since the last call (empty when nothing); false once it has gone
  // (its side closed and the process reaped).
  virtual bool receive(std::string& text) = 0;
  virtual void send(const std::string& text) = 0;
  // Closes the editor's side and makes sure the process is gone before returning.
  virtual void stop() = 0;
};

// Starts program with arguments; null when it could not be started.
std::unique_ptr<DialogProcess> startDialogProcess(const std::string& program,
                                                  const std::vector<std::string>& arguments);
// Whether program is there to be started (the editor's files name it: x11_editor.h).
bool programRunnable(const std::string& program);
// The id of this process, for the program to end with it.
int64_t currentProcessId();

class DialogClient {
public:
  // program: the presets program's path (none or not runnable: no dialogs are available).
  DialogClient(DialogEvents& events, std::string program);
  ~DialogClient();
  DialogClient(const DialogClient&) = delete;
  DialogClient& operator=(const DialogClient&) = delete;

  // Whether the program is installed, so that the commands that need it can be offered.
  bool available() const { return runnable; }
  // Starts the dialog of the request. With a dialog open, another dialog brings it to the front
  // and a message box is shown after it. False when the program could not be started.
  bool open(DialogRequest request);
  // Hears what the program said and acts on it; from the editor's idle.
  void idle();
  bool isOpen() const { return process != nullptr; }
  DialogKind openKind() const { return openRequest.kind; }
  // Closes every dialog (the editor closes): a change not confirmed is not written.
  void close();
  // Asks the open program to describe its dialogs (for tests); the answer's name=value fields
  // come as lastState from a later idle.
  void query();
  const std::vector<std::string>& lastState() const { return state; }

private:
  bool start(const DialogRequest& request);
  void handle(const std::string& line);
  void finish();

  DialogEvents& events;
  std::string program;
  bool runnable;
  std::unique_ptr<DialogProcess> process;
  DialogRequest openRequest;
  Reply reply = Reply::Cancel;
  std::string received;
  std::vector<std::string> state;
  std::deque<DialogRequest> waitingMessages;
};

}  // namespace presets
