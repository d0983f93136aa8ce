// The atom headers before Xlib's, which defines Bool.
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include "test_host_lv2.h"
#include "ui_host.h"

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "editor/layout_logic.h"
#include "lv2/lv2_uri.h"

// Xlib last: its macros (None, Bool) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace params;
using namespace lv2ports;
using testhost::mapUri;

namespace {

// One run is 256 / 48000 s, about 5.3 ms of sound.
constexpr uint32_t kFrames = 256;
constexpr double kRate = 48000.0;

// mapUri ignores its handle, so null will do. The plug-in, the UI and this host share its one
// list, and so agree on the number of a URI.
LV2_URID_Map uridMap = {nullptr, mapUri};
LV2_URID_Unmap uridUnmap = {nullptr, testhost::unmapUri};

LV2_URID urid(const char* uri) { return mapUri(nullptr, uri); }

// The editor's state a message of the UI carries, or none.
bool messageText(const LV2_Atom* atom, std::string& text, bool& request) {
  // A request also returns false, as it carries no text; the flag is what tells it from a message
  // of no interest.
  request = false;
  if (atom->type != urid(LV2_ATOM__Object)) return false;
  const LV2_Atom_Object* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
  if (object->body.otype == urid(LV2_PATCH__Get)) {
    request = true;
    return false;
  }
  const LV2_Atom* value = nullptr;
  // The trailing 0 ends the list of keys. A key that is absent leaves value null.
  lv2_atom_object_get(object, urid(LV2_PATCH__value), &value, 0);
  if (!value || value->type != urid(LV2_ATOM__String)) return false;
  text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
  return true;
}

}  // namespace

// A step that fails returns early and throws nothing, so a host can exist without a plug-in, a
// window or even a display; the destructor copes with that.
UiHost::UiHost(const std::string& bundlePath) : bundle(bundlePath) {
  // The file names are appended directly, so "/a/b" has to become "/a/b/" first.
  if (!bundle.empty() && bundle.back() != '/') bundle += '/';
  for (int i = 0; i < kNumParams; ++i) controls[i] = portValue(i, kTable[i].defaultStep);
  // The buffers get their size before makePlugin connects their addresses. Growing one later could
  // move it and leave the plug-in with a dangling port.
  for (auto& a : audio) a.assign(kFrames, 0.0f);
  controlIn.assign(8192, 0);
  notifyOut.assign(8192, 0);
  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test; RTLD_LOCAL
  // keeps each module's symbols out of the other's lookups.
  pluginModule = dlopen((bundle + kBundleBinary).c_str(), RTLD_NOW | RTLD_LOCAL);
  uiModule = dlopen((bundle + kUiBinary).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!pluginModule || !uiModule) return;
  using PluginEntry = const LV2_Descriptor* (*)(uint32_t);
  using UiEntry = const LV2UI_Descriptor* (*)(uint32_t);
  auto pluginEntry = reinterpret_cast<PluginEntry>(dlsym(pluginModule, "lv2_descriptor"));
  auto uiEntry = reinterpret_cast<UiEntry>(dlsym(uiModule, "lv2ui_descriptor"));
  if (!pluginEntry || !uiEntry) return;
  pluginDescriptor = pluginEntry(0);
  uiDescriptor = uiEntry(0);
  display = XOpenDisplay(nullptr);
  if (!display) return;
  // The host's window the UI goes into, at the screen's top-left: the UI's coordinates are
  // the screen's (no window manager moves it).
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True;
  parent = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kEditorWidth, kEditorHeight, 0,
                         CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                         &attributes);
  XMapRaised(display, parent);
  // Waits until the server has handled the requests, so that the window exists before its id is
  // given to the UI.
  XSync(display, False);
  makePlugin(nullptr);
}

// The UI goes first: its window lies inside parent, and closeUi still needs the display.
UiHost::~UiHost() {
  closeUi();
  freePlugin();
  if (display) {
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
  }
  // The modules stay loaded: their static objects may be referred to until the process ends.
}

