// The import and export file choosers: the Windows dialogs' filters (matched ignoring case, as
// Windows matches them), the store's folder offered until one dialog of the kind was confirmed,
// and the save chooser asking before it replaces a file.
#include <strings.h>

#include <cstring>

#include "gtk_dialogs.h"

namespace presets {

namespace {

gboolean endsWithIni(const GtkFileFilterInfo* file, gpointer) {
  const char* name = file->display_name;
  const std::size_t length = name ? std::strlen(name) : 0;
  return length >= 4 && strcasecmp(name + length - 4, ".ini") == 0;
}

void addFilters(GtkFileChooser* chooser) {
  GtkFileFilter* presets = gtk_file_filter_new();
  gtk_file_filter_set_name(presets, "Preset Files (*.ini)");
  gtk_file_filter_add_custom(presets, GTK_FILE_FILTER_DISPLAY_NAME, endsWithIni, nullptr, nullptr);
  gtk_file_chooser_add_filter(chooser, presets);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All Files (*.*)");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  gtk_file_chooser_set_filter(chooser, presets);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool runFileChooser(GtkPresetPlatform& platform, PresetStore& store, GtkWindow* manager,
                    bool saving, const std::string& title, const std::string& fileName,
                    std::string& path) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), manager, saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      "Cancel", GTK_RESPONSE_CANCEL, saving ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  addFilters(chooser);
  int32_t& count = saving ? store.saveDialogCount : store.openDialogCount;
  const std::string folder = folderOf(store.storePath);
  if (count == 0 && !folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (saving) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, fileName.c_str());
  }
  ShownDialog shown(platform, dialog, manager);
  if (shown.run() != GTK_RESPONSE_ACCEPT) return false;
  gchar* chosen = gtk_file_chooser_get_filename(chooser);
  if (!chosen) return false;
  path = chosen;
  g_free(chosen);
  ++count;
  return true;
}

}  // namespace presets
