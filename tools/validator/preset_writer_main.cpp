// qzpresetwriter <folder> <presets> <seed> <first generation> <saves, 0 for no end> <owner pid>
// Saves the store file in folder with the list of each generation in turn, through the same
// store code and private-profile services the plug-in uses, reporting its progress in the
// owner's shared memory. Killed by the owner when saves is 0.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "preset_stress.h"
#include "preset_writer.h"

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  const std::string folder = std::string(argv[1]) + "\\";
  const int count = std::atoi(argv[2]);
  const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const int firstGeneration = std::atoi(argv[4]);
  const int saves = std::atoi(argv[5]);
  char name[64];
  stress::writerMappingName(static_cast<DWORD>(std::strtoul(argv[6], nullptr, 10)), name, sizeof name);
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
  if (!mapping) return 3;
  auto* progress = static_cast<stress::WriterProgress*>(
      MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(stress::WriterProgress)));
  if (!progress) return 3;

  // Two lists made up front, so that a kill lands in a save and not in making a list.
  presets::PresetList lists[2] = {stress::makeList(count, seed, firstGeneration),
                                  stress::makeList(count, seed, firstGeneration + 1)};
  InterlockedExchange(&progress->ready, 1);
  for (int done = 0; saves == 0 || done < saves; ++done) {
    const int generation = firstGeneration + done;
    if (done >= 2) lists[done % 2] = stress::makeList(count, seed, generation);
    InterlockedExchange(&progress->started, generation);
    if (!stress::saveStore(folder, lists[done % 2])) InterlockedIncrement(&progress->failedSaves);
    InterlockedExchange(&progress->saved, generation);
    InterlockedIncrement(&progress->saves);
  }
  UnmapViewOfFile(progress);
  CloseHandle(mapping);
  return 0;
}
