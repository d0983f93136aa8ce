// The Preset Manager: the tree of banks and presets beside its buttons, the context menu with
// the move submenu, import and export, and leaving with or without saving. It works on the copy
// of the list made by makeBackup, as the Windows dialog does; the commands are manager_logic's.
#include <gdk/gdkkeysyms.h>

#include "editor/presets_ui/preset_commands.h"
#include "gtk_dialogs.h"
#include "resources/resource_ids.h"

namespace presets {

namespace {

enum Column { kTextColumn, kValueColumn, kIconColumn, kColumns };
enum Response { kSave = 1, kCancelButton = 2, kLeaveWithPreset = 3 };

struct Button {
  int command;
  const char* label;
  const char* name;
  bool gapBefore;
};

// The column of buttons, top to bottom, with the Windows captions and their access keys.
const Button kButtons[] = {
    {IDC_PM_ADD, "_Add...", "add", false},          {IDC_PM_UPDATE, "_Update", "update", false},
    {IDC_PM_RENAME, "_Rename...", "rename", false}, {IDC_PM_DELETE, "_Delete", "delete", false},
    {IDC_PM_IMPORT, "_Import...", "import", true},  {IDC_PM_EXPORT, "_Export...", "export", false},
};

// The context menu's entries (the Windows menu resource's captions), then the move submenu.
struct MenuItem {
  int command;
  const char* label;
};
const MenuItem kContextItems[] = {{IDC_PM_ADD, "_Add Preset..."},
                                  {IDC_PM_UPDATE, "_Update Preset"},
                                  {IDC_PM_RENAME, "_Rename..."},
                                  {IDC_PM_DELETE, "_Delete"}};

GdkPixbuf* loadIcon(const char* name) {
  const std::string path = std::string("/org/orvane/qzpresets/") + name;
  return gdk_pixbuf_new_from_resource_at_scale(path.c_str(), 16, 16, TRUE, nullptr);
}

class ManagerDialog {
public:
  ManagerDialog(GtkPresetPlatform& platform, PresetStore& store);
  ~ManagerDialog();
  int32_t run();

private:
  static void onButton(GtkButton* button, gpointer self);
  static void onSelectionChanged(GtkTreeSelection*, gpointer self);
  static gboolean onTreeKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onTreePress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onPopupKey(GtkWidget*, gpointer self);
  static void iconOf(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                     GtkTreeIter* row, gpointer self);

  GtkWidget* makeButtons();
  void makeTree();
  void fillTree();
  bool findRow(uint32_t value, GtkTreeIter& row);
  void selectRow(GtkTreeIter& row);
  void selectRoot();
  void selectPreset(int32_t id);
  ManagerSelection selection();
  void enableButtons();
  void focusTree() { gtk_widget_grab_focus(GTK_WIDGET(tree)); }
  void command(int id);
  void addPreset();
  void updateSelected();
  void renameSelected();
  void deleteSelected();
  void importFile();
  void exportSelection();
  void showContextMenu(const GdkEvent* event);
  void moveSelected(int32_t command);
  bool leaveAskingToSave(int32_t& result);
  void toggleExpansion(GtkTreePath* path);

  GtkPresetPlatform& platform;
  PresetStore& store;
  GtkWidget* dialog;
  GtkTreeView* tree = nullptr;
  GtkTreeStore* model = nullptr;
  GtkWidget* buttons[IDC_PM_EXPORT - IDC_PM_IMPORT + 1] = {};
  GdkPixbuf* icons[4] = {};  // root, preset, closed bank, open bank
  int32_t leavingWith = 0;   // the preset a double click leaves with
};

ManagerDialog::ManagerDialog(GtkPresetPlatform& platform, PresetStore& store)
    : platform(platform), store(store), dialog(gtk_dialog_new()) {
  const char* iconNames[] = {"icon_506.ico", "icon_231.ico", "icon_236.ico", "icon_235.ico"};
  for (int i = 0; i < 4; ++i) icons[i] = loadIcon(iconNames[i]);
  gtk_window_set_title(GTK_WINDOW(dialog), managerTitle(store).c_str());
  if (icons[0]) gtk_window_set_icon(GTK_WINDOW(dialog), icons[0]);
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 4);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(row), 6);
  makeTree();
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, 230, 300);
  gtk_container_add(GTK_CONTAINER(scrolled), GTK_WIDGET(tree));
  gtk_box_pack_start(GTK_BOX(row), scrolled, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), makeButtons(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  gtk_widget_show_all(row);
}

