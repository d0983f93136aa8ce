// The presets' dialogs of an editor that has none of its own (Linux), as the editor's platform
// layer offers them (runAddPreset, runPresetManager, ask): each request starts the presets
// program on the file of the editor's store, and what it did comes back to that store when the
// program is done. Nothing waits: the answers come from idle, a later idle of the host's window
// thread. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dialog_client.h"
#include "presets/preset_store.h"

namespace presets {

class ProgramDialogs : private DialogEvents {
public:
  // currentData gives the current settings as a data line; editorWindow and display name the
  // editor's X window, which owns the dialogs; program is the presets program's path.
  ProgramDialogs(std::function<std::string()> currentData, uint64_t editorWindow,
                 std::string display, std::string program);
  ~ProgramDialogs() override;

  // Whether the program is there (the editor offers Add, Update and the Manager only then).
  bool available() const { return client.available(); }
  // The add-preset dialog over the store's file; done once the program has ended and the
  // store has read the file again (its current preset the one added, if one was).
  void runAddPreset(PresetStore& store, std::function<void()> done);
  // The Preset Manager; done with the id, in the store read again, of the preset double-clicked
  // (0 for none).
  void runPresetManager(PresetStore& store, std::function<void(int32_t presetId)> done);
  // A message box or question; the answer (Ok for a message).
  void ask(const std::string& text, const std::string& title, MessageKind kind,
           std::function<void(Reply)> answered);
  // From every idle of the editor.
  void idle() { client.idle(); }
  bool isOpen() const { return client.isOpen(); }
  // The editor closes: every dialog closes (a change not confirmed is not written) and no
  // callback comes any more.
  void close();

  DialogClient& dialogClient() { return client; }

private:
  struct Pending;

  void applyPresetData(const std::string& data) override;
  void currentPresetChanged(const PresetKey& key) override;
  std::string currentData() override { return settings(); }
  void dialogClosed(DialogKind kind, Reply reply) override;
  DialogRequest request(DialogKind kind, PresetStore* store) const;

  std::function<std::string()> settings;
  uint64_t window;
  std::string display;
  DialogClient client;
  std::unique_ptr<Pending> pending;                 // the dialog request open now
  std::vector<std::function<void(Reply)>> answers;  // the message boxes, in order
};

}  // namespace presets
