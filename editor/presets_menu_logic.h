// The Presets menu over a preset store, whatever system shows it: the update entry, the
// presets with banks as submenus and the current one's radio mark; what a chosen preset gives to
// apply. The update question and the update are the presets commands' (presets_ui/
// preset_commands.h); the add-preset dialog and the Preset Manager are the platform's
// (presets_ui/ on Windows, the presets program elsewhere). Window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/menu_model.h"

namespace presets {

class PresetStore;

// Adds the file's presets as they are now (another instance may have saved since the last
// look) to a menu: with `offerUpdate` and a current preset, "Update Preset: NAME..." inserted
// at `updateAt`; then, when the list is not empty and the menu holds entries, a separator;
// then each preset in list order, those of a bank in the bank's submenu (made where the bank's
// first preset comes, banks compared exactly), the current one with the radio mark.
void addPresetsToMenu(PresetStore& store, MenuModel& menu, size_t updateAt, bool offerUpdate);

// A preset's id chosen: it becomes current and its data line is given; false for anything else.
bool chooseStoredPreset(PresetStore& store, int32_t command, std::string& data);

}  // namespace presets