ManagerDialog::~ManagerDialog() {
  for (GdkPixbuf* icon : icons) {
    if (icon) g_object_unref(icon);
  }
}

GtkWidget* ManagerDialog::makeButtons() {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  for (const Button& button : kButtons) {
    GtkWidget* widget = gtk_button_new_with_mnemonic(button.label);
    gtk_widget_set_name(widget, button.name);
    g_object_set_data(G_OBJECT(widget), "command", GINT_TO_POINTER(button.command));
    g_signal_connect(widget, "clicked", G_CALLBACK(onButton), this);
    if (button.gapBefore) gtk_widget_set_margin_top(widget, 18);
    gtk_box_pack_start(GTK_BOX(column), widget, FALSE, FALSE, 0);
    buttons[button.command - IDC_PM_IMPORT] = widget;
  }
  // Save and Cancel at the foot, as the dialog's responses.
  GtkWidget* save = gtk_button_new_with_mnemonic("_Save");
  gtk_widget_set_name(save, "save");
  gtk_widget_set_can_default(save, TRUE);
  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  gtk_widget_set_name(cancel, "cancel");
  gtk_box_pack_end(GTK_BOX(column), cancel, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(column), save, FALSE, FALSE, 0);
  g_signal_connect_swapped(save, "clicked",
                           G_CALLBACK(+[](GtkDialog* d) { gtk_dialog_response(d, kSave); }),
                           dialog);
  g_signal_connect_swapped(cancel, "clicked",
                           G_CALLBACK(+[](GtkDialog* d) { gtk_dialog_response(d, kCancelButton); }),
                           dialog);
  gtk_window_set_default(GTK_WINDOW(dialog), save);
  return column;
}

void ManagerDialog::makeTree() {
  model = gtk_tree_store_new(kColumns, G_TYPE_STRING, G_TYPE_UINT, GDK_TYPE_PIXBUF);
  tree = GTK_TREE_VIEW(gtk_tree_view_new_with_model(GTK_TREE_MODEL(model)));
  g_object_unref(model);
  gtk_widget_set_name(GTK_WIDGET(tree), "tree");
  gtk_tree_view_set_headers_visible(tree, FALSE);
  gtk_tree_view_set_enable_search(tree, TRUE);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_set_cell_data_func(column, icon, iconOf, this, nullptr);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  gtk_tree_view_column_add_attribute(column, text, "text", kTextColumn);
  gtk_tree_view_append_column(tree, column);
  GtkTreeSelection* chosen = gtk_tree_view_get_selection(tree);
  gtk_tree_selection_set_mode(chosen, GTK_SELECTION_BROWSE);
  g_signal_connect(chosen, "changed", G_CALLBACK(onSelectionChanged), this);
  g_signal_connect(tree, "key-press-event", G_CALLBACK(onTreeKey), this);
  g_signal_connect(tree, "button-press-event", G_CALLBACK(onTreePress), this);
  g_signal_connect(tree, "popup-menu", G_CALLBACK(onPopupKey), this);
}

// A selected bank shows the open folder, as the Windows tree shows a bank's selected image.
void ManagerDialog::iconOf(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                           GtkTreeIter* row, gpointer self) {
  auto& manager = *static_cast<ManagerDialog*>(self);
  guint value = 0;
  gtk_tree_model_get(model, row, kValueColumn, &value, -1);
  GdkPixbuf* icon = manager.icons[1];
  if (value == kRootItemValue) {
    icon = manager.icons[0];
  } else if (value == kBankItemValue) {
    const bool selected = gtk_tree_selection_iter_is_selected(
        gtk_tree_view_get_selection(manager.tree), row);
    icon = manager.icons[selected ? 3 : 2];
  }
  g_object_set(cell, "pixbuf", icon, nullptr);
}

