// The import and export file choosers: the Windows dialogs' file types (matched ignoring case, as
// Windows matches them; import offers the store's backups too), the store's folder offered until
// one dialog of the kind was confirmed, and the save chooser asking before it replaces a file.
#include "gtk_dialogs.h"

namespace presets {

namespace {

gboolean matchesPatterns(const GtkFileFilterInfo* file, gpointer patterns) {
  return file->display_name &&
         matchesFilter(static_cast<const char*>(patterns), file->display_name);
}

// The Windows dialog's file types, the first chosen.
template <std::size_t N>
void addFilters(GtkFileChooser* chooser, const FileFilter (&filters)[N]) {
  for (const FileFilter& type : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, type.name);
    gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, matchesPatterns,
                               const_cast<char*>(type.patterns), nullptr);
    gtk_file_chooser_add_filter(chooser, filter);
    if (&type == &filters[0]) gtk_file_chooser_set_filter(chooser, filter);
  }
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
  if (saving)
    addFilters(chooser, kExportFilters);
  else
    addFilters(chooser, kImportFilters);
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
