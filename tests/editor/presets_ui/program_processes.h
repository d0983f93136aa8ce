// The presets program's processes a test left running: those whose command line names a path
// (the store file of one test), read from /proc. A process that has ended but is not yet reaped
// has an empty command line and does not count.
#pragma once

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>

#include "editor/presets_ui/dialog_protocol.h"

inline int programsOn(const std::string& path) {
  int count = 0;
  DIR* processes = opendir("/proc");
  if (!processes) return 0;
  while (dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream file(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string command = text.str();
    if (command.find(presets::kPresetsProgramName) != std::string::npos &&
        command.find(path) != std::string::npos) {
      ++count;
    }
  }
  closedir(processes);
  return count;
}
