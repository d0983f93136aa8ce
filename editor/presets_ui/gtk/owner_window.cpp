/*
 * Ties dialogs to a window that belongs to another program. The constructor climbs from the
 * editor's X window to its top-level window and wraps that in a GdkWindow; adopt then makes a
 * dialog transient for it and centres it. The top-level id and the wrapper are either both set or
 * both zero, and adopt falls back to the screen centre without them. X calls on the foreign window
 * run inside error traps, because it can vanish at any moment.
 */
#include "owner_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace presets {

namespace {

// Asks for zero bytes of the value, as only the returned type matters: it stays None when the
// window lacks the property.
bool hasProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                        &type, &format, &items, &after, &data);
  // Xlib allocates a buffer even for an empty value, so it is freed whatever the answer.
  if (data) XFree(data);
  return status == Success && type != None;
}

// The ICCCM's top-level window of a window inside it: the nearest ancestor the window manager
// manages (it has WM_STATE), else, without a window manager, the ancestor just below the root.
Window findTopLevel(Display* display, Window window) {
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  Window below = window;
  // Without WM_STATE, for an editor E inside H inside the root, the first pass moves up to H and
  // the second returns H, since its parent is the root.
  for (Window current = window; current != None;) {
    if (hasProperty(display, current, wmState)) return current;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, current, &root, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == root || parent == None) return current == root ? below : current;
    below = current;
    current = parent;
  }
  return None;
}

struct Rectangle {
  int x = 0, y = 0, width = 0, height = 0;
};

// Translates the window's own origin to root coordinates, since the x and y in its attributes are
// relative to its parent, which may be a window manager's frame.
bool rootRectangle(Display* display, Window window, Rectangle& rectangle) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  Window child = None;
  if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &rectangle.x, &rectangle.y,
                             &child)) {
    return false;
  }
  rectangle.width = attributes.width;
  rectangle.height = attributes.height;
  return true;
}

}  // namespace

OwnerWindow::OwnerWindow(uint64_t editorWindow) {
  GdkDisplay* display = gdk_display_get_default();
  if (editorWindow == 0 || !display || !GDK_IS_X11_DISPLAY(display)) return;
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  // Without the trap, an X error for a window already destroyed would end the program.
  gdk_x11_display_error_trap_push(display);
  top = findTopLevel(xdisplay, static_cast<Window>(editorWindow));
  if (gdk_x11_display_error_trap_pop(display) != 0) top = 0;  // the window is gone already
  if (top) foreign = gdk_x11_window_foreign_new_for_display(display, top);
  if (!foreign) top = 0;
}

OwnerWindow::~OwnerWindow() {
  if (foreign) g_object_unref(foreign);
}

void OwnerWindow::adopt(GtkWindow* window, GtkWindow* parent) {
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    return;
  }
  if (!foreign) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    return;
  }
  GtkWidget* widget = GTK_WIDGET(window);
  // Creates the GdkWindow without showing it; before this there is none to make transient. The GDK
  // call is needed because the owner is no GtkWindow.
  gtk_widget_realize(widget);
  gdk_window_set_transient_for(gtk_widget_get_window(widget), foreign);
  GdkDisplay* display = gdk_display_get_default();
  Rectangle owner;
  gdk_x11_display_error_trap_push(display);
  const bool placed = rootRectangle(gdk_x11_display_get_xdisplay(display), top, owner);
  gdk_x11_display_error_trap_pop_ignored(display);
  if (!placed) return;
  GtkRequisition size;
  gtk_widget_get_preferred_size(widget, nullptr, &size);
  // An owner at x 100 and 800 wide puts a dialog 300 wide at 100 + 500 / 2 = 350. A dialog wider
  // than its owner overhangs it on both sides.
  gtk_window_move(window, owner.x + (owner.width - size.width) / 2,
                  owner.y + (owner.height - size.height) / 2);
}

}  // namespace presets