// The entries in the order the Windows tree shows them, its comparison of labels reproduced.
void ManagerDialog::fillTree() {
  gtk_tree_store_clear(model);
  auto append = [this](GtkTreeIter* parent, const std::string& text, uint32_t value) {
    GtkTreeIter row;
    gtk_tree_store_insert_with_values(model, &row, parent, -1, kTextColumn, text.c_str(),
                                      kValueColumn, value, -1);
    return row;
  };
  GtkTreeIter root = append(nullptr, rootText(store), kRootItemValue);
  for (const TreeEntry& entry : managerTree(store, compareLabels)) {
    if (entry.preset) {
      append(&root, entry.preset->name, static_cast<uint32_t>(entry.preset->id));
      continue;
    }
    GtkTreeIter bank = append(&root, entry.bank, kBankItemValue);
    for (const Preset* preset : entry.presets)
      append(&bank, preset->name, static_cast<uint32_t>(preset->id));
  }
  GtkTreePath* first = gtk_tree_path_new_first();
  gtk_tree_view_expand_row(tree, first, FALSE);
  gtk_tree_path_free(first);
  selectRoot();
}

bool ManagerDialog::findRow(uint32_t value, GtkTreeIter& found) {
  GtkTreeModel* rows = GTK_TREE_MODEL(model);
  GtkTreeIter root, child, entry;
  if (!gtk_tree_model_get_iter_first(rows, &root)) return false;
  for (bool more = gtk_tree_model_iter_children(rows, &child, &root); more;
       more = gtk_tree_model_iter_next(rows, &child)) {
    guint childValue = 0;
    gtk_tree_model_get(rows, &child, kValueColumn, &childValue, -1);
    if (childValue == kBankItemValue) {
      for (bool inBank = gtk_tree_model_iter_children(rows, &entry, &child); inBank;
           inBank = gtk_tree_model_iter_next(rows, &entry)) {
        guint entryValue = 0;
        gtk_tree_model_get(rows, &entry, kValueColumn, &entryValue, -1);
        if (entryValue == value) {
          found = entry;
          return true;
        }
      }
    } else if (childValue == value) {
      found = child;
      return true;
    }
  }
  return false;
}

void ManagerDialog::selectRow(GtkTreeIter& row) {
  GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(model), &row);
  gtk_tree_view_expand_to_path(tree, path);
  gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
  gtk_tree_path_free(path);
}

void ManagerDialog::selectRoot() {
  GtkTreeIter root;
  if (gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model), &root)) selectRow(root);
}

void ManagerDialog::selectPreset(int32_t id) {
  GtkTreeIter row;
  if (findRow(static_cast<uint32_t>(id), row)) selectRow(row);
}

ManagerSelection ManagerDialog::selection() {
  ManagerSelection chosen;
  GtkTreeModel* rows = nullptr;
  GtkTreeIter row;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tree), &rows, &row))
    return chosen;
  guint value = 0;
  gtk_tree_model_get(rows, &row, kValueColumn, &value, -1);
  chosen.value = value;
  GtkTreeIter first;
  if (value == kBankItemValue && gtk_tree_model_iter_children(rows, &first, &row)) {
    guint id = 0;
    gtk_tree_model_get(rows, &first, kValueColumn, &id, -1);
    if (const Preset* preset = store.findById(static_cast<int32_t>(id))) chosen.bank = preset->bank;
  }
  return chosen;
}

void ManagerDialog::enableButtons() {
  const uint32_t value = selection().value;
  const struct {
    int command;
    ManagerCommand rule;
  } rules[] = {{IDC_PM_UPDATE, ManagerCommand::Update},
               {IDC_PM_RENAME, ManagerCommand::Rename},
               {IDC_PM_DELETE, ManagerCommand::Delete},
               {IDC_PM_EXPORT, ManagerCommand::Export}};
  for (const auto& rule : rules) {
    gtk_widget_set_sensitive(buttons[rule.command - IDC_PM_IMPORT],
                             commandEnabled(store, rule.rule, value));
  }
}

void ManagerDialog::onButton(GtkButton* button, gpointer self) {
  static_cast<ManagerDialog*>(self)->command(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "command")));
}

