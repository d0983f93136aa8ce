/*
 * Carries the editor's windows over Xlib, in both directions. Events come in through
 * X11Connection::dispatch, which finds the window by its id; X11Window::handle turns them into
 * pointer, key, focus and clipboard calls on its X11WindowEvents. Pixels go out through present,
 * which clips and collects damaged rectangles, copies them into an XImage and puts them on the
 * window. With shared memory the image stays busy until the server's completion event returns
 * through dispatch, so dispatch has to keep running for drawing to go on. Windows register with
 * the connection when made and leave it when destroyed, so the connection must outlive them.
 */
#include "x11_window.h"

#include <X11/Xlib.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

// Windows' double click: the second press within 500 ms and within 2 pixels of the first.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;

// Set only around the shared-memory attach, whose failure (a display on another machine) is an
// error event rather than a result.
bool attachFailed = false;
// Xlib's default handler ends the process on an error event; this one only notes it, so makeImage
// can fall back to a plain image.
int noteAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// Appends one code point as one to four bytes. U+20AC takes three: 0xE0 | 2, 0x80 | 2 and 0x80 |
// 0x2C give E2 82 AC. The callers pass nothing above 0x10FFFF, so four bytes are enough.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character a key symbol types: Latin-1 symbols are their own code points, the Unicode
// range is offset by 0x1000000, keypad digits and operators type their characters.
uint32_t keysymCharacter(KeySym sym) {
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
    return static_cast<uint32_t>(sym);
  // For example 0x10020AC becomes U+20AC, the euro sign.
  if (sym >= 0x1000100 && sym <= 0x110FFFF) return static_cast<uint32_t>(sym - 0x1000000);
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<uint32_t>('0' + (sym - XK_KP_0));
  switch (sym) {
    case XK_KP_Decimal: return '.';
    case XK_KP_Subtract: return '-';
    case XK_KP_Add: return '+';
    case XK_KP_Divide: return '/';
    case XK_KP_Multiply: return '*';
    // Zero stands for no character, and handle then tries what XLookupString gave.
    default: return 0;
  }
}

}  // namespace

X11Connection::X11Connection(bool sharedMemory) {
  display = XOpenDisplay(nullptr);
  // Without a display the object stays empty but can still be asked: dispatch returns 0, fd
  // returns -1 and the window makers return null.
  if (!display) return;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  shm = sharedMemory && XShmQueryExtension(display) &&
        XShmQueryVersion(display, &major, &minor, &pixmaps);
  // The server numbers an extension's events at run time, so the completion's type has to be
  // computed from the base and cannot be a case label.
  if (shm) shmCompletion = XShmGetEventBase(display) + ShmCompletion;
  // A held key repeats as presses alone, without a release before each.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);
  clipboardAtom = XInternAtom(display, "CLIPBOARD", False);
  utf8Atom = XInternAtom(display, "UTF8_STRING", False);
  pasteAtom = XInternAtom(display, "QZ_DELAY_PASTE", False);
}

X11Connection::~X11Connection() {
  if (!display) return;
  if (blank) XFreeCursor(display, blank);
  XCloseDisplay(display);
}

void X11Connection::add(X11Window* window) { windows.push_back(window); }

void X11Connection::remove(X11Window* window) {
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// Made on first use and kept until the connection closes. The same all-zero bitmap serves as shape
// and mask, and a mask without set bits draws nothing. The pixmap can be freed at once, as the
// cursor no longer needs it.
unsigned long X11Connection::blankCursor() {
  if (blank || !display) return blank;
  static const char bits[1] = {0};
  Window root = DefaultRootWindow(display);
  Pixmap empty = XCreateBitmapFromData(display, root, bits, 1, 1);
  XColor black = {};
  blank = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);
  return blank;
}

