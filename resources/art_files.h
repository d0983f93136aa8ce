// The artwork compiled into a module that has no resources of its own (the LV2 UI, the native
// tests): each file of resources/art/ under its resource id. Windows modules carry the same
// files as resources instead (qzDelay.rc).
#pragma once

#include <cstddef>
#include <cstdint>

struct ArtFile {
  int id;                // resource_ids.h: IDB_ for the BMP files, IDR_ for the raw control images
  const uint8_t* bytes;  // 4-byte aligned, so a raw image's words are read in place
  size_t size;
};

// The file of a resource id, or null.
const ArtFile* findArtFile(int id);