// Creates the instance, connects its ports and, when given a saved state, restores it before
// activation. Returns false if there is no descriptor or the instance cannot be made.
bool UiHost::makePlugin(const Saved* restore) {
  static LV2_Feature mapFeature = {LV2_URID__map, &uridMap};
  static const LV2_Feature* features[] = {&mapFeature, nullptr};
  if (!pluginDescriptor) return false;
  plugin = pluginDescriptor->instantiate(pluginDescriptor, kRate, bundle.c_str(), features);
  if (!plugin) return false;
  for (int32_t i = 0; i < kNumParams; ++i)
    pluginDescriptor->connect_port(plugin, kFirstControl + i, &controls[i]);
  for (uint32_t k = 0; k < 6; ++k)
    pluginDescriptor->connect_port(plugin, kPeakLeft + k, &outputs[k]);
  // The four audio ports have consecutive numbers; audio[0] and audio[1] are the inputs that cycle
  // fills.
  for (uint32_t k = 0; k < 4; ++k)
    pluginDescriptor->connect_port(plugin, kInLeft + k, audio[k].data());
  pluginDescriptor->connect_port(plugin, kEnabled, &enabled);
  pluginDescriptor->connect_port(plugin, kEditorIn, controlIn.data());
  pluginDescriptor->connect_port(plugin, kEditorOut, notifyOut.data());
  if (restore) {
    // The ports are already connected to these variables, so assigning them is enough for the next
    // run to see the values.
    for (int32_t i = 0; i < kNumParams; ++i) controls[i] = restore->controls[i];
    enabled = restore->enabled;
    auto state = static_cast<const LV2_State_Interface*>(
        pluginDescriptor->extension_data(LV2_STATE__interface));
    // The callback's handle is a plain void pointer, while restore is const; the copy gives it
    // something it may point to. It lives until the restore call is over, and so do the bytes
    // handed out from it.
    Saved copy = *restore;
    auto retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                       uint32_t* flags) -> const void* {
      auto& values = static_cast<Saved*>(h)->values;
      auto it = values.find(key);
      // Null tells the plug-in that nothing was saved under this key.
      if (it == values.end()) return nullptr;
      *size = it->second.first.size();
      *type = it->second.second;
      *flags = LV2_STATE_IS_POD;
      return it->second.first.data();
    };
    state->restore(plugin, retrieve, &copy, 0, nullptr);
  }
  pluginDescriptor->activate(plugin);
  // Makes the next cycle with an open UI send all six outputs, changed or not.
  outputsTold = false;
  return true;
}

// Does nothing without an instance, so it can be called twice or after a failed construction. LV2
// wants an active instance deactivated before its cleanup.
void UiHost::freePlugin() {
  if (!plugin) return;
  pluginDescriptor->deactivate(plugin);
  pluginDescriptor->cleanup(plugin);
  plugin = nullptr;
}

// The UI's write callback; controller is the this pointer that openUi passed. A float goes
// straight into the connected variable, where the next run reads it, while an atom waits in
// pendingAtoms for the next cycle. Writes of another form are still recorded, with their value
// left at 0.
void UiHost::writeFromUi(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                         const void* buffer) {
  UiHost& host = *static_cast<UiHost*>(const_cast<void*>(controller));
  // The order number comes from the same counter as that of the touches, so a test can tell
  // whether a grab came before a write: grab, write and release get n, n + 1 and n + 2.
  Write w = {port, format, 0.0f, "", false, host.nextOrder++};
  if (format == 0 && size == sizeof(float)) {
    std::memcpy(&w.value, buffer, sizeof(float));
    if (port >= kFirstControl && port < kFirstControl + kNumParams)
      host.controls[port - kFirstControl] = w.value;
    else if (port == kEnabled)
      host.enabled = w.value;
  } else if (format == urid(LV2_ATOM__eventTransfer) && port == kEditorIn &&
             size >= sizeof(LV2_Atom)) {
    const LV2_Atom* atom = static_cast<const LV2_Atom*>(buffer);
    messageText(atom, w.text, w.request);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // The bytes are copied because the UI's buffer need not outlast this call.
    host.pendingAtoms.emplace_back(bytes, bytes + size);
  }
  host.writes.push_back(w);
}

