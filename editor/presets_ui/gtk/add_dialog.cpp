// The add-preset dialog: a name, a bank chosen from the list's banks or typed, Add and Cancel.
#include <algorithm>

#include "editor/presets_ui/preset_commands.h"
#include "gtk_dialogs.h"
#include "presets/tree_order.h"

namespace presets {

namespace {

enum Response { kAdd = 1, kCancel = 2 };

GtkWidget* bankBox(const PresetStore& store) {
  GtkWidget* box = gtk_combo_box_text_new_with_entry();
  // Sorted as the Windows box keeps its entries (it compares as lstrcmpi does).
  std::vector<std::string> banks = bankChoices(store);
  std::stable_sort(banks.begin(), banks.end(), [](const std::string& a, const std::string& b) {
    return compareLabelsIgnoringCase(a, b) < 0;
  });
  for (const std::string& bank : banks)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(box), bank.c_str());
  GtkWidget* entry = gtk_bin_get_child(GTK_BIN(box));
  gtk_widget_set_name(entry, kBankEntry);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  return box;
}

}  // namespace

std::string entryText(GtkWidget* entry) { return trimBlanks(gtk_entry_get_text(GTK_ENTRY(entry))); }

void attachField(GtkGrid* grid, int row, const char* label, GtkWidget* field) {
  GtkWidget* caption = gtk_label_new(label);
  gtk_label_set_xalign(GTK_LABEL(caption), 0.0f);
  gtk_widget_set_hexpand(field, TRUE);
  gtk_grid_attach(grid, caption, 0, row, 1, 1);
  gtk_grid_attach(grid, field, 1, row, 1, 1);
}

bool runAddDialog(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* parent,
                  Preset& added) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), addDialogTitle(store).c_str());
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 4);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
  GtkWidget* name = gtk_entry_new();
  gtk_widget_set_name(name, kNameEntry);
  gtk_entry_set_width_chars(GTK_ENTRY(name), 32);
  gtk_entry_set_activates_default(GTK_ENTRY(name), TRUE);
  GtkWidget* bank = bankBox(store);
  attachField(GTK_GRID(grid), 0, "Name:", name);
  attachField(GTK_GRID(grid), 1, "Bank:", bank);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid, TRUE, TRUE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialog), "Add", kAdd), "add");
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", kCancel), "cancel");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kAdd);
  gtk_widget_show_all(grid);
  gtk_widget_grab_focus(name);

  ShownDialog shown(platform, dialog, parent);
  bool confirmed = false;
  while (!confirmed && shown.run() == kAdd) {
    const std::string typedName = entryText(name);
    const std::string typedBank = entryText(gtk_bin_get_child(GTK_BIN(bank)));
    if (const char* refusal = addRefusal(typedName, typedBank)) {
      store.showMessage(dialog, MessageKind::Error, refusal);
      continue;
    }
    // Confirmed: kept even if the editor goes while it gives the current settings.
    EditorLink::Writing writing(platform.editor());
    fillAddedPreset(store, typedName, typedBank, added);
    confirmed = true;
  }
  return confirmed;
}

}  // namespace presets
