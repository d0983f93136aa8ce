// The editor's windows on X11: a connection of its own to the host's display, the editor window
// as a child of the window the host gives, and popup windows (override-redirect) for the menus.
// Each window shows a block of 0x00RRGGBB pixels that the editor paints; what changed is put to
// the window by damage rectangles through shared memory (XShm) where the server offers it, else
// with XPutImage. Events are read only when the host's idle asks (dispatch), and an idle with
// nothing to read makes no X call. Window thread only: nothing here runs on a thread of its own.
#pragma once

// Xlib's types by their own names, without Xlib's macros (None, Bool, Status...), which would
// clash with the editor's names in the files that include this one.
struct _XDisplay;
union _XEvent;
struct _XImage;

#include <cstdint>
#include <string>
#include <vector>

#include "controls/control_geometry.h"

struct PointerEvent {
  enum Kind { Press, Release, Move, Wheel } kind;
  int x, y;          // in the window's coordinates
  int rootX, rootY;  // on the screen
  int button;        // 1 left, 2 middle, 3 right; 0 for moves and wheel turns
  int wheelDelta;    // 120 per notch, positive away from the user
  bool doubleClick;  // a second left press soon after the first, close to it
  uint32_t timeMs;
};

struct KeyEvent {
  bool down;
  bool repeat;  // held down: the system's repeat
  unsigned long keysym;
  std::string text;  // what the key types (UTF-8), empty for keys that type nothing
  bool shift, control;
  uint32_t timeMs;
};

class X11WindowEvents {
public:
  virtual ~X11WindowEvents() = default;
  virtual void exposed(const PixelRect& rect) = 0;
  virtual void pointer(const PointerEvent& event) = 0;
  virtual void key(const KeyEvent& event) = 0;
  virtual void focus(bool in) = 0;
  // The text of a paste asked for with requestClipboard (empty when there was none).
  virtual void clipboardText(const std::string& text) {}
  // The server took the window's pointer grab away (another grab, the window hidden).
  virtual void grabLost() {}
};

class X11Connection;

class X11Window {
public:
  // A child of parent (0: a window of the root, for the standalone uses) of width x height.
  // Null when the display cannot be opened.
  static X11Window* createChild(X11Connection& connection, unsigned long parent, int width,
                                int height, X11WindowEvents* events);
  // An override-redirect window at (x, y) of the screen, shown at once.
  static X11Window* createPopup(X11Connection& connection, int x, int y, int width, int height,
                                X11WindowEvents* events);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  unsigned long id() const { return window; }
  int width() const { return w; }
  int height() const { return h; }

  // Copies the damaged rectangles of pixels (w x h words, stride words per row) to the window.
  // While the server still reads the last shared-memory put, the rectangles wait for the next
  // present: call again (with no new damage) until pending() is false.
  void present(const uint32_t* pixels, int stride, const PixelRect* rects, int count);
  bool pending() const { return !damage.empty(); }
  bool sharedImage() const { return shmInfo != nullptr; }

  void show();
  // The pointer held by this window (or let go), hidden (or shown), moved to a point of the screen.
  bool grabPointer();
  void releasePointer();
  // The keyboard's keys to this window wherever the focus is (a popup menu's).
  bool grabKeyboard();
  void releaseKeyboard();
  void hidePointer(bool hidden);
  void warpPointer(int rootX, int rootY);
  void takeFocus();
  // The window's top-left on the screen, and the screen's size.
  PixelPoint screenOrigin();
  PixelRect screenRect() const;
  // Asks for the CLIPBOARD selection as text; the answer comes to clipboardText in a later
  // dispatch (at once, empty, when no one owns it).
  void requestClipboard();

  // Called by the connection for each event of this window.
  void handle(_XEvent& event);
  void shmDone() { shmBusy = false; }

private:
  X11Window(X11Connection& connection, unsigned long window, int width, int height,
            X11WindowEvents* events);
  bool makeImage();
  void putRect(const PixelRect& r, bool last);
  void copyPixels(const uint32_t* pixels, int stride, const PixelRect& r);

  X11Connection& connection;
  unsigned long window;
  int w, h;
  X11WindowEvents* events;
  _XImage* image = nullptr;
  void* shmInfo = nullptr;  // XShmSegmentInfo when the image is shared
  bool shmBusy = false;
  bool nativeFormat = true;  // the image's words are 0x00RRGGBB
  std::vector<PixelRect> damage;
  bool grabbed = false;
  bool keyboardGrabbed = false;
  bool pointerHidden = false;
  // The last left press, for double clicks.
  uint32_t lastPressTime = 0;
  int lastPressX = -100, lastPressY = -100;
  bool lastWasDouble = false;
  bool pasteAsked = false;
  bool keysDown[256] = {};
};

// One connection to the display per editor, shared by its windows.
class X11Connection {
public:
  // sharedMemory false: the images go by XPutImage even where the server offers XShm.
  explicit X11Connection(bool sharedMemory = true);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  bool open() const { return display != nullptr; }
  _XDisplay* get() const { return display; }
  // The connection's socket, readable when events have come; -1 when not open.
  int fd() const;
  // Reads and hands on every event that has arrived, for any of the editor's windows. Looks at
  // the connection's socket first and returns at once, without an X call, when nothing came.
  // Returns how many events were handled.
  int dispatch();
  void flush();
  bool shmAvailable() const { return shm; }
  // The serial of the next request: unchanged across code that made no X call.
  unsigned long nextRequest() const;

  void add(X11Window* window);
  void remove(X11Window* window);

  unsigned long blankCursor();
  unsigned long clipboardAtom = 0, utf8Atom = 0, pasteAtom = 0;

private:
  _XDisplay* display = nullptr;
  bool shm = false;
  int shmCompletion = -1;
  unsigned long blank = 0;
  std::vector<X11Window*> windows;
};