void UiHost::touchFromUi(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
  UiHost& host = *static_cast<UiHost*>(handle);
  host.touches.push_back({port, grabbed, host.nextOrder++});
}

// Opens the UI inside parent. It fails if the host is not ready or a UI is already open, since
// there is one set of UI pointers.
bool UiHost::openUi() {
  if (!ready() || ui) return false;
  static LV2_Feature mapFeature = {LV2_URID__map, &uridMap};
  static LV2_Feature unmapFeature = {LV2_URID__unmap, &uridUnmap};
  static LV2UI_Touch touch;
  // The handle comes back as the first argument of touchFromUi, which casts it to the host.
  touch = {this, touchFromUi};
  LV2_Feature touchFeature = {LV2_UI__touch, &touch};
  // The window's id itself travels as the pointer's value, not the address of a variable holding
  // it. The widget comes back the same way, see uiWindow.
  LV2_Feature parentFeature = {LV2_UI__parent,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
  LV2_Feature idleFeature = {LV2_UI__idleInterface, nullptr};
  const LV2_Feature* features[] = {&mapFeature,    &unmapFeature, &touchFeature,
                                   &parentFeature, &idleFeature,  nullptr};
  ui = uiDescriptor->instantiate(uiDescriptor, kQzDelayUri, bundle.c_str(), writeFromUi, this,
                                 &widget, features);
  if (!ui) return false;
  uiIdle = static_cast<const LV2UI_Idle_Interface*>(
      uiDescriptor->extension_data(LV2_UI__idleInterface));
  // A new UI knows none of the values: the inputs are sent now, the outputs by the next cycle
  // because outputsTold is cleared.
  sendInputsToUi();
  outputsTold = false;
  return true;
}

// Safe to call with no UI open. Clearing the pointers is what makes cycle, setControl and
// setEnabled leave the UI out afterwards.
void UiHost::closeUi() {
  if (!ui) return;
  uiDescriptor->cleanup(ui);
  ui = nullptr;
  uiIdle = nullptr;
  widget = nullptr;
  XSync(display, False);
}

unsigned long UiHost::uiWindow() const {
  return static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
}

// Needs an open UI. Format 0 means a plain float.
void UiHost::sendInputsToUi() {
  for (int32_t i = 0; i < kNumParams; ++i)
    uiDescriptor->port_event(ui, kFirstControl + i, sizeof(float), 0, &controls[i]);
  uiDescriptor->port_event(ui, kEnabled, sizeof(float), 0, &enabled);
}

// Acts as the host's automation: the plug-in sees the value at its next run, the UI at once if
// open. It is not added to writes, which holds what the UI itself sent.
void UiHost::setControl(int32_t index, float value) {
  controls[index] = value;
  if (ui) uiDescriptor->port_event(ui, kFirstControl + index, sizeof(float), 0, &controls[index]);
}

void UiHost::setEnabled(float value) {
  enabled = value;
  if (ui) uiDescriptor->port_event(ui, kEnabled, sizeof(float), 0, &enabled);
}

void UiHost::deliverNotifications() {
  const LV2_Atom_Sequence* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notifyOut.data());
  // clearOutputSequence set the type to 0 before the run, so a sequence here was written by the
  // plug-in in this run.
  if (seq->atom.type != urid(LV2_ATOM__Sequence)) return;
  LV2_ATOM_SEQUENCE_FOREACH(seq, event) {
    if (ui)
      uiDescriptor->port_event(ui, kEditorOut, lv2_atom_total_size(&event->body),
                               urid(LV2_ATOM__eventTransfer), &event->body);
  }
}

