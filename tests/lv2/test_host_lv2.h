// What the test hosts and the benchmark harness give a plug-in: a URID map (URIs numbered from 1
// in the order first asked for; it searches and grows a list, so not for a real-time thread)
// and time positions in an atom sequence.
#pragma once

#include <lv2/atom/forge.h>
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

}  // namespace testhost
