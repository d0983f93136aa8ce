// The host's record of begin-edit, automate and end-edit calls, as short lines ("begin 2",
// "automate 2", "end 2"), and the rule every user action keeps with them: each automate inside
// a begin and an end of its parameter, each begin ended once, nothing begun twice at a time,
// nothing left begun at the end.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/host/host_core.h"

inline std::vector<std::string> editCallLines(const std::vector<EditCall>& calls) {
  std::vector<std::string> lines;
  for (const EditCall& call : calls) {
    const char* kind = call.opcode == audioMasterBeginEdit ? "begin"
                       : call.opcode == audioMasterEndEdit ? "end"
                                                           : "automate";
    lines.push_back(std::string(kind) + " " + std::to_string(call.index));
  }
  return lines;
}

// Empty when the calls keep the rule, else the first breach and where.
inline std::string gestureBreach(const std::vector<EditCall>& calls) {
  std::set<int32_t> open;
  for (size_t i = 0; i < calls.size(); ++i) {
    const EditCall& call = calls[i];
    const std::string at = " (call " + std::to_string(i) + ", parameter " +
                           std::to_string(call.index) + ")";
    if (call.opcode == audioMasterBeginEdit && !open.insert(call.index).second)
      return "begun twice" + at;
    if (call.opcode == audioMasterEndEdit && open.erase(call.index) == 0)
      return "ended without a begin" + at;
    if (call.opcode == audioMasterAutomate && open.count(call.index) == 0)
      return "automated outside a gesture" + at;
  }
  if (!open.empty()) return "left begun: parameter " + std::to_string(*open.begin());
  return "";
}
