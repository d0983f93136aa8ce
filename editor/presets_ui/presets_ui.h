// The presets' menus and dialogs over a preset store: the presets menu, the add-preset dialog
// and the Preset Manager. The store keeps the list; these are its windows. Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "presets/preset_store.h"

namespace presets {

// menu is an HMENU that already holds "Add Preset..." and "Preset Manager...": adds the
// update entry, a separator and the presets, banks as submenus.
void buildPresetsMenu(PresetStore& store, void* menu);
// The menu's command: IDC_PM_UPDATE runs the update question; a preset's id makes it current,
// puts its data line into data and returns true; anything else returns false.
bool choosePreset(PresetStore& store, int32_t command, std::string& data);
// The add-preset dialog owned by the editor window, then sort and save, added or not.
void addPresetFromEditor(PresetStore& store);
// The modal Preset Manager; the id of a preset to apply, or 0.
int32_t presetManager(PresetStore& store);
// The add-preset dialog owned by owner (the editor window or the Preset Manager); true with
// the new preset (its data the current settings, no id yet) when one was asked for.
bool runAddPresetDialog(PresetStore& store, WindowHandle owner, Preset& added);

}  // namespace presets
