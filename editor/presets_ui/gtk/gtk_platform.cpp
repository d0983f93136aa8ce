#include "gtk_platform.h"

#include <utility>

namespace presets {

namespace {

struct MessageButton {
  const char* label;
  Reply reply;
};

// The Windows message boxes' buttons, left to right; the first is the default.
const MessageButton kOkButtons[] = {{"OK", Reply::Ok}};
const MessageButton kYesNoButtons[] = {{"_Yes", Reply::Yes}, {"_No", Reply::No}};
const MessageButton kYesNoCancelButtons[] = {{"_Yes", Reply::Yes},
                                             {"_No", Reply::No},
                                             {"Cancel", Reply::Cancel}};

struct MessageLayout {
  const MessageButton* buttons;
  int count;
  const char* icon;
  // What Escape and the close box give; none: a Yes/No question must be answered.
  bool closes;
  Reply onClose;
};

MessageLayout layoutOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::YesNo: return {kYesNoButtons, 2, "dialog-question", false, Reply::No};
    case MessageKind::YesNoCancel:
      return {kYesNoCancelButtons, 3, "dialog-question", true, Reply::Cancel};
    case MessageKind::Error:
    default: return {kOkButtons, 1, "dialog-error", true, Reply::Ok};
  }
}

GtkWidget* messageDialog(const char* text, const char* title, const MessageLayout& layout) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 4);
  gtk_window_set_deletable(GTK_WINDOW(dialog), layout.closes);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  GtkWidget* icon = gtk_image_new_from_icon_name(layout.icon, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icon, GTK_ALIGN_START);
  GtkWidget* label = gtk_label_new(text);
  gtk_widget_set_name(label, "text");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 70);
  gtk_label_set_selectable(GTK_LABEL(label), FALSE);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  for (int i = 0; i < layout.count; ++i) {
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), layout.buttons[i].label, i);
    gtk_widget_set_name(button, replyName(layout.buttons[i].reply));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  gtk_widget_show_all(row);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 0));
  return dialog;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

GtkPresetPlatform::GtkPresetPlatform(EditorLink& link, OwnerWindow& owner, std::string storePath,
                                     std::string data)
    : link(link), owner(owner), storePath(std::move(storePath)), startData(std::move(data)) {}

ShownDialog::ShownDialog(GtkPresetPlatform& platform, GtkWidget* dialog, GtkWindow* parent)
    : platform(platform), dialog(dialog) {
  platform.ownerWindow().adopt(GTK_WINDOW(dialog), parent);
  platform.editor().pushWindow(GTK_WINDOW(dialog));
}

ShownDialog::~ShownDialog() {
  platform.editor().popWindow(GTK_WINDOW(dialog));
  gtk_widget_destroy(dialog);
}

// With the editor gone a box is not shown: the flow that asks goes its way as if the default
// answer had been given (questions then change nothing).
Reply GtkPresetPlatform::showMessage(WindowHandle ownerHandle, const char* text, const char* title,
                                     MessageKind kind) {
  const MessageLayout layout = layoutOf(kind);
  if (link.editorGone() || quiet > 0) return layout.onClose;
  ShownDialog box(*this, messageDialog(text, title, layout), static_cast<GtkWindow*>(ownerHandle));
  for (;;) {
    const int response = box.run();
    if (response >= 0 && response < layout.count) return layout.buttons[response].reply;
    if (layout.closes) return layout.onClose;
  }
}

bool GtkPresetPlatform::requestCurrentData(WindowHandle, std::string& data) {
  if (link.requestData(data) && !data.empty()) return true;
  data = startData;
  return !data.empty();
}

StoreLocation GtkPresetPlatform::storeLocation(const char*, ModuleHandle) {
  StoreLocation location;
  location.fallbackFolder = folderOf(storePath);
  return location;
}

std::string GtkPresetPlatform::storeFileName() const {
  const std::size_t slash = storePath.rfind('/');
  return slash == std::string::npos ? storePath : storePath.substr(slash + 1);
}

}  // namespace presets
