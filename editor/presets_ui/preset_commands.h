// The presets commands of the editor apart from the dialogs that ask for them, so that the
// Windows dialogs and the presets program's GTK dialogs give the same texts and results: what
// the add-preset dialog offers and refuses, what adding and updating do to the store. Portable;
// window thread (or the presets program).
#pragma once

#include <string>
#include <vector>

#include "presets/preset_store.h"

namespace presets {

// The question before a preset's data is replaced, from the presets menu or the Manager.
constexpr char kUpdateQuestion[] =
    "Would you like to update the stored parameters for\nthe \"%s\" preset with the current "
    "settings?";

// The add-preset dialog's title.
std::string addDialogTitle(const PresetStore& store);
// The bank box's entries, in the order they are added: every non-empty bank once (a bank is
// left out when an entry already added begins with it, ignoring case).
std::vector<std::string> bankChoices(const PresetStore& store);
// The add button: the message that refuses the typed name and bank, or null when they are fine.
const char* addRefusal(const std::string& name, const std::string& bank);
// The add button accepted name and bank (trimmed): the new preset, its data the current settings.
void fillAddedPreset(PresetStore& store, const std::string& name, const std::string& bank,
                     Preset& preset);
// After the add-preset dialog opened from the editor closed (added is null when it was
// cancelled): the preset joins the file's presets as they are now and becomes the current preset
// (PresetStore::addToFile), as one change of the store file; a cancelled dialog still makes that
// change, without a preset.
void storeAddedPreset(PresetStore& store, const Preset* added);

// The update question for the current preset; false when there is no current preset.
bool updateQuestion(PresetStore& store, std::string& question);
// The update, asked and answered Yes: the current preset, in the file's presets as they are now
// (one another instance deleted meanwhile is not brought back), takes the current settings and
// version 3, as one change of the store file (PresetStore::updateInFile).
void updateCurrentPreset(PresetStore& store);

}  // namespace presets
