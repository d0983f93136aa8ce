// The editor's modal loops under a working host: every popup menu the editor's buttons open, the
// Preset Manager and its name dialog, the add-preset dialog and the message boxes, each held open
// while the host idles the editor and sets parameters and audio runs on another thread, then
// ended as a user ends it, or by the host closing the editor while it is open.
#pragma once

#include "plugin.h"
#include "sections.h"

void runEditorModal(const RunContext& run, const PluginLibrary& library);
// In the child process that runEditorModal starts for one case (named in its environment): runs
// that case and returns true; otherwise false at once.
bool runEditorModalChild(const RunContext& run, const PluginLibrary& library);