// Handles what has arrived and returns the number of events, without waiting for more.
int X11Connection::dispatch() {
  if (!display) return 0;
  // Events Xlib has already read no longer show on the socket, so its queue is checked before the
  // poll. The poll's zero timeout keeps an idle call short.
  if (XEventsQueued(display, QueuedAlready) == 0) {
    pollfd socket = {ConnectionNumber(display), POLLIN, 0};
    if (poll(&socket, 1, 0) <= 0) return 0;
  }
  int count = 0;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    ++count;
    if (shm && event.type == shmCompletion) {
      // Completions are sorted out here because handle only knows the core event types; the window
      // is found by the drawable that was put to.
      const Drawable drawable = reinterpret_cast<XShmCompletionEvent&>(event).drawable;
      for (X11Window* w : windows)
        if (w->id() == drawable) w->shmDone();
      continue;
    }
    // A window may be destroyed while its event is handled: look it up for each event.
    for (X11Window* w : windows)
      if (w->id() == event.xany.window) {
        w->handle(event);
        // Leaving the loop at once is required: handle may have destroyed windows, which changes
        // the list being walked.
        break;
      }
  }
  return count;
}

int X11Connection::fd() const { return display ? ConnectionNumber(display) : -1; }

unsigned long X11Connection::nextRequest() const { return display ? XNextRequest(display) : 0; }

void X11Connection::flush() {
  if (display) XFlush(display);
}

X11Window::X11Window(X11Connection& connection, unsigned long window, int width, int height,
                     X11WindowEvents* events)
    : connection(connection), window(window), w(width), h(height), events(events) {
  connection.add(this);
}

// Parent 0 puts the window on the root as a top-level one. It stays unmapped until show, and the
// caller owns the result; null means no display or no window.
X11Window* X11Window::createChild(X11Connection& connection, unsigned long parent, int width,
                                  int height, X11WindowEvents* events) {
  Display* d = connection.get();
  if (!d) return nullptr;
  const Window owner = parent ? parent : DefaultRootWindow(d);
  XSetWindowAttributes attributes = {};
  attributes.event_mask = kEventMask;
  attributes.background_pixmap = None;  // the editor paints every pixel: no flash of a background
  Window id = XCreateWindow(d, owner, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
  if (!id) return nullptr;
  XSizeHints hints = {};
  // Equal minimum and maximum sizes tell a window manager that the window cannot be resized.
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  XSetWMNormalHints(d, id, &hints);
  // A name for tools that look for the editor's window (a host's window is named by the host).
  XStoreName(d, id, "qz:Delay editor");
  X11Window* w = new X11Window(connection, id, width, height, events);
  w->makeImage();
  return w;
}

X11Window* X11Window::createPopup(X11Connection& connection, int x, int y, int width, int height,
                                  X11WindowEvents* events) {
  Display* d = connection.get();
  if (!d) return nullptr;
  XSetWindowAttributes attributes = {};
  // The window manager leaves such a window alone, so it appears undecorated and exactly at x, y,
  // which are root coordinates.
  attributes.override_redirect = True;
  attributes.save_under = True;
  // The crossing events are what lets handle notice a lost grab and report grabLost.
  attributes.event_mask = kEventMask | EnterWindowMask | LeaveWindowMask;
  attributes.background_pixmap = None;
  Window id = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWSaveUnder | CWEventMask | CWBackPixmap,
                            &attributes);
  if (!id) return nullptr;
  X11Window* w = new X11Window(connection, id, width, height, events);
  w->makeImage();
  // Unlike a child, a popup is mapped right away, with no call to show.
  XMapRaised(d, id);
  return w;
}

X11Window::~X11Window() {
  Display* d = connection.get();
  connection.remove(this);
  if (grabbed) XUngrabPointer(d, CurrentTime);
  if (keyboardGrabbed) XUngrabKeyboard(d, CurrentTime);
  if (image) {
    if (shmInfo) {
      XShmSegmentInfo* info = static_cast<XShmSegmentInfo*>(shmInfo);
      // The order matters: the server is told to detach and XSync waits until it has, and only
      // then is the memory unmapped here.
      XShmDetach(d, info);
      XSync(d, False);
      shmdt(info->shmaddr);
      delete info;
      // These pixels lay in the segment and not on the heap, so the image must not take the
      // pointer into XDestroyImage. A plain image keeps its calloc block, which XDestroyImage
      // frees.
      image->data = nullptr;
    }
    XDestroyImage(image);
  }
  XDestroyWindow(d, window);
  XFlush(d);
}

