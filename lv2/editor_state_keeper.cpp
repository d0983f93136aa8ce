#include "editor_state_keeper.h"

#include <lv2/atom/forge.h>
#include <lv2/patch/patch.h>

#include <cstring>
#include <thread>

#include "lv2_uri.h"

namespace lv2ports {

void EditorStateUrids::map(const LV2_URID_Map& m) {
  atomObject = m.map(m.handle, LV2_ATOM__Object);
  atomBlank = m.map(m.handle, LV2_ATOM__Blank);
  atomString = m.map(m.handle, LV2_ATOM__String);
  atomUrid = m.map(m.handle, LV2_ATOM__URID);
  atomSequence = m.map(m.handle, LV2_ATOM__Sequence);
  patchSet = m.map(m.handle, LV2_PATCH__Set);
  patchGet = m.map(m.handle, LV2_PATCH__Get);
  patchProperty = m.map(m.handle, LV2_PATCH__property);
  patchValue = m.map(m.handle, LV2_PATCH__value);
  editorState = m.map(m.handle, kEditorStateUri);
}

namespace {

uint32_t padded(uint32_t size) { return (size + 7u) & ~7u; }

// A string atom's text when it is terminated within its size and fits the kept text.
const char* stringText(const LV2_Atom* atom, LV2_URID stringType) {
  if (atom->type != stringType || atom->size == 0 || atom->size > kEditorStateMax) return nullptr;
  const char* text = reinterpret_cast<const char*>(atom + 1);
  return text[atom->size - 1] == 0 ? text : nullptr;
}

}  // namespace

// Every size is checked against the room left before anything behind it is read: a message
// that does not fit its event, or a property its object, ends the reading of that message.
void EditorStateKeeper::take(const LV2_Atom_Object* object, uint32_t room) {
  const uint32_t bodySize = object->atom.size;
  if (bodySize < sizeof(LV2_Atom_Object_Body) || bodySize > room) return;
  const LV2_URID otype = object->body.otype;
  if (otype != urid.patchSet && otype != urid.patchGet) return;
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(&object->body) +
                         sizeof(LV2_Atom_Object_Body);
  const uint8_t* end = reinterpret_cast<const uint8_t*>(&object->body) + bodySize;
  LV2_URID property = 0;
  const LV2_Atom* value = nullptr;
  for (const uint8_t* at = begin; at + sizeof(LV2_Atom_Property_Body) <= end;) {
    const LV2_Atom_Property_Body* p = reinterpret_cast<const LV2_Atom_Property_Body*>(at);
    const uint32_t left = static_cast<uint32_t>(end - at) - sizeof(LV2_Atom_Property_Body);
    if (p->value.size > left) return;
    if (p->key == urid.patchProperty && p->value.type == urid.atomUrid &&
        p->value.size >= sizeof(LV2_URID))
      property = reinterpret_cast<const LV2_Atom_URID*>(&p->value)->body;
    else if (p->key == urid.patchValue)
      value = &p->value;
    at += sizeof(LV2_Atom_Property_Body) + padded(p->value.size);
  }
  if (otype == urid.patchGet) {
    // A Get of every property asks for this one too.
    if (property == 0 || property == urid.editorState) replyPending = true;
    return;
  }
  if (property != urid.editorState || !value) return;
  const char* text = stringText(value, urid.atomString);
  if (!text) return;
  std::memcpy(incoming, text, value->size);
  incomingPending = true;
}

void EditorStateKeeper::publish() {
  if (!incomingPending || keptLock.test_and_set(std::memory_order_acquire)) return;
  std::memcpy(kept, incoming, sizeof kept);
  keptLock.clear(std::memory_order_release);
  incomingPending = false;
}

void EditorStateKeeper::readMessages(const LV2_Atom_Sequence* in) {
  if (!mapped()) return;
  if (in && in->atom.type == urid.atomSequence && in->atom.size >= sizeof(LV2_Atom_Sequence_Body)) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(&in->body) +
                        sizeof(LV2_Atom_Sequence_Body);
    const uint8_t* end = reinterpret_cast<const uint8_t*>(&in->body) + in->atom.size;
    while (at + sizeof(LV2_Atom_Event) <= end) {
      const LV2_Atom_Event* event = reinterpret_cast<const LV2_Atom_Event*>(at);
      const uint32_t room = static_cast<uint32_t>(end - at) - sizeof(LV2_Atom_Event);
      if (event->body.size > room) break;
      if ((event->body.type == urid.atomObject || event->body.type == urid.atomBlank))
        take(reinterpret_cast<const LV2_Atom_Object*>(&event->body), room);
      at += sizeof(LV2_Atom_Event) + padded(event->body.size);
    }
  }
  publish();
}

