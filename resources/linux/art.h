// The artwork of the resource script for a module without Windows resources (the Linux
// editor): the bytes of each bitmap file and raw skin image, by its resource id
// (resources/resource_ids.h). Read-only data of the module, valid while it is loaded.
#pragma once

#include <cstddef>
#include <cstdint>

struct ArtBytes {
  const uint8_t* bytes;  // null for an id without artwork
  size_t size;
};

ArtBytes findArt(int id);