// Tries a shared image first and falls back to a plain one; a set shmInfo tells the rest of the
// class which it got. The window makers do not look at the result: without an image, present only
// collects damage.
bool X11Window::makeImage() {
  Display* d = connection.get();
  XWindowAttributes attributes;
  // Visual and depth are read from the window itself, since CopyFromParent may have given it
  // others than the screen's defaults.
  if (!XGetWindowAttributes(d, window, &attributes)) return false;
  Visual* visual = attributes.visual;
  const int depth = attributes.depth;
  if (connection.shmAvailable()) {
    XShmSegmentInfo* info = new XShmSegmentInfo();
    image = XShmCreateImage(d, visual, depth, ZPixmap, nullptr, info, w, h);
    if (image) {
      // The size uses bytes_per_line, which may include padding, rather than width times four.
      info->shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h,
                           IPC_CREAT | 0600);
      info->shmaddr = info->shmid >= 0 ? static_cast<char*>(shmat(info->shmid, nullptr, 0))
                                       : reinterpret_cast<char*>(-1);
      if (info->shmaddr != reinterpret_cast<char*>(-1)) {
        image->data = info->shmaddr;
        info->readOnly = False;
        attachFailed = false;
        XErrorHandler previous = XSetErrorHandler(noteAttachError);
        XShmAttach(d, info);
        // A refused attach comes back later as an error event. The sync makes it arrive while
        // noteAttachError is still installed; without it attachFailed would be read too early.
        XSync(d, False);
        XSetErrorHandler(previous);
        // Marked for removal now: the segment goes when both sides have let it go.
        shmctl(info->shmid, IPC_RMID, nullptr);
        if (!attachFailed) {
          shmInfo = info;
        } else {
          shmdt(info->shmaddr);
          image->data = nullptr;
        }
      } else if (info->shmid >= 0) {
        shmctl(info->shmid, IPC_RMID, nullptr);
      }
      // An image without its segment is useless, so it is cleared away and the plain path below
      // makes another.
      if (!shmInfo) {
        XDestroyImage(image);
        image = nullptr;
      }
    }
    if (!shmInfo) delete info;
  }
  if (!image) {
    image = XCreateImage(d, visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (!image) return false;
    // The block has to come from the C heap because XDestroyImage releases it with the image.
    image->data = static_cast<char*>(
        std::calloc(static_cast<size_t>(image->bytes_per_line) * h, 1));
  }
  // True when the image stores a pixel just as a little-endian uint32_t of 0xRRGGBB: 0x112233 lies
  // in memory as 33 22 11 00. Rows can then be copied whole instead of pixel by pixel.
  nativeFormat = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                 image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                 image->byte_order == LSBFirst;
  return true;
}

// Expects a rectangle already clipped to the image, as present does; nothing is checked here. The
// stride counts pixels, while bytes_per_line counts bytes.
void X11Window::copyPixels(const uint32_t* pixels, int stride, const PixelRect& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    const uint32_t* from = pixels + static_cast<size_t>(y) * stride;
    if (nativeFormat) {
      std::memcpy(image->data + static_cast<size_t>(y) * image->bytes_per_line + r.left * 4,
                  from + r.left, static_cast<size_t>(r.width()) * 4);
      continue;
    }
    // Another visual: each colour scaled into the visual's masks.
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = from[x];
      // Finds the mask's lowest bit and its width, then fits the eight-bit value to them. For a
      // red mask of 0xF800 the shift is 11 and the width 5, so 0x80 becomes 0x80 >> 3 = 0x10,
      // placed as 0x8000. A ten-bit mask shifts the value left by two instead.
      auto place = [](uint32_t value8, unsigned long mask) -> unsigned long {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        int bits = 0;
        while ((mask >> (shift + bits)) & 1) ++bits;
        return ((bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits)) << shift) & mask;
      };
      XPutPixel(image, x, y,
                place((p >> 16) & 0xFF, image->red_mask) |
                    place((p >> 8) & 0xFF, image->green_mask) | place(p & 0xFF, image->blue_mask));
    }
  }
}

// The image covers the whole window, so source and destination share the same coordinates.
void X11Window::putRect(const PixelRect& r, bool last) {
  Display* d = connection.get();
  GC gc = DefaultGC(d, DefaultScreen(d));
  if (!shmInfo) {
    XPutImage(d, window, gc, image, r.left, r.top, r.left, r.top, r.width(), r.height());
    return;
  }
  // Only the last put of a round asks for its completion, after which the image is free.
  XShmPutImage(d, window, gc, image, r.left, r.top, r.left, r.top, r.width(), r.height(),
               last ? True : False);
  shmBusy = true;
}