void EditorStateKeeper::writeReplies(LV2_Atom_Sequence* out) {
  if (!out || !mapped()) return;
  const uint32_t capacity = out->atom.size;
  LV2_Atom_Forge forge;
  std::memset(&forge, 0, sizeof forge);
  forge.Object = urid.atomObject;
  forge.String = urid.atomString;
  forge.URID = urid.atomUrid;
  forge.Sequence = urid.atomSequence;
  lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(out), sizeof(LV2_Atom) + capacity);
  LV2_Atom_Forge_Frame sequence;
  // Not even an empty sequence fits: the host gave no room at all.
  if (!lv2_atom_forge_sequence_head(&forge, &sequence, 0)) return;
  if (restoredPending.exchange(false, std::memory_order_acquire)) replyPending = true;
  if (replyPending) {
    // The newest state: the one still waiting for the lock, else the kept one. The audio thread
    // is the only writer of the kept text while it runs, so it reads it without the lock.
    const char* text = incomingPending ? incoming : kept;
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    LV2_Atom_Forge_Frame object;
    if (lv2_atom_forge_frame_time(&forge, 0) &&
        lv2_atom_forge_object(&forge, &object, 0, urid.patchSet) &&
        lv2_atom_forge_key(&forge, urid.patchProperty) &&
        lv2_atom_forge_urid(&forge, urid.editorState) &&
        lv2_atom_forge_key(&forge, urid.patchValue) &&
        lv2_atom_forge_string(&forge, text, length)) {
      lv2_atom_forge_pop(&forge, &object);
      replyPending = false;
    } else {
      // No room this run: an empty sequence, and the answer in a later run.
      lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(out),
                                sizeof(LV2_Atom) + capacity);
      lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    }
  }
  lv2_atom_forge_pop(&forge, &sequence);
}

LV2_State_Status EditorStateKeeper::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
  if (!mapped()) return LV2_STATE_SUCCESS;
  char text[kEditorStateMax];
  while (keptLock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  std::memcpy(text, kept, sizeof text);
  keptLock.clear(std::memory_order_release);
  const size_t length = strnlen(text, sizeof text - 1);
  if (length == 0) return LV2_STATE_SUCCESS;
  text[length] = 0;
  return store(handle, urid.editorState, text, length + 1, urid.atomString,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status EditorStateKeeper::restore(LV2_State_Retrieve_Function retrieve,
                                            LV2_State_Handle handle) {
  if (!mapped()) return LV2_STATE_SUCCESS;
  size_t size = 0;
  uint32_t type = 0, flags = 0;
  const void* value = retrieve(handle, urid.editorState, &size, &type, &flags);
  if (!value || type != urid.atomString || size == 0 || size > kEditorStateMax)
    return LV2_STATE_SUCCESS;
  const char* text = static_cast<const char*>(value);
  if (text[size - 1] != 0) return LV2_STATE_SUCCESS;
  std::memset(kept, 0, sizeof kept);
  std::memcpy(kept, text, size);
  incomingPending = false;
  restoredPending.store(true, std::memory_order_release);
  return LV2_STATE_SUCCESS;
}

}  // namespace lv2ports