void ManagerDialog::onSelectionChanged(GtkTreeSelection*, gpointer self) {
  auto& manager = *static_cast<ManagerDialog*>(self);
  manager.enableButtons();
  gtk_widget_queue_draw(GTK_WIDGET(manager.tree));  // a bank's folder opens or closes
}

void ManagerDialog::command(int id) {
  switch (id) {
    case IDC_PM_ADD:
      addPreset();
      focusTree();
      break;
    case IDC_PM_RENAME:
      renameSelected();
      focusTree();
      break;
    case IDC_PM_UPDATE: updateSelected(); break;
    case IDC_PM_DELETE: deleteSelected(); break;
    case IDC_PM_IMPORT: importFile(); break;
    case IDC_PM_EXPORT: exportSelection(); break;
  }
}

// Keys of the Windows tree in a dialog: Delete deletes, Return is the default button's (Save),
// Left closes a bank or goes to its parent, Right opens it or goes to its first entry.
gboolean ManagerDialog::onTreeKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto& manager = *static_cast<ManagerDialog*>(self);
  if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) != 0) return FALSE;
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_cursor(manager.tree, &path, nullptr);
  gboolean handled = FALSE;
  switch (event->keyval) {
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      if (!manager.store.presets.empty()) manager.deleteSelected();
      handled = TRUE;
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      gtk_window_activate_default(GTK_WINDOW(manager.dialog));
      handled = TRUE;
      break;
    case GDK_KEY_Left:
    case GDK_KEY_Right:
      if (!path) break;
      if (event->keyval == GDK_KEY_Right) {
        if (!gtk_tree_view_row_expanded(manager.tree, path))
          gtk_tree_view_expand_row(manager.tree, path, FALSE);
        else {
          gtk_tree_path_down(path);
          GtkTreeIter row;
          if (gtk_tree_model_get_iter(GTK_TREE_MODEL(manager.model), &row, path)) {
            gtk_tree_view_set_cursor(manager.tree, path, nullptr, FALSE);
          }
        }
      } else if (gtk_tree_view_row_expanded(manager.tree, path)) {
        gtk_tree_view_collapse_row(manager.tree, path);
      } else if (gtk_tree_path_get_depth(path) > 1 && gtk_tree_path_up(path)) {
        gtk_tree_view_set_cursor(manager.tree, path, nullptr, FALSE);
      }
      handled = TRUE;
      break;
  }
  if (path) gtk_tree_path_free(path);
  return handled;
}

void ManagerDialog::toggleExpansion(GtkTreePath* path) {
  if (gtk_tree_view_row_expanded(tree, path))
    gtk_tree_view_collapse_row(tree, path);
  else
    gtk_tree_view_expand_row(tree, path, FALSE);
}

// A right press selects the entry under the pointer and opens the context menu; a double click
// on a preset leaves with it, on the root or a bank opens or closes it.
gboolean ManagerDialog::onTreePress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto& manager = *static_cast<ManagerDialog*>(self);
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_path_at_pos(manager.tree, static_cast<gint>(event->x),
                                static_cast<gint>(event->y), &path, nullptr, nullptr, nullptr);
  gboolean handled = FALSE;
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) {
    gtk_widget_grab_focus(GTK_WIDGET(manager.tree));
    if (path) gtk_tree_view_set_cursor(manager.tree, path, nullptr, FALSE);
    manager.showContextMenu(reinterpret_cast<GdkEvent*>(event));
    handled = TRUE;
  } else if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY && path) {
    const uint32_t value = manager.selection().value;
    if (isPresetItemValue(value)) {
      manager.leavingWith = static_cast<int32_t>(value);
      gtk_dialog_response(GTK_DIALOG(manager.dialog), kLeaveWithPreset);
    } else {
      manager.toggleExpansion(path);
    }
    handled = TRUE;
  }
  if (path) gtk_tree_path_free(path);
  return handled;
}

// Shift+F10 and the menu key open the context menu for the selected entry (the Windows tree
// has no key for it; without one, moving a preset would need the mouse).
gboolean ManagerDialog::onPopupKey(GtkWidget*, gpointer self) {
  static_cast<ManagerDialog*>(self)->showContextMenu(nullptr);
  return TRUE;
}