// One pass hands the UI's waiting messages to the plug-in, runs it, tells the UI of the outputs
// and then lets it idle. A request sent while idling in pass 1 therefore reaches the plug-in in
// pass 2, and its answer the UI in that same pass.
void UiHost::cycle(int times, int pauseMs) {
  for (int n = 0; n < times; ++n) {
    // The UI's messages of the last idle, in order, as the control sequence of this run.
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &uridMap);
    lv2_atom_forge_set_buffer(&forge, controlIn.data(), controlIn.size());
    LV2_Atom_Forge_Frame frame;
    // The head is written even with no messages waiting, which gives the plug-in a valid empty
    // sequence and not the previous one again.
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    for (const auto& bytes : pendingAtoms) {
      lv2_atom_forge_frame_time(&forge, 0);
      // The stored bytes include the atom's header. The write pads them to 8 bytes, so that the
      // next event starts aligned.
      lv2_atom_forge_write(&forge, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    lv2_atom_forge_pop(&forge, &frame);
    pendingAtoms.clear();
    // Needed before each run: the size field tells the plug-in the room it has, and afterwards it
    // holds the size of what was written.
    testhost::clearOutputSequence(notifyOut);
    for (uint32_t k = 0; k < kFrames; ++k) {
      const float s = static_cast<float>(tone * std::sin(phase));
      // The phase is kept between runs, so the 440 Hz tone goes on without a jump at the block
      // borders.
      phase += 2.0 * M_PI * 440.0 / kRate;
      audio[0][k] = audio[1][k] = s;
    }
    if (plugin) pluginDescriptor->run(plugin, kFrames);
    if (ui) {
      for (uint32_t k = 0; k < 6; ++k)
        if (!outputsTold || outputs[k] != toldOutputs[k]) {
          toldOutputs[k] = outputs[k];
          uiDescriptor->port_event(ui, kPeakLeft + k, sizeof(float), 0, &outputs[k]);
        }
      outputsTold = true;
      deliverNotifications();
      // With holdIdle set, the plug-in runs on and port events still arrive, but the UI gets no
      // idle call to handle its window's events.
      if (uiIdle && !holdIdle) uiIdle->idle(ui);
    }
    XSync(display, False);
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  }
}

// Runs at least one cycle, even for 0 ms. The 5 ms pause is close to the 5.3 ms of sound in a run,
// so the plug-in advances at roughly real time.
void UiHost::runFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do cycle(1, 5);
  while (std::chrono::steady_clock::now() < end);
}

// Needs a live plug-in. The control values come from the host's own variables, the rest from what
// the plug-in stores.
UiHost::Saved UiHost::save() {
  Saved saved;
  std::memcpy(saved.controls, controls, sizeof controls);
  saved.enabled = enabled;
  auto state = static_cast<const LV2_State_Interface*>(
      pluginDescriptor->extension_data(LV2_STATE__interface));
  auto store = [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                  uint32_t) -> LV2_State_Status {
    // The value is copied, as the plug-in's pointer is good just for the duration of the call.
    static_cast<Saved*>(h)->values[key] = {std::string(static_cast<const char*>(value), size),
                                           type};
    return LV2_STATE_SUCCESS;
  };
  state->save(plugin, store, &saved, 0, nullptr);
  return saved;
}

// Like closing and reopening a project: a new instance takes over the saved state. The UI stays
// closed until openUi is called, and the recorded writes and touches are kept.
bool UiHost::reload(const Saved& saved) {
  closeUi();
  freePlugin();
  return makePlugin(&saved);
}

std::vector<float> UiHost::writesTo(uint32_t port) const {
  std::vector<float> values;
  // Atoms sent to the port are left out, as their value field holds no control value.
  for (const Write& w : writes)
    if (w.port == port && w.format == 0) values.push_back(w.value);
  return values;
}

