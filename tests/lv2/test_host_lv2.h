// What the test hosts and the benchmark harness give a plug-in: a URID map (URIs numbered from 1
// in the order first asked for; it searches and grows a list, so not for a real-time thread)
// and time positions in an atom sequence.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cstdint>

#include <string>
#include <vector>

namespace testhost {

inline std::vector<std::string>& mappedUris() {
  static std::vector<std::string> uris;
  return uris;
}

inline LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
  std::vector<std::string>& uris = mappedUris();
  for (size_t k = 0; k < uris.size(); ++k)
    if (uris[k] == uri) return static_cast<LV2_URID>(k + 1);
  uris.push_back(uri);
  return static_cast<LV2_URID>(uris.size());
}

inline const char* unmapUri(LV2_URID_Unmap_Handle, LV2_URID urid) {
  const std::vector<std::string>& uris = mappedUris();
  return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

// An atom sequence in buffer: one time:Position with the tempo at frame 0, or none for a tempo
// of 0 or less.
inline void writeTempo(LV2_URID_Map& map, std::vector<uint8_t>& buffer, double bpm) {
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, &map);
  lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
  LV2_Atom_Forge_Frame sequence, object;
  lv2_atom_forge_sequence_head(&forge, &sequence, 0);
  if (bpm > 0.0) {
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, mapUri(nullptr, LV2_TIME__Position));
    lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge, static_cast<float>(bpm));
    lv2_atom_forge_pop(&forge, &object);
  }
  lv2_atom_forge_pop(&forge, &sequence);
}

constexpr const char* kEditorStateKey = "urn:orvane:qzDelay#editorState";

// What our editor sends the plug-in, as a sequence in buffer: the state to keep (a patch:Set of
// the editor's state) or, for a null text, a request for it (a patch:Get); none when both are off.
inline void writeEditorMessage(LV2_URID_Map& map, std::vector<uint8_t>& buffer, const char* text,
                               bool get) {
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, &map);
  lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
  LV2_Atom_Forge_Frame sequence, object;
  lv2_atom_forge_sequence_head(&forge, &sequence, 0);
  if (text) {
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, mapUri(nullptr, LV2_PATCH__Set));
    lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_PATCH__property));
    lv2_atom_forge_urid(&forge, mapUri(nullptr, kEditorStateKey));
    lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_PATCH__value));
    lv2_atom_forge_string(&forge, text,
                          static_cast<uint32_t>(std::char_traits<char>::length(text)));
    lv2_atom_forge_pop(&forge, &object);
  }
  if (get) {
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, mapUri(nullptr, LV2_PATCH__Get));
    lv2_atom_forge_key(&forge, mapUri(nullptr, LV2_PATCH__property));
    lv2_atom_forge_urid(&forge, mapUri(nullptr, kEditorStateKey));
    lv2_atom_forge_pop(&forge, &object);
  }
  lv2_atom_forge_pop(&forge, &sequence);
}

// An output sequence's buffer made ready for a run: its capacity in the atom's size.
inline void clearOutputSequence(std::vector<uint8_t>& buffer) {
  LV2_Atom* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
  atom->type = 0;
  atom->size = static_cast<uint32_t>(buffer.size() - sizeof(LV2_Atom));
}

// The editor states the plug-in sent in its notify sequence after a run, in order.
inline std::vector<std::string> editorReplies(const std::vector<uint8_t>& buffer) {
  std::vector<std::string> texts;
  const LV2_Atom_Sequence* seq = reinterpret_cast<const LV2_Atom_Sequence*>(buffer.data());
  if (seq->atom.type != mapUri(nullptr, LV2_ATOM__Sequence)) return texts;
  LV2_ATOM_SEQUENCE_FOREACH(seq, event) {
    if (event->body.type != mapUri(nullptr, LV2_ATOM__Object)) continue;
    const LV2_Atom_Object* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
    if (object->body.otype != mapUri(nullptr, LV2_PATCH__Set)) continue;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(object, mapUri(nullptr, LV2_PATCH__property), &property,
                        mapUri(nullptr, LV2_PATCH__value), &value, 0);
    if (!property || !value ||
        reinterpret_cast<const LV2_Atom_URID*>(property)->body != mapUri(nullptr, kEditorStateKey))
      continue;
    if (value->type == mapUri(nullptr, LV2_ATOM__String))
      texts.push_back(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)));
  }
  return texts;
}

}  // namespace testhost