void ManagerDialog::addPreset() {
  Preset added;
  if (!runAddDialog(platform, store, GTK_WINDOW(dialog), added)) return;
  const int32_t id = store.addPreset(added).id;
  fillTree();
  selectPreset(id);
  store.setCurrentId(id);
  store.modified = 1;
}

void ManagerDialog::updateSelected() {
  const uint32_t value = selection().value;
  Preset* preset = isPresetItemValue(value) ? store.findById(static_cast<int32_t>(value)) : nullptr;
  if (!preset) return;
  const std::string question = formatText(kUpdateQuestion, preset->name.c_str());
  if (store.showMessage(dialog, MessageKind::YesNo, question) != Reply::Yes) return;
  store.requestCurrentData(*preset);
  store.modified = 1;
}

void ManagerDialog::renameSelected() {
  bool renamed = false;
  const int32_t id = runRenameDialog(platform, store, GTK_WINDOW(dialog), selection(), renamed);
  if (!renamed) return;
  fillTree();
  if (id != -1) selectPreset(id);
}

void ManagerDialog::deleteSelected() {
  const ManagerSelection chosen = selection();
  std::string question;
  if (!deleteQuestion(store, chosen, question)) return;
  if (store.showMessage(dialog, MessageKind::YesNo, question) != Reply::Yes) return;
  GtkTreeModel* rows = nullptr;
  GtkTreeIter row;
  gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tree), &rows, &row);
  deleteSelection(store, chosen);
  if (isPresetItemValue(chosen.value)) {
    // The entry alone goes when a sibling follows it (which takes the selection).
    GtkTreeIter next = row;
    if (gtk_tree_model_iter_next(rows, &next)) {
      GtkTreePath* path = gtk_tree_model_get_path(rows, &row);
      gtk_tree_store_remove(model, &row);
      gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
      gtk_tree_path_free(path);
    } else {
      fillTree();
    }
    focusTree();
  } else {
    fillTree();
  }
  enableButtons();
}

void ManagerDialog::importFile() {
  std::string path;
  if (!runFileChooser(platform, store, GTK_WINDOW(dialog), false, kImportTitle, "", path)) return;
  if (!store.importFile(path.c_str())) return;
  store.modified = 1;
  fillTree();
}

void ManagerDialog::exportSelection() {
  const ExportChoice choice = exportChoice(store, selection());
  std::string path;
  if (!runFileChooser(platform, store, GTK_WINDOW(dialog), true, choice.title, choice.fileName,
                      path)) {
    return;
  }
  if (choice.selection.kind == ExportSelection::Kind::Nothing) return;
  if (store.isStoreFile(path) || !store.exportSelection(path.c_str(), choice.selection)) {
    store.showMessage(dialog, MessageKind::Error, exportFailure(store, path));
  }
}

struct MenuRun {
  GMainLoop* loop;
  int command = 0;
};

void onMenuItem(GtkMenuItem* item, gpointer run) {
  static_cast<MenuRun*>(run)->command = GPOINTER_TO_INT(
      g_object_get_data(G_OBJECT(item), "command"));
}

gboolean quitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

void onMenuDone(GtkMenuShell*, gpointer run) {
  // An item's activation comes after the menu is gone: the loop ends once it has been heard.
  g_idle_add(quitLoop, static_cast<MenuRun*>(run)->loop);
}

GtkWidget* menuItem(const char* label, int command, MenuRun& run, bool enabled) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  g_object_set_data(G_OBJECT(item), "command", GINT_TO_POINTER(command));
  g_signal_connect(item, "activate", G_CALLBACK(onMenuItem), &run);
  gtk_widget_set_sensitive(item, enabled);
  return item;
}

