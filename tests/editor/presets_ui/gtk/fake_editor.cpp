/*
 * Starts a private X server and plays the plugin host in it, so that tests can drive the preset
 * dialogs as a user would. PrivateDisplay has to exist before a FakeEditor, because it sets the
 * DISPLAY that the editor's connection and the programs started later use. A FakeEditor sends
 * dialog requests through its client, sends keys and mouse events through XTest, and learns the
 * result both from the dialog's own report and from the window tree. The exchange with the dialog
 * moves on only while idleFor runs, which is why the waiting and input methods go through it.
 */
#include "fake_editor.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

void sleepMilliseconds(int milliseconds) {
  // nanosleep wants less than a whole second in the second field, so 1500 ms becomes 1 s and
  // 500000000 ns.
  timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

int64_t nowMilliseconds() {
  using namespace std::chrono;
  // The steady clock keeps the timeouts right when the system time is changed during a run.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string windowTitle(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The UTF-8 title comes first. The length is in units of 32 bits, so 1024 allows 4096 bytes. A
  // window without this property leaves the title empty and the older WM_NAME is tried below.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), items);
  }
  if (data) XFree(data);
  if (title.empty()) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) title = name;
    if (name) XFree(name);
  }
  return title;
}

Window transientOwner(Display* display, Window window) {
  Window owner = 0;
  return XGetTransientForHint(display, window, &owner) ? owner : 0;
}

// Follows the transient-for hints upwards, so a message box over a dialog over topLevel is found
// in two steps. topLevel itself does not count as owned, since the step comes before the
// comparison. The limit of 8 ends the walk if the hints form a loop.
bool ownedBy(Display* display, Window window, Window topLevel) {
  for (int depth = 0; depth < 8 && window; ++depth) {
    window = transientOwner(display, window);
    if (window == topLevel) return true;
  }
  return false;
}

Window findTitled(Display* display, Window parent, const std::string& title, Window topLevel) {
  Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  // XQueryTree lists children from the bottom of the stack to the top, so the index runs
  // downwards: with 3 children it visits 2, 1, 0. With none, the test fails before the index is
  // used.
  for (unsigned int i = count; i-- > 0 && !found;) {  // the top of the stack first
    XWindowAttributes attributes;
    // The window may have gone since the tree was read. The call then returns 0 and the window is
    // skipped.
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && windowTitle(display, children[i]) == title &&
        ownedBy(display, children[i], topLevel)) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

// The viewable windows owned by topLevel, directly or through another.
int countOwned(Display* display, Window topLevel) {
  Window root, up, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count)) return 0;
  int owned = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && ownedBy(display, children[i], topLevel)) {
      ++owned;
    }
  }
  if (children) XFree(children);
  return owned;
}

// Xlib's default handler ends the process on an error. The dialogs belong to another process and
// may vanish between being listed and being asked about, so errors are dropped here and callers go
// by the return values.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

PrivateDisplay::PrivateDisplay() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
  // With -displayfd the server picks a free display number itself and writes it to this
  // descriptor, so runs side by side do not compete for a fixed one.
  const std::string fd = std::to_string(pipeEnds[1]);
  const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                        "1280x1024x24", "-nolisten",  "tcp",      nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv),
                                  environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed before reading. Otherwise a server that died
  // without writing its number would leave the read waiting for ever instead of meeting the end of
  // the pipe.
  close(pipeEnds[1]);
  std::string number;
  char c;
  while (!failed && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeEnds[0]);
  if (failed || number.empty()) throw std::runtime_error("Xvfb did not start");
  server = pid;
  // The server writes the number and a newline, so "99" becomes ":99".
  display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
}

PrivateDisplay::~PrivateDisplay() {
  // kill() with 0 or -1 would reach other processes, so only a real pid is signalled. The wait
  // then collects the server and leaves no zombie.
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
}

// Builds the host's window, 600 by 450, and inside it the editor's, 506 by 381, which is centred:
// (600 - 506) / 2 is 47 and (450 - 381) / 2 rounds down to 34. Throws if there is no display to
// connect to.
FakeEditor::FakeEditor(const std::string& storePath, const std::string& program, int left, int top)
    : client(*this, program), storePath(storePath) {
  display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("no display");
  XSetErrorHandler(ignoreErrors);
  const int screen = DefaultScreen(display);
  topLevel = XCreateSimpleWindow(display, RootWindow(display, screen), left, top, 600, 450, 0,
                                 BlackPixel(display, screen), 0x404040);
  XStoreName(display, topLevel, "Host: qz:Delay");
  editorWindow = XCreateSimpleWindow(display, topLevel, 47, 34, 506, 381, 0,
                                     BlackPixel(display, screen), 0x203040);
  // The child is mapped before its parent, so both appear together. The XSync makes sure the
  // server has handled it all before a dialog refers to these windows.
  XMapWindow(display, editorWindow);
  XMapWindow(display, topLevel);
  XSync(display, False);
}

FakeEditor::~FakeEditor() {
  // The dialog goes first: closing the connection destroys the windows it belongs to.
  client.close();
  if (display) XCloseDisplay(display);
}

bool FakeEditor::open(presets::DialogKind kind) {
  presets::DialogRequest request;
  request.kind = kind;
  request.storePath = storePath;
  request.current = current;
  // These are the settings at opening. A test that changes the member afterwards checks that the
  // program asks again when it needs them.
  request.data = settings;
  request.editorWindow = editorWindow;
  request.display = DisplayString(display);
  return client.open(request);
}

bool FakeEditor::message(presets::MessageKind kind, const std::string& text) {
  presets::DialogRequest request;
  request.kind = presets::DialogKind::Message;
  request.messageKind = kind;
  request.text = text;
  request.title = "qz:Delay Preset Manager";
  request.editorWindow = editorWindow;
  request.display = DisplayString(display);
  return client.open(request);
}

