// What the editor and the presets program (a process of its own that shows the presets' dialogs
// where the editor has no dialogs of its own) say to each other: one line per message, a verb
// and its fields separated by tabs, each field with backslash, tab, carriage return and line
// feed escaped. The program is started for one request, named on its command line with its
// arguments (dialogArguments); the conversation is the lines. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presets/preset_platform.h"
#include "presets/preset_store.h"

namespace presets {

// The file name of the program, installed beside the module that starts it.
constexpr char kPresetsProgramName[] = "qzpresets";

enum class DialogKind { AddPreset, UpdatePreset, PresetManager, Message };

// One request: the dialog and what it starts from.
struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  std::string storePath;      // the store file
  PresetKey current;          // the editor's current preset (not valid: none)
  std::string data;           // the current settings when the request was made
  uint64_t editorWindow = 0;  // the editor's X window, whose top-level window owns the dialog
  std::string display;        // the X display the editor is on; empty: the program's default
  int64_t parentProcess = 0;  // the process that started the program; it ends with it
  // A message box: its text, title and buttons.
  std::string text;
  std::string title;
  MessageKind messageKind = MessageKind::Error;
};

// Program to editor.
constexpr char kVerbWantData[] = "data?";  // the current settings are wanted: answer kVerbData
constexpr char kVerbCurrent[] = "current";  // name, bank, data of the current preset; none: no fields
constexpr char kVerbApply[] = "apply";      // a data line to apply as one undoable change
constexpr char kVerbReply[] = "reply";      // the button a message box was left with
constexpr char kVerbState[] = "state";      // the answer to kVerbQuery: name=value fields
constexpr char kVerbDone[] = "done";        // the request is over; the program ends
// Editor to program.
constexpr char kVerbData[] = "data";    // the current settings
constexpr char kVerbRaise[] = "raise";  // show the open dialog in front again
constexpr char kVerbQuery[] = "query";  // describe the dialogs shown (for tests)
// The end of the editor's side of the connection closes every dialog without a change that was
// not confirmed.

struct DialogMessage {
  std::string verb;
  std::vector<std::string> fields;
};

// The line for a message, without its line feed.
std::string encodeMessage(const DialogMessage& message);
DialogMessage decodeMessage(const std::string& line);

// Takes the complete lines out of buffer (text received so far), leaving what follows the
// last line feed; a carriage return before a line feed is dropped.
std::vector<std::string> takeLines(std::string& buffer);

const char* replyName(Reply reply);
Reply replyFromName(const std::string& name);
const char* dialogKindName(DialogKind kind);
bool dialogKindFromName(const std::string& name, DialogKind& kind);
const char* messageKindName(MessageKind kind);
bool messageKindFromName(const std::string& name, MessageKind& kind);

// The program's command line for a request (argv[1] onward) and back; parseDialogArguments is
// false with a reason for a command line it cannot take.
std::vector<std::string> dialogArguments(const DialogRequest& request);
bool parseDialogArguments(const std::vector<std::string>& arguments, DialogRequest& request,
                          std::string& error);

// The fields of kVerbCurrent for a key, and back.
std::vector<std::string> keyFields(const PresetKey& key);
PresetKey keyFromFields(const std::vector<std::string>& fields);

}  // namespace presets
