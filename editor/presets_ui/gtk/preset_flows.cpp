#include "preset_flows.h"

#include "editor/presets_ui/preset_commands.h"
#include "gtk_dialogs.h"

namespace presets {

namespace {

// The editor read the same file when its presets menu opened and said what it had to say about
// it then: the program's own reading says nothing again.
void loadStore(GtkPresetPlatform& platform, PresetStore& store, const DialogRequest& request) {
  GtkPresetPlatform::Quiet quiet(platform);
  store.load(kIdentifier, platform.storeFileName().c_str());
  store.setCurrentId(store.findByKey(request.current));
}

void tellCurrent(GtkPresetPlatform& platform, PresetStore& store) {
  platform.editor().send({kVerbCurrent, keyFields(store.currentKey())});
}

void addPreset(GtkPresetPlatform& platform, const DialogRequest& request) {
  PresetStore store(nullptr, nullptr, kPluginName, platform);
  loadStore(platform, store, request);
  Preset added;
  const bool confirmed = runAddDialog(platform, store, nullptr, added);
  EditorLink::Writing writing(platform.editor());
  storeAddedPreset(store, confirmed ? &added : nullptr);
  if (confirmed) tellCurrent(platform, store);
}

void updatePreset(GtkPresetPlatform& platform, const DialogRequest& request) {
  PresetStore store(nullptr, nullptr, kPluginName, platform);
  loadStore(platform, store, request);
  std::string question;
  if (!updateQuestion(store, question)) return;
  if (store.showMessage(nullptr, MessageKind::YesNo, question) != Reply::Yes) return;
  EditorLink::Writing writing(platform.editor());
  updateCurrentPreset(store);
  tellCurrent(platform, store);
}

// The Manager, then what the editor does with its result: a preset double-clicked becomes the
// current preset and is applied; the current preset may have changed in any case (added,
// deleted, cancelled back).
void presetManager(GtkPresetPlatform& platform, const DialogRequest& request) {
  PresetStore store(nullptr, nullptr, kPluginName, platform);
  loadStore(platform, store, request);
  const int32_t chosen = runManager(platform, store);
  std::string data;
  if (chosen != 0) {
    if (const Preset* preset = store.findById(chosen)) {
      store.setCurrentId(chosen);
      data = preset->data;
    }
  }
  tellCurrent(platform, store);
  if (!data.empty()) platform.editor().send({kVerbApply, {data}});
}

void showMessage(GtkPresetPlatform& platform, const DialogRequest& request) {
  const Reply reply = platform.showMessage(nullptr, request.text.c_str(), request.title.c_str(),
                                           request.messageKind);
  platform.editor().send({kVerbReply, {replyName(reply)}});
}

}  // namespace

void runRequest(GtkPresetPlatform& platform, const DialogRequest& request) {
  switch (request.kind) {
    case DialogKind::AddPreset: addPreset(platform, request); break;
    case DialogKind::UpdatePreset: updatePreset(platform, request); break;
    case DialogKind::PresetManager: presetManager(platform, request); break;
    case DialogKind::Message: showMessage(platform, request); break;
  }
}

}  // namespace presets
