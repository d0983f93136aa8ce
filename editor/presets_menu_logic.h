// The Presets menu over a preset store, whatever system shows it: the update entry, the
// presets with banks as submenus and the current one's radio mark; what a chosen preset gives to
// apply; the update question and the update. The add-preset dialog and the Preset Manager are
// the platform's (presets_ui/ on Windows). Window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/menu_model.h"

namespace presets {

class PresetStore;

// The question before a preset's data is replaced, from the presets menu or the Manager.
constexpr char kUpdateQuestion[] =
    "Would you like to update the stored parameters for\nthe \"%s\" preset with the current "
    "settings?";

// Adds the file's presets as they are now (another instance may have saved since the last
// look) to a menu: with `offerUpdate` and a current preset, "Update Preset: NAME..." inserted
// at `updateAt`; then, when the list is not empty and the menu holds entries, a separator;
// then each preset in list order, those of a bank in the bank's submenu (made where the bank's
// first preset comes, banks compared exactly), the current one with the radio mark.
void addPresetsToMenu(PresetStore& store, MenuModel& menu, size_t updateAt, bool offerUpdate);

// A preset's id chosen: it becomes current and its data line is given; false for anything else.
bool chooseStoredPreset(PresetStore& store, int32_t command, std::string& data);

// The update question for the current preset; false when there is none.
bool updateQuestion(PresetStore& store, std::string& question);
// The update, asked and answered Yes: the current preset, in the file's presets as they are now
// (one another instance deleted meanwhile is not brought back), takes the current settings and
// version 3, as one change of the store file (PresetStore::updateInFile).
void updateCurrentPreset(PresetStore& store);

}  // namespace presets