// The host's event loop, run for the given time or until done returns true. done is tested after
// each idle call, so it sees what that call brought in, and it may be left empty.
void FakeEditor::idleFor(int milliseconds, const std::function<bool()>& done) {
  const int64_t end = nowMilliseconds() + milliseconds;
  while (nowMilliseconds() < end) {
    // The events are thrown away, which keeps the queue from growing while the dialogs are driven.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    if (!holdIdle) driven->idle();
    if (done && done()) return;
    sleepMilliseconds(10);  // a host's idle of about 100 Hz
  }
}

bool FakeEditor::waitClosed(int milliseconds) {
  idleFor(milliseconds, [&] { return !driven->isOpen(); });
  // The state is asked once more after the wait, so the result tells whether the dialog is closed
  // and not how the wait ended.
  return !driven->isOpen();
}

// Asks the dialog for its state and waits for the answer. The map is empty if no dialog is open or
// none answers in time, so a caller that looks up a field then gets an empty string.
std::map<std::string, std::string> FakeEditor::query(int milliseconds) {
  std::map<std::string, std::string> fields;
  if (!driven->isOpen()) return fields;
  driven->query();
  idleFor(milliseconds, [&] { return !driven->lastState().empty() || !driven->isOpen(); });
  for (const std::string& field : driven->lastState()) {
    const std::size_t equals = field.find('=');
    // Only the first equals sign separates: "name=a=b" gives the field name the value a=b.
    if (equals != std::string::npos) fields[field.substr(0, equals)] = field.substr(equals + 1);
  }
  return fields;
}

bool FakeEditor::waitForTitle(const std::string& title, int milliseconds) {
  const int64_t end = nowMilliseconds() + milliseconds;
  while (nowMilliseconds() < end && driven->isOpen()) {
    // Every window of the program on the screen: a box that has the title of the window under
    // it (the Manager's) is told apart once it is mapped above it.
    auto shown = query();
    // The program's report and the screen have to agree: the title is the one reported, a visible
    // window bears it, and as many owned windows are visible as the program says it has.
    if (shown["title"] == title && findWindow(title) &&
        std::to_string(countOwned(display, topLevel)) == shown["windows"]) {
      return true;
    }
    idleFor(30);
  }
  return false;
}

// Like waitForTitle, but for a box whose text is what the test wants. An empty string means that
// the time ran out or the dialog closed first.
std::string FakeEditor::waitForMessage(int milliseconds) {
  const int64_t end = nowMilliseconds() + milliseconds;
  while (nowMilliseconds() < end && driven->isOpen()) {
    auto shown = query();
    const auto text = shown.find("text.text");
    if (text != shown.end() && findWindow(shown["title"]) &&
        std::to_string(countOwned(display, topLevel)) == shown["windows"]) {
      return text->second;
    }
    idleFor(30);
  }
  return "";
}

Window FakeEditor::findWindow(const std::string& title) {
  return findTitled(display, DefaultRootWindow(display), title, topLevel);
}

Window FakeEditor::transientFor(Window window) { return transientOwner(display, window); }

bool FakeEditor::geometry(Window window, int& x, int& y, int& width, int& height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  Window child;
  // The attributes give a position relative to the parent, so the window's own origin is
  // translated to root coordinates, the ones the XTest pointer events use.
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool FakeEditor::pointAt(const std::string& title) {
  const Window window = findWindow(title);
  int x, y, width, height;
  if (!window || !geometry(window, x, y, width, height)) return false;
  // Inside the window, clear of its fields: where the pointer rests while the user types. The
  // window gets the keyboard as a window manager gives it to the window the user points at
  // (the test's display has none).
  XTestFakeMotionEvent(display, -1, x + width - 4, y + 4, 0);
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  idleFor(50);
  return true;
}

void FakeEditor::key(const char* keysym, const char* modifier) {
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  const KeyCode held = modifier ? XKeysymToKeycode(display, XStringToKeysym(modifier)) : 0;
  // The modifier goes down first and comes up last, so the key is struck while it is held.
  if (held) XTestFakeKeyEvent(display, held, True, 0);
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  if (held) XTestFakeKeyEvent(display, held, False, 0);
  XSync(display, False);
  idleFor(40);
}

void FakeEditor::type(const std::string& text) {
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (unsigned char c : text) {
    const KeySym symbol = c == ' ' ? XK_space : static_cast<KeySym>(c);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    // A character with no key on this keyboard is skipped without a sign, so the typed text can be
    // shorter than the text given.
    if (code == 0) continue;
    // Shift is needed when the key's plain symbol is another one: the key for "T" gives "t"
    // without it, while "t" matches at once.
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
    if (shifted) XTestFakeKeyEvent(display, shift, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    if (shifted) XTestFakeKeyEvent(display, shift, False, 0);
  }
  XSync(display, False);
  idleFor(60);
}

// The coordinates are those of the root window. With a count of 2 the clicks follow each other
// without a pause, which makes a double click.
void FakeEditor::click(int x, int y, int button, int count) {
  XTestFakeMotionEvent(display, -1, x, y, 0);
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, 0);
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, 0);
  }
  XSync(display, False);
  idleFor(60);
}

void FakeEditor::screenshot(const std::string& path) {
  XSync(display, False);
  idleFor(100);
  const std::string command = "import -display " + std::string(DisplayString(display)) +
                              " -window root '" + path + "'";
  // A failed capture is only reported on stderr, so a machine without the import tool still runs
  // the tests.
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", path.c_str());
}

// Only the first field varies, so two lines made here are equal exactly when their delays are.
std::string dataLineWithDelay(int delay) {
  return std::to_string(delay) + ",12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
}
