// The presets program's dialogs, each the GTK twin of the Windows one with the same texts,
// checks and results: the add-preset dialog, the Preset Manager, its rename and new-bank
// dialogs, and the import and export file choosers. Each runs modally and returns when it is
// closed.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "gtk_platform.h"
#include "presets/preset_store.h"

namespace presets {

// The add-preset dialog owned by parent (null: the editor's window): true with the new preset
// (its data the current settings, no id yet) when one was asked for.
bool runAddDialog(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* parent,
                  Preset& added);

// Widget names the editor's query reports (and tests look for).
constexpr char kNameEntry[] = "name";
constexpr char kBankEntry[] = "bank";

// A dialog's text entry read whole and trimmed, as the Windows dialogs read their edit boxes.
std::string entryText(GtkWidget* entry);
// A label and its field in row of grid.
void attachField(GtkGrid* grid, int row, const char* label, GtkWidget* field);

}  // namespace presets