// Right and bottom are exclusive. In a window 300 wide, left -5 and right 320 become 0 and 300,
// and a rectangle left empty is dropped. Only rectangles are kept while waiting, not pixels:
// held-back damage is copied from the buffer of a later call, so every call must pass the
// complete, current picture. A call with a count of 0 sends what is pending.
void X11Window::present(const uint32_t* pixels, int stride, const PixelRect* rects, int count) {
  for (int i = 0; i < count; ++i) {
    PixelRect r = rects[i];
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, w);
    r.bottom = std::min(r.bottom, h);
    if (r.left < r.right && r.top < r.bottom) damage.push_back(r);
  }
  // The server may still read the shared image of the last put: the damage waits for it.
  if (damage.empty() || shmBusy || !image) return;
  // All copies come before the first put, so the server is not reading the shared image while it
  // is being written.
  for (const PixelRect& r : damage) copyPixels(pixels, stride, r);
  for (size_t i = 0; i < damage.size(); ++i) putRect(damage[i], i + 1 == damage.size());
  damage.clear();
  connection.flush();
}

void X11Window::show() {
  XMapWindow(connection.get(), window);
  connection.flush();
}

bool X11Window::grabPointer() {
  Display* d = connection.get();
  const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  // With owner_events True, events over this client's other windows still go to those windows, and
  // the ones outside come to this one. An open menu needs both, to follow the pointer across its
  // levels and to see a press elsewhere.
  grabbed = XGrabPointer(d, window, True, mask, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime) == GrabSuccess;
  connection.flush();
  return grabbed;
}

void X11Window::releasePointer() {
  if (!grabbed) return;
  XUngrabPointer(connection.get(), CurrentTime);
  grabbed = false;
  connection.flush();
}

bool X11Window::grabKeyboard() {
  // Here owner_events is False, so every key comes to this window, whichever of the client's
  // windows would otherwise get it.
  keyboardGrabbed = XGrabKeyboard(connection.get(), window, False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime) == GrabSuccess;
  connection.flush();
  return keyboardGrabbed;
}

void X11Window::releaseKeyboard() {
  if (!keyboardGrabbed) return;
  XUngrabKeyboard(connection.get(), CurrentTime);
  keyboardGrabbed = false;
  connection.flush();
}

void X11Window::hidePointer(bool hidden) {
  // Repeated calls with the same state send nothing to the server.
  if (hidden == pointerHidden) return;
  pointerHidden = hidden;
  if (hidden)
    XDefineCursor(connection.get(), window, connection.blankCursor());
  else
    XUndefineCursor(connection.get(), window);
  connection.flush();
}

void X11Window::warpPointer(int rootX, int rootY) {
  Display* d = connection.get();
  // With no source window and the root as destination, the position is absolute. The server
  // reports the jump as pointer motion, like a move by hand.
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, rootX, rootY);
  connection.flush();
}

void X11Window::takeFocus() {
  // The window must be viewable, or the server answers with an error event.
  XSetInputFocus(connection.get(), window, RevertToParent, CurrentTime);
  connection.flush();
}

// Asks the server each time, a round trip, since a parent can be moved without this window hearing
// of it.
PixelPoint X11Window::screenOrigin() {
  Display* d = connection.get();
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y};
}