PixelBitmap UiHost::captureWindow(unsigned long window, int width, int height) {
  PixelBitmap bitmap;
  XSync(display, False);
  // A width or height of 0 or less asks for the whole window, at its present size. A failed query
  // returns an empty bitmap.
  if (width <= 0 || height <= 0) {
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    if (!XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth)) return bitmap;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
  }
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return bitmap;
  bitmap.pixels.resize(size_t(width) * height);
  bitmap.width = width;
  bitmap.height = height;
  // XGetPixel takes care of the image's depth and byte order. The mask drops the unused top byte,
  // so that the words can equal those of readPng: 0xFF336699 becomes 0x00336699.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.pixels[size_t(y) * width + x] = XGetPixel(image, x, y) & 0x00FFFFFF;
  XDestroyImage(image);
  return bitmap;
}

// The root window's picture also takes in the popups, which are top-level windows of their own and
// not part of uiWindow.
PixelBitmap UiHost::captureScreen(int width, int height) {
  return captureWindow(DefaultRootWindow(display), width, height);
}

PixelBitmap UiHost::capture() { return captureWindow(uiWindow(), kEditorWidth, kEditorHeight); }

// Popups are told from other windows by override_redirect, which the host's own window also has
// and so is skipped by its id. The list runs from the bottom of the stack to the top.
std::vector<unsigned long> UiHost::popups() {
  std::vector<unsigned long> found;
  Window root, parentOut, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parentOut, &children, &count))
    return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (children[i] == parent || !XGetWindowAttributes(display, children[i], &a)) continue;
    if (a.override_redirect && a.map_state == IsViewable) found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

// The position is the screen's, which equals the UI's as parent sits at 0, 0. The cycle afterwards
// lets the UI handle the event.
void UiHost::move(int x, int y) {
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
  XSync(display, False);
  cycle();
}

void UiHost::press(int button) {
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, 0);
  XSync(display, False);
  cycle();
}

void UiHost::release(int button) {
  XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, 0);
  XSync(display, False);
  cycle();
}

// Each part has its own cycle, so the UI has handled the motion before the press, and the press
// before the release.
void UiHost::click(int x, int y, int button) {
  move(x, y);
  press(button);
  release(button);
}

void UiHost::doubleClick(int x, int y) {
  move(x, y);
  press();
  release();
  press();
  release();
}

void UiHost::wheel(int x, int y, int notches) {
  move(x, y);
  // X reports the wheel as buttons, 4 for up and 5 for down. Three notches are three clicks of
  // button 4, -2 are two of button 5, and 0 sends none. They are queued together and handled in
  // the one cycle below.
  const int button = notches > 0 ? 4 : 5;
  for (int i = 0; i < std::abs(notches); ++i) {
    XTestFakeButtonEvent(display, button, True, 0);
    XTestFakeButtonEvent(display, button, False, 0);
  }
  XSync(display, False);
  cycle();
}

// Modifiers go down before the key and up after it, in reverse order. A key code does not tell "a"
// from "A", so the caller must ask for shift.
void UiHost::key(unsigned long keysym, bool shift, bool control, bool alt) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode controlCode = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode altCode = XKeysymToKeycode(display, XK_Alt_L);
  if (shift) XTestFakeKeyEvent(display, shiftCode, True, 0);
  if (control) XTestFakeKeyEvent(display, controlCode, True, 0);
  if (alt) XTestFakeKeyEvent(display, altCode, True, 0);
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  if (alt) XTestFakeKeyEvent(display, altCode, False, 0);
  if (control) XTestFakeKeyEvent(display, controlCode, False, 0);
  if (shift) XTestFakeKeyEvent(display, shiftCode, False, 0);
  XSync(display, False);
  cycle();
}

void UiHost::typeText(const std::string& text) {
  for (char c : text) {
    // Printable ASCII characters have keysyms equal to their codes, so "a" is 0x61 in both. Shift
    // is held for A to Z alone; the text should otherwise keep to characters the keyboard layout
    // gives without it.
    unsigned long sym = static_cast<unsigned char>(c);
    if (c == '.')
      sym = XK_period;
    else if (c == '-')
      sym = XK_minus;
    else if (c == '/')
      sym = XK_slash;
    else if (c == ' ')
      sym = XK_space;
    key(sym, c == '/' ? false : (c >= 'A' && c <= 'Z'));
  }
}

