// The presets program's dialogs, each the GTK twin of the Windows one with the same texts,
// checks and results: the add-preset dialog, the Preset Manager, its rename and new-bank
// dialogs, and the import and export file choosers. Each runs modally and returns when it is
// closed.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "editor/presets_ui/manager_logic.h"
#include "gtk_platform.h"
#include "presets/preset_store.h"

namespace presets {

// The add-preset dialog owned by parent (null: the editor's window): true with the new preset
// (its data the current settings, no id yet) when one was asked for.
bool runAddDialog(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* parent,
                  Preset& added);

// The Preset Manager over the store's list: the id of a preset to apply, or 0.
int32_t runManager(GtkPresetPlatform& platform, PresetStore& store);

// The rename dialog for the Manager's selection: the renamed preset's id (-1 for a bank or
// none), renamed telling whether anything was renamed.
int32_t runRenameDialog(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* manager,
                        const ManagerSelection& selection, bool& renamed);
// The new-bank dialog for preset: true with the typed name, false when cancelled.
bool runNewBankDialog(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* manager,
                      const Preset& preset, std::string& bank);
// An open (import) or save (export) file chooser: true with the confirmed path.
bool runFileChooser(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* manager,
                    bool saving, const std::string& title, const std::string& fileName,
                    std::string& path);

// Widget names the editor's query reports (and tests look for).
constexpr char kNameEntry[] = "name";
constexpr char kBankEntry[] = "bank";

// A dialog's text entry read whole and trimmed, as the Windows dialogs read their edit boxes.
std::string entryText(GtkWidget* entry);
// A label and its field in row of grid.
void attachField(GtkGrid* grid, int row, const char* label, GtkWidget* field);

}  // namespace presets
