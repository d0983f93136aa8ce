// The editor's state kept by the plug-in for its UI, which the host may destroy and make anew
// while the plug-in runs on (and may run in another process): the UI sends it in a patch:Set
// whenever it changes and asks for it with a patch:Get when it opens; the plug-in keeps the
// newest, answers each request on its notify port and saves it with the host's project. The
// text is the editor's (editor/editor_state_text.h); here it is only kept, never read.
//
// Threads: readMessages and writeReplies run in run() on the audio thread and never wait;
// save may run on another thread at the same time; restore never runs beside run().
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>

namespace lv2ports {

// Bytes of the kept text, its terminator included; a longer one is not taken.
constexpr uint32_t kEditorStateMax = 2048;

struct EditorStateUrids {
  LV2_URID atomObject = 0, atomBlank = 0, atomString = 0, atomUrid = 0, atomSequence = 0;
  LV2_URID patchSet = 0, patchGet = 0, patchProperty = 0, patchValue = 0, editorState = 0;
  void map(const LV2_URID_Map& map);
};

class EditorStateKeeper {
public:
  explicit EditorStateKeeper(const EditorStateUrids& urids) : urid(urids) {}

  // The UI's messages of one run: a state to keep, or a request for the kept one.
  void readMessages(const LV2_Atom_Sequence* in);
  // The notify port's sequence for this run: the kept state when it was asked for or restored,
  // else empty. out's atom size is the capacity the host gave it.
  void writeReplies(LV2_Atom_Sequence* out);

  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
  // A project or preset without the state leaves the kept one as it is (a host's preset of the
  // parameters keeps A/B and Undo).
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  // The kept text (tests; not while the audio thread may publish).
  const char* keptText() const { return kept; }

private:
  // Without the host's URID map (a host that ignores the required feature) nothing is kept.
  bool mapped() const { return urid.editorState != 0; }
  void take(const LV2_Atom_Object* object, uint32_t room);
  void publish();

  const EditorStateUrids& urid;
  // What save reads; the audio thread writes it under the lock, which it only tries to take.
  char kept[kEditorStateMax] = {};
  std::atomic_flag keptLock = ATOMIC_FLAG_INIT;
  // The audio thread's newest state while the lock was busy.
  char incoming[kEditorStateMax] = {};
  bool incomingPending = false;
  bool replyPending = false;
  std::atomic<bool> restoredPending{false};
};

}  // namespace lv2ports
