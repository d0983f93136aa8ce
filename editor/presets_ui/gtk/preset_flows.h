// The presets program's requests, each as the Windows editor runs the same command: the
// store loaded from the file the editor named, the editor's current preset found in it by its
// name, bank and data, the dialog, the store saved, and what changed told back to the editor.
#pragma once

#include "editor/presets_ui/dialog_protocol.h"
#include "gtk_platform.h"

namespace presets {

void runRequest(GtkPresetPlatform& platform, const DialogRequest& request);

}  // namespace presets