PixelRect X11Window::screenRect() const {
  Display* d = connection.get();
  return {0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

// With no clipboard owner the empty answer comes inside this call. Otherwise the owner is asked to
// write UTF-8 text into a property of this window, and handle delivers it once SelectionNotify
// arrives.
void X11Window::requestClipboard() {
  Display* d = connection.get();
  if (XGetSelectionOwner(d, connection.clipboardAtom) == None) {
    if (events) events->clipboardText("");
    return;
  }
  pasteAsked = true;
  XConvertSelection(d, connection.clipboardAtom, connection.utf8Atom, connection.pasteAtom, window,
                    CurrentTime);
  connection.flush();
}

// The callbacks may destroy this window, as a menu choice does, so each case ends right after its
// call and touches no member afterwards.
void X11Window::handle(_XEvent& event) {
  if (!events) return;
  switch (event.type) {
    case Expose: {
      const XExposeEvent& e = event.xexpose;
      events->exposed({e.x, e.y, e.x + e.width, e.y + e.height});
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& b = event.xbutton;
      PointerEvent p = {PointerEvent::Press,          b.x, b.y, b.x_root, b.y_root, 0, 0, false,
                        static_cast<uint32_t>(b.time)};
      if (b.button == Button4 || b.button == Button5) {
        // The wheel arrives as buttons 4 and 5 with a press and a release for each notch; counting
        // only the press gives one step of 120 or -120.
        if (event.type == ButtonRelease) break;
        p.kind = PointerEvent::Wheel;
        p.wheelDelta = b.button == Button4 ? 120 : -120;
      } else if (b.button >= Button1 && b.button <= Button3) {
        p.kind = event.type == ButtonPress ? PointerEvent::Press : PointerEvent::Release;
        p.button = static_cast<int>(b.button);
        if (event.type == ButtonPress && b.button == Button1) {
          const bool near = std::abs(b.x_root - lastPressX) <= kDoubleClickSlop &&
                            std::abs(b.y_root - lastPressY) <= kDoubleClickSlop;
          // A press after a double click starts afresh: four presses 200 ms apart on one spot
          // count as single, double, single, double.
          p.doubleClick = !lastWasDouble && near && p.timeMs - lastPressTime <= kDoubleClickMs;
          lastWasDouble = p.doubleClick;
          lastPressTime = p.timeMs;
          lastPressX = b.x_root;
          lastPressY = b.y_root;
        }
      } else {
        // Buttons beyond the wheel's two are not passed on.
        break;
      }
      events->pointer(p);
      break;
    }
    case MotionNotify: {
      const XMotionEvent& m = event.xmotion;
      events->pointer({PointerEvent::Move, m.x, m.y, m.x_root, m.y_root, 0, 0, false,
                       static_cast<uint32_t>(m.time)});
      break;
    }
    case KeyPress:
    case KeyRelease: {
      XKeyEvent& k = event.xkey;
      KeySym sym = 0;
      char typed[16];
      const int length = XLookupString(&k, typed, sizeof typed, &sym, nullptr);
      KeyEvent key;
      key.down = event.type == KeyPress;
      key.repeat = false;
      key.keysym = sym;
      key.shift = (k.state & ShiftMask) != 0;
      key.control = (k.state & ControlMask) != 0;
      key.timeMs = static_cast<uint32_t>(k.time);
      const uint32_t c = keysymCharacter(sym);
      // The key symbol comes first because XLookupString's own bytes reach no further than
      // Latin-1. Control characters such as Return's 0x0D are kept out, and with Control held the
      // text stays empty, leaving shortcuts to be told by keysym.
      if (c && !key.control)
        appendUtf8(key.text, c);
      else if (length == 1 && static_cast<unsigned char>(typed[0]) >= 0x20 && !key.control)
        appendUtf8(key.text, static_cast<unsigned char>(typed[0]));
      // A press while the key is already down is the server's repeat.
      const unsigned code = k.keycode & 0xFF;
      // Read before the state is overwritten on the next line. This relies on the detectable
      // auto-repeat asked for in X11Connection: a release between repeats would clear the flag and
      // make each one look like a new press.
      key.repeat = key.down && keysDown[code];
      keysDown[code] = key.down;
      events->key(key);
      break;
    }
    case LeaveNotify:
      // Another client took the pointer (only popups ask for crossings).
      if (event.xcrossing.mode == NotifyGrab) events->grabLost();
      break;
    case FocusIn:
    case FocusOut:
      // These two details report focus that follows the pointer or moves between this window and
      // its own children, not a real gain or loss of the keyboard.
      if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior) break;
      events->focus(event.type == FocusIn);
      break;
    case SelectionNotify: {
      // One request takes one answer; a notification nobody asked for is ignored.
      if (!pasteAsked) break;
      pasteAsked = false;
      std::string text;
      // No property means the owner could not convert the clipboard. The empty text is still
      // passed on, so the request gets its answer.
      if (event.xselection.property != None) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1024 reads at most 4096 bytes. Only data of format 8,
        // plain bytes, is taken as text.
        if (XGetWindowProperty(connection.get(), window, connection.pasteAtom, 0, 1024, True,
                               AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            data && format == 8)
          text.assign(reinterpret_cast<char*>(data), items);
        if (data) XFree(data);
      }
      events->clipboardText(text);
      break;
    }
    default: break;
  }
}
