// The answer to the editor's query: what the front window of the program shows, so that a test
// driving the dialogs with real input can read their state back.
#include <cstring>
#include <string>
#include <vector>

#include "editor_link.h"

namespace presets {

namespace {

// Widgets named by the program (GTK names the others after their class).
const char* givenName(GtkWidget* widget) {
  const char* name = gtk_widget_get_name(widget);
  return name && std::strncmp(name, "Gtk", 3) != 0 ? name : nullptr;
}

std::string treeRow(GtkTreeModel* model, GtkTreeIter* row, int depth) {
  gchar* text = nullptr;
  gtk_tree_model_get(model, row, 0, &text, -1);
  std::string line = std::to_string(depth) + "|" + (text ? text : "");
  g_free(text);
  return line;
}

// The middle of the row's text on the screen, "x,y", for a test's clicks.
std::string rowCentre(GtkTreeView* tree, GtkTreePath* path) {
  GdkRectangle cell;
  gtk_tree_view_get_cell_area(tree, path, gtk_tree_view_get_column(tree, 0), &cell);
  int x = 0, y = 0, left = 0, top = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(tree, cell.x + 40, cell.y + cell.height / 2, &x,
                                                    &y);
  GtkWidget* top_level = gtk_widget_get_toplevel(GTK_WIDGET(tree));
  gtk_widget_translate_coordinates(GTK_WIDGET(tree), top_level, x, y, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(top_level), &left, &top);
  return std::to_string(left + x) + "," + std::to_string(top + y);
}

void addTreeRows(GtkTreeView* tree, GtkTreeModel* model, GtkTreeIter* parent, int depth,
                 std::string& rows) {
  GtkTreeIter row;
  for (bool more = gtk_tree_model_iter_children(model, &row, parent); more;
       more = gtk_tree_model_iter_next(model, &row)) {
    GtkTreePath* path = gtk_tree_model_get_path(model, &row);
    const bool open = gtk_tree_view_row_expanded(tree, path);
    gtk_tree_path_free(path);
    rows += treeRow(model, &row, depth) + (open ? "|open" : "") + "\n";
    addTreeRows(tree, model, &row, depth + 1, rows);
  }
}

void describeTree(const std::string& name, GtkTreeView* tree, std::vector<std::string>& fields) {
  GtkTreeModel* model = gtk_tree_view_get_model(tree);
  if (!model) return;
  std::string rows;
  addTreeRows(tree, model, nullptr, 0, rows);
  fields.push_back(name + ".rows=" + rows);
  GtkTreeIter selected;
  if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tree), nullptr, &selected)) {
    GtkTreePath* path = gtk_tree_model_get_path(model, &selected);
    fields.push_back(name +
                     ".selected=" + treeRow(model, &selected, gtk_tree_path_get_depth(path) - 1));
    fields.push_back(name + ".selected.at=" + rowCentre(tree, path));
    gtk_tree_path_free(path);
  }
}

void describeCombo(const std::string& name, GtkComboBox* box, std::vector<std::string>& fields) {
  GtkTreeModel* model = gtk_combo_box_get_model(box);
  std::string items;
  GtkTreeIter row;
  for (bool more = model && gtk_tree_model_get_iter_first(model, &row); more;
       more = gtk_tree_model_iter_next(model, &row)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &row, 0, &text, -1);
    items += std::string(text ? text : "") + "\n";
    g_free(text);
  }
  fields.push_back(name + ".items=" + items);
}

void describeWidget(GtkWidget* widget, std::vector<std::string>& fields);

void describeChild(GtkWidget* child, gpointer fields) {
  describeWidget(child, *static_cast<std::vector<std::string>*>(fields));
}

void describeWidget(GtkWidget* widget, std::vector<std::string>& fields) {
  if (const char* given = givenName(widget)) {
    const std::string name = given;
    if (GTK_IS_ENTRY(widget))
      fields.push_back(name + ".text=" + gtk_entry_get_text(GTK_ENTRY(widget)));
    if (GTK_IS_LABEL(widget))
      fields.push_back(name + ".text=" + gtk_label_get_text(GTK_LABEL(widget)));
    if (GTK_IS_BUTTON(widget) || GTK_IS_ENTRY(widget)) {
      fields.push_back(name + ".sensitive=" + (gtk_widget_is_sensitive(widget) ? "1" : "0"));
    }
    if (GTK_IS_TREE_VIEW(widget)) describeTree(name, GTK_TREE_VIEW(widget), fields);
    GtkWidget* combo = gtk_widget_get_ancestor(widget, GTK_TYPE_COMBO_BOX);
    if (GTK_IS_ENTRY(widget) && combo) describeCombo(name, GTK_COMBO_BOX(combo), fields);
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), describeChild, &fields);
}

}  // namespace

std::vector<std::string> describeWindow(GtkWindow* window, int windowCount) {
  std::vector<std::string> fields = {"windows=" + std::to_string(windowCount)};
  if (!window) return fields;
  const char* title = gtk_window_get_title(window);
  fields.push_back(std::string("title=") + (title ? title : ""));
  GtkWidget* focus = gtk_window_get_focus(window);
  const char* focusName = focus ? givenName(focus) : nullptr;
  fields.push_back(std::string("focus=") + (focusName ? focusName
                                            : focus   ? gtk_widget_get_name(focus)
                                                      : ""));
  describeWidget(GTK_WIDGET(window), fields);
  if (GTK_IS_FILE_CHOOSER(window)) {
    std::string filters;
    GSList* offered = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(window));
    for (GSList* filter = offered; filter; filter = filter->next) {
      filters += std::string(gtk_file_filter_get_name(GTK_FILE_FILTER(filter->data))) + "\n";
    }
    g_slist_free(offered);
    fields.push_back("filters=" + filters);
  }
  return fields;
}

}  // namespace presets