// The context menu, run to its end: the command chosen is then carried out as on Windows.
void ManagerDialog::showContextMenu(const GdkEvent* event) {
  const uint32_t value = selection().value;
  Preset* selected = isPresetItemValue(value) ? store.findById(static_cast<int32_t>(value))
                                              : nullptr;
  MenuRun run{g_main_loop_new(nullptr, FALSE)};
  GtkWidget* menu = gtk_menu_new();
  gtk_widget_set_name(menu, "context");
  for (const MenuItem& item : kContextItems) {
    const bool on = item.command == IDC_PM_ADD ||
                    commandEnabled(store,
                                   item.command == IDC_PM_UPDATE   ? ManagerCommand::Update
                                   : item.command == IDC_PM_DELETE ? ManagerCommand::Delete
                                                                   : ManagerCommand::Rename,
                                   value);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), menuItem(item.label, item.command, run, on));
  }
  if (selected) {
    GtkWidget* move = gtk_menu_new();
    for (const MoveEntry& entry : moveEntries(store, *selected)) {
      GtkWidget* item = entry.command == 0 ? gtk_separator_menu_item_new()
                                           : gtk_menu_item_new_with_label(entry.text.c_str());
      if (entry.command != 0) {
        g_object_set_data(G_OBJECT(item), "command", GINT_TO_POINTER(entry.command));
        g_signal_connect(item, "activate", G_CALLBACK(onMenuItem), &run);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(move), item);
    }
    GtkWidget* moveItem = gtk_menu_item_new_with_label("Move Preset");
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(moveItem), move);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), moveItem);
  }
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(tree), nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(onMenuDone), &run);
  if (event) {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), event);
  } else {
    GdkRectangle cell = {0, 0, 1, 1};
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(tree, &path, nullptr);
    if (path) {
      gtk_tree_view_get_cell_area(tree, path, nullptr, &cell);
      gtk_tree_path_free(path);
    }
    gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(GTK_WIDGET(tree)), &cell,
                           GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    gtk_menu_shell_select_first(GTK_MENU_SHELL(menu), TRUE);
  }
  platform.editor().pushWindow(GTK_WINDOW(gtk_widget_get_toplevel(menu)));
  g_main_loop_run(run.loop);
  platform.editor().popWindow(GTK_WINDOW(gtk_widget_get_toplevel(menu)));
  g_main_loop_unref(run.loop);
  gtk_widget_destroy(menu);
  if (run.command == 0) return;
  if (selected && isMoveCommand(store, run.command))
    moveSelected(run.command);
  else
    command(run.command);
}

void ManagerDialog::moveSelected(int32_t moveCommand) {
  Preset* moved = store.findById(static_cast<int32_t>(selection().value));
  if (!moved) return;
  std::string bank;
  if (moveCommand == ID_MOVE_TO_NEW_BANK) {
    const bool named = runNewBankDialog(platform, store, GTK_WINDOW(dialog), *moved, bank);
    focusTree();
    if (!named) return;
  }
  movePreset(store, *moved, moveCommand, bank);
  fillTree();
  selectPreset(moved->id);
  if (moveCommand == ID_MOVE_TO_NEW_BANK) focusTree();
}

// The dialog's own cancel (Escape, the close box) and a double click: with changes, ask whether
// to save first. False: stay open.
bool ManagerDialog::leaveAskingToSave(int32_t& result) {
  if (!store.modified) return true;
  switch (store.showMessage(dialog, MessageKind::YesNoCancel, kSaveBeforeExit)) {
    case Reply::Yes: return saveAndLeave(store, dialog, result);
    case Reply::No: store.restoreBackup(); return true;
    default: return false;
  }
}

int32_t ManagerDialog::run() {
  ShownDialog shown(platform, dialog, nullptr);
  if (!store.makeBackup()) store.showMessage(dialog, MessageKind::Error, kNoBackup);
  fillTree();
  if (store.currentId() != -1) selectPreset(store.currentId());
  enableButtons();
  focusTree();
  for (;;) {
    int32_t result = 0;
    switch (shown.run()) {
      case kSave:
        if (saveAndLeave(store, dialog, result)) return result;
        break;
      case kCancelButton: store.restoreBackup(); return 0;
      case kLeaveWithPreset:
        result = leavingWith;
        if (leaveAskingToSave(result)) return result;
        break;
      default:  // Escape or the close box
        if (leaveAskingToSave(result)) return result;
        break;
    }
  }
}

}  // namespace

int32_t runManager(GtkPresetPlatform& platform, PresetStore& store) {
  store.modified = 0;
  ManagerDialog manager(platform, store);
  return manager.run();
}

}  // namespace presets
