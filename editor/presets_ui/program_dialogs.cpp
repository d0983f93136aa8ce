/*
 * Opens the preset dialogs through a DialogClient and turns its events back into the callbacks the
 * caller supplied. A preset dialog leaves a Pending record; events meanwhile only mark it, and
 * dialogClosed takes it, rereads the store's file and calls back. Message boxes queue their
 * callbacks separately. A request that cannot be opened is answered before the call returns.
 */
#include "program_dialogs.h"

#include <utility>

#include "preset_commands.h"

namespace presets {

// Holds the store by pointer, so the store must outlive the dialog. Only one of the two callbacks
// is set. currentChanged separates "not reported" from a report that no preset is current.
struct ProgramDialogs::Pending {
  Pending(PresetStore& store, std::function<void()> added, std::function<void(int32_t)> managed)
      : store(&store), added(std::move(added)), managed(std::move(managed)) {}
  PresetStore* store;
  std::function<void()> added;
  std::function<void(int32_t)> managed;
  bool currentChanged = false;
  PresetKey current;
  bool applied = false;
};

ProgramDialogs::ProgramDialogs(std::function<std::string()> currentData, uint64_t editorWindow,
                               std::string display, std::string program)
    : settings(std::move(currentData)),
      window(editorWindow),
      display(std::move(display)),
      client(*this, std::move(program)) {}

ProgramDialogs::~ProgramDialogs() { close(); }

// A message box passes no store, so its path and current preset stay at their defaults.
DialogRequest ProgramDialogs::request(DialogKind kind, PresetStore* store) const {
  DialogRequest request;
  request.kind = kind;
  if (store) {
    request.storePath = store->storePath;
    request.current = store->currentKey();
  }
  request.data = settings();
  request.editorWindow = window;
  request.display = display;
  return request;
}

// With a dialog open, another brings the open one to the front and this request is over at once.
void ProgramDialogs::runAddPreset(PresetStore& store, std::function<void()> done) {
  if (!client.isOpen()) {
    // In place before opening, because the event handlers ignore events without it.
    pending = std::make_unique<Pending>(store, done, nullptr);
    if (client.open(request(DialogKind::AddPreset, &store))) return;
    pending.reset();
    storeAddedPreset(store, nullptr);  // as after a cancelled dialog
  } else {
    client.open(request(DialogKind::AddPreset, &store));
  }
  done();
}

void ProgramDialogs::runPresetManager(PresetStore& store, std::function<void(int32_t)> done) {
  if (!client.isOpen()) {
    pending = std::make_unique<Pending>(store, nullptr, done);
    if (client.open(request(DialogKind::PresetManager, &store))) return;
    pending.reset();
  } else {
    client.open(request(DialogKind::PresetManager, &store));
  }
  done(0);
}

void ProgramDialogs::ask(const std::string& text, const std::string& title, MessageKind kind,
                         std::function<void(Reply)> answered) {
  DialogRequest box = request(DialogKind::Message, nullptr);
  box.text = text;
  box.title = title;
  box.messageKind = kind;
  answers.push_back(std::move(answered));
  if (client.open(box)) return;
  // Taken off the queue before it is called, so the callback may itself ask again.
  std::function<void(Reply)> unanswered = std::move(answers.back());
  answers.pop_back();
  // No program: answered as its close box would answer.
  const Reply unshown = kind == MessageKind::Error   ? Reply::Ok
                        : kind == MessageKind::YesNo ? Reply::No
                                                     : Reply::Cancel;
  unanswered(unshown);
}

void ProgramDialogs::close() {
  client.close();
  pending.reset();
  answers.clear();
}

void ProgramDialogs::applyPresetData(const std::string&) {
  // Only the fact is kept; dialogClosed reports the store's current preset as the chosen one.
  if (pending) pending->applied = true;
}

void ProgramDialogs::currentPresetChanged(const PresetKey& key) {
  if (!pending) return;
  pending->currentChanged = true;
  pending->current = key;
}

// The program wrote what was confirmed into the file: the editor's store reads it again and
// takes the current preset the program named.
void ProgramDialogs::dialogClosed(DialogKind kind, Reply reply) {
  if (kind == DialogKind::Message) {
    if (answers.empty()) return;
    // Answers go to the oldest box first.
    std::function<void(Reply)> answered = std::move(answers.front());
    answers.erase(answers.begin());
    answered(reply);
    return;
  }
  if (!pending) return;
  // Moved out first, so a callback can open another dialog with its own record.
  std::unique_ptr<Pending> done = std::move(pending);
  PresetStore& store = *done->store;
  // The key must be looked up in the reread list, whose ids the callbacks receive.
  store.refreshFromFile();
  if (done->currentChanged)
    store.setCurrentId(done->current.valid ? store.findByKey(done->current) : -1);
  if (done->added) done->added();
  if (done->managed) {
    // A current id of 7 is reported as 7 if applied; -1 becomes 0.
    const int32_t chosen = done->applied ? store.currentId() : 0;
    done->managed(chosen > 0 ? chosen : 0);
  }
}

}  // namespace presets