namespace {

std::string windowTitle(::Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // Reads at most 1024 units of 4 bytes. A window without the property, or with one of another
  // type, gives an empty title. For this 8-bit property items counts bytes.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                         &after, &data) == Success &&
      data)
    title.assign(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  return title;
}

// Windows of other clients may go between being listed and being asked about: the errors of
// those questions are let pass while one is asked (Xlib's own handler would end the process).
int ignoreError(::Display*, XErrorEvent*) { return 0; }
// The handler belongs to the whole process, so the old one is put back when the scope ends. An
// error must have arrived by then: calls that wait for a reply see to that themselves, others need
// an XSync.
struct IgnoredErrors {
  IgnoredErrors() : old(XSetErrorHandler(ignoreError)) {}
  ~IgnoredErrors() { XSetErrorHandler(old); }
  XErrorHandler old;
};

// Whether window belongs to owner: its WM_TRANSIENT_FOR names owner, directly or through others.
bool ownedBy(::Display* display, Window window, Window owner) {
  // A dialog opened from a dialog of owner is found on the second pass. The limit of 8 ends the
  // walk if windows name each other in a circle.
  for (int depth = 0; depth < 8 && window; ++depth) {
    Window next = 0;
    if (!XGetTransientForHint(display, window, &next)) return false;
    if (next == owner) return true;
    window = next;
  }
  return false;
}

// The viewable top-level windows of this title that belong to owner, the top of the stack first.
std::vector<Window> titledWindows(::Display* display, const std::string& title, Window owner) {
  IgnoredErrors ignored;
  std::vector<Window> found;
  Window root, up, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count)) return found;
  // XQueryTree lists the children from bottom to top, so counting down puts the topmost first.
  // With a count of 3 this visits 2, 1 and 0. Windows placed inside a window manager's frame are
  // not children of the root and are not found.
  for (unsigned i = count; i-- > 0;) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
        windowTitle(display, children[i]) == title && ownedBy(display, children[i], owner))
      found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Gives the topmost match, or 0 if there is none.
unsigned long UiHost::titledWindow(const std::string& title) {
  const std::vector<Window> found = titledWindows(display, title, parent);
  return found.empty() ? 0 : found.front();
}

int UiHost::titledCount(const std::string& title) {
  return static_cast<int>(titledWindows(display, title, parent).size());
}

unsigned long UiHost::transientFor(unsigned long window) {
  IgnoredErrors ignored;
  Window owner = 0;
  return XGetTransientForHint(display, window, &owner) ? owner : 0;
}

// Waits up to ms for at least count windows of the title, then focuses the topmost; a count of 2
// waits for a second one above the first. Cycles run meanwhile, as the UI may need its idle calls
// to open them.
bool UiHost::focusTitled(const std::string& title, int count, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (titledCount(title) < count && std::chrono::steady_clock::now() < end) cycle(1, 10);
  const Window window = titledCount(title) >= count ? titledWindow(title) : 0;
  if (!window) return false;
  // A GTK window takes keys once it has seen its own mapping: a few cycles first.
  runFor(150);
  {
    IgnoredErrors ignored;  // the window may have gone meanwhile
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    // XSetInputFocus waits for no reply, so this brings in its error while ignored is still in
    // place.
    XSync(display, False);
  }
  runFor(50);
  return true;
}

// Returns true at once if no such window is there, and false if one is left after ms.
bool UiHost::waitGone(const std::string& title, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (titledWindow(title) && std::chrono::steady_clock::now() < end) cycle(1, 10);
  return titledWindow(title) == 0;
}

// Tries a grab and gives it back at once. The server refuses it while another client holds the
// pointer, as an open menu does, but a grab made through this same connection would not show.
bool UiHost::pointerFree() {
  const int status = XGrabPointer(display, parent, False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
  if (status == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  return status == GrabSuccess;
}
