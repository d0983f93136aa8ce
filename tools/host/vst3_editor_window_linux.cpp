// The view in an X window of our own: a connection of the host's, the frame window at the
// screen's top-left, the view given our frame (with its run loop) and attached to the window as
// an X11EmbedWindowID, removed and released again. Without a display, or in a build without the
// plug-in's Linux editor, the view is still asked for; attaching is then refused.
#include "vst3_editor_window.h"

// Xlib last: its macros (None, Bool) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace vst3host;

bool openVst3Editor(Instance& plugin, Vst3EditorWindow& window, std::string& error) {
  window.view = v3_cpp_obj(plugin.controller)->create_view(plugin.controller, "editor");
  if (!window.view) {
    error = "the plug-in makes no view";
    return false;
  }
  v3_plugin_view* calls = v3_cpp_obj(window.view);
  if (calls->is_platform_type_supported(window.view, V3_VIEW_PLATFORM_TYPE_X11) != V3_TRUE) {
    error = "the view does not take an X11 window";
    return false;
  }
  calls->get_size(window.view, &window.size);
  const int width = window.size.right - window.size.left,
            height = window.size.bottom - window.size.top;
  window.display = XOpenDisplay(nullptr);
  if (!window.display) {
    error = "no X display";
    return false;
  }
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xFF00FF;  // what the editor leaves uncovered shows
  window.frame = XCreateWindow(window.display, DefaultRootWindow(window.display), 0, 0, width,
                               height, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(window.display, window.frame);
  XSync(window.display, False);
  window.plugFrame.reset(new PlugFrame);
  calls->set_frame(window.view, window.plugFrame->face());
  window.attachResult = calls->attached(
      window.view, reinterpret_cast<void*>(static_cast<uintptr_t>(window.frame)),
      V3_VIEW_PLATFORM_TYPE_X11);
  XSync(window.display, False);
  const std::vector<unsigned long> children = childWindows(window.display, window.frame);
  window.editor = children.empty() ? 0 : children.front();
  return true;
}

void closeVst3Editor(Vst3EditorWindow& window) {
  if (window.view) {
    v3_plugin_view* calls = v3_cpp_obj(window.view);
    calls->removed(window.view);
    calls->set_frame(window.view, nullptr);
    v3_cpp_obj_unref(window.view);
  }
  if (window.display) {
    if (window.frame) XDestroyWindow(window.display, window.frame);
    XCloseDisplay(window.display);
  }
  window = Vst3EditorWindow();
}

void runWindowThread(Vst3EditorWindow& window, int milliseconds) {
  if (window.plugFrame) window.plugFrame->run(milliseconds);
  if (window.display) XSync(window.display, False);
}

std::vector<unsigned long> childWindows(Display* display, unsigned long window) {
  std::vector<unsigned long> found;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window ? window : DefaultRootWindow(display), &root, &parent, &children,
                  &count))
    return found;
  found.assign(children, children + count);
  if (children) XFree(children);
  return found;
}

bool captureEditor(Vst3EditorWindow& window, std::vector<uint32_t>& pixels, int& width,
                   int& height) {
  if (!window.display || !window.editor) return false;
  XSync(window.display, False);
  XWindowAttributes a;
  if (!XGetWindowAttributes(window.display, window.editor, &a) || a.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(window.display, window.editor, 0, 0, a.width, a.height, AllPlanes,
                            ZPixmap);
  if (!image) return false;
  width = a.width;
  height = a.height;
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y) & 0x00FFFFFF;
  XDestroyImage(image);
  return true;
}
