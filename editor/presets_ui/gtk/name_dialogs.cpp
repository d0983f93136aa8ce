// The Preset Manager's two name dialogs: rename the selected bank or preset, and name the new
// bank a preset moves to. Both modal over the Manager.
#include "editor/presets_ui/manager_logic.h"
#include "gtk_dialogs.h"

namespace presets {

namespace {

// Both values are positive, while GTK's own responses, such as closing the window, are negative.
// The loops below test only for kConfirm, so any other result ends them as a cancel.
enum Response { kConfirm = 1, kCancel = 2 };

// A dialog with one labelled entry and a default button; the entry is named kNameEntry.
GtkWidget* nameDialog(const char* title, const char* label, const char* confirm,
                      const std::string& text, GtkWidget*& entry) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 4);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
  entry = gtk_entry_new();
  gtk_widget_set_name(entry, kNameEntry);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 32);
  // Enter in the entry triggers the dialog's default widget, which is the confirm button only
  // because of the default response set below; the two calls work as a pair.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  attachField(GTK_GRID(grid), 0, label, entry);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid, TRUE, TRUE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialog), confirm, kConfirm), "confirm");
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", kCancel), "cancel");
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kConfirm);
  // Shows the grid and its children only. The dialog itself stays hidden here, so that the caller
  // can hand it to ShownDialog first.
  gtk_widget_show_all(grid);
  gtk_widget_grab_focus(entry);
  return dialog;
}

}  // namespace

// Returns -1 with renamed false when the dialog is left without an accepted name, otherwise the
// result of renameSelection with renamed true.
int32_t runRenameDialog(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* manager,
                        const ManagerSelection& selection, bool& renamed) {
  renamed = false;
  std::string title = "Rename", text;
  // Has to come before nameDialog, which copies title and text into the widgets.
  const bool named = renameStart(store, selection, title, text);
  GtkWidget* entry = nullptr;
  ShownDialog shown(platform, nameDialog(title.c_str(), "New name:", "Rename", text, entry),
                    manager);
  while (shown.run() == kConfirm) {
    if (!named) continue;  // nothing selected: the button does nothing
    const std::string name = entryText(entry);
    // A non-null refusal is the message to show. The loop then runs the same dialog again, with
    // the typed text still in the entry.
    if (const char* refusal = renameRefusal(name)) {
      store.showMessage(shown.widget(), MessageKind::Error, refusal);
      continue;
    }
    renamed = true;
    return renameSelection(store, selection, name);
  }
  return -1;
}

// Returns true once a name passes newBankRefusal. The entry is copied to bank before that check,
// so bank counts only when the result is true.
bool runNewBankDialog(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* manager,
                      const Preset& preset, std::string& bank) {
  GtkWidget* entry = nullptr;
  ShownDialog shown(platform,
                    nameDialog(newBankTitle(preset).c_str(), "Bank:", "Create", "", entry),
                    manager);
  while (shown.run() == kConfirm) {
    bank = entryText(entry);
    if (const char* refusal = newBankRefusal(bank)) {
      store.showMessage(shown.widget(), MessageKind::Error, refusal);
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace presets
