/*
 * Runs the editor in a child window from repeated calls of idle(). Each call first dispatches X
 * events, which go to the message box if one is shown, else to the text entry, else to the control
 * surface; then come the timer, the menu, the entry, the dialogs and the core. Painting is last:
 * the surface's damage and the overlays' damage are composed into one frame buffer, and those
 * rectangles are presented. open() must succeed before idle() does anything, and close() undoes
 * it, after which the handlers that need the window find it null.
 */
#include "x11_editor.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "controls/bitmap_file.h"
#include "controls/value_box_control.h"
#include "editor/help_logic.h"
#include "presets/store_folder_native.h"
#include "resources/art_files.h"
#include "resources/resource_ids.h"

// POSIX leaves this declaration to the program; showHelp() passes it on so that the opener gets
// the host's environment.
extern char** environ;

namespace {

// Keypad and main keys give the same ControlKey. Shift+Tab arrives as XK_ISO_Left_Tab and becomes
// a plain Tab here, so the direction has to come from the shift flag that key() passes beside it.
ControlKey controlKey(unsigned long keysym) {
  switch (keysym) {
    case XK_space: return ControlKey::Space;
    case XK_Return:
    case XK_KP_Enter: return ControlKey::Return;
    case XK_Escape: return ControlKey::Escape;
    case XK_Tab:
    case XK_ISO_Left_Tab: return ControlKey::Tab;
    case XK_Left:
    case XK_KP_Left: return ControlKey::Left;
    case XK_Right:
    case XK_KP_Right: return ControlKey::Right;
    case XK_Up:
    case XK_KP_Up: return ControlKey::Up;
    case XK_Down:
    case XK_KP_Down: return ControlKey::Down;
    case XK_Prior:
    case XK_KP_Prior: return ControlKey::PageUp;
    case XK_Next:
    case XK_KP_Next: return ControlKey::PageDown;
    case XK_Home:
    case XK_KP_Home: return ControlKey::Home;
    case XK_End:
    case XK_KP_End: return ControlKey::End;
    default: return ControlKey::Other;
  }
}

// The skin with the band below it: what lies under the controls, the editor's size.
PixelBitmap editorBackground() {
  PixelBitmap skin, band, whole;
  whole.pixels.assign(size_t(kEditorWidth) * kEditorHeight, 0);
  whole.width = kEditorWidth;
  whole.height = kEditorHeight;
  int y = 0;
  // y runs on across both images, so the band starts on the row after the skin's last; an image
  // that cannot be read takes no rows. Rows and columns beyond the editor's size are cut, and
  // pixels no image covers stay zero.
  for (int id : {IDB_SKIN, IDB_SKIN_BAND}) {
    const ArtFile* file = findArtFile(id);
    PixelBitmap part;
    if (!file || !readBitmapFile(file->bytes, file->size, part)) continue;
    for (int row = 0; row < part.height && y < kEditorHeight; ++row, ++y) {
      const int w = std::min(part.width, kEditorWidth);
      std::memcpy(&whole.pixels[size_t(y) * kEditorWidth], &part.pixels[size_t(row) * part.width],
                  size_t(w) * 4);
    }
  }
  return whole;
}

}  // namespace

X11EditorFiles x11EditorFilesIn(std::string folder) {
  // An empty folder gets no slash: the paths then stay relative instead of starting at the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return {folder + "help/index.html", folder + "qzDelayVST.ini", folder + "qzpresets"};
}

X11Editor::X11Editor(EditorEffect& effect, const X11EditorFiles& files)
    : files(files), surface(*this, kEditorWidth, kEditorHeight), core(effect, *this) {
  // Sized once, so that compose() and present() can rely on rows of exactly kEditorWidth pixels.
  framePixels.pixels.assign(size_t(kEditorWidth) * kEditorHeight, 0);
  framePixels.width = kEditorWidth;
  framePixels.height = kEditorHeight;
}

X11Editor::~X11Editor() { close(); }

bool X11Editor::open(unsigned long parent) {
  if (opened || !connection.open()) return false;
  editorWindow.reset(X11Window::createChild(connection, parent, kEditorWidth, kEditorHeight, this));
  if (!editorWindow) return false;
  background = editorBackground();
  surface.setBackground(PixelImage::of(background));
  // A new user's store starts as the factory presets; an existing one is never touched.
  presets::seedStoreFile(presets::userStoreFolder(), files.factoryFile);
  // The callback captures this and reads the settings when it is called, not now; close() destroys
  // the dialogs before it closes the core.
  dialogs = std::make_unique<presets::ProgramDialogs>([this] { return core.currentDataLine(); },
                                                      editorWindow->id(),
                                                      DisplayString(connection.get()),
                                                      files.presetsProgram);
  opened = true;
  core.open();
  // Painted before the window is shown, so that the first exposure, which only copies framePixels,
  // finds a finished picture.
  paint();
  editorWindow->show();
  return true;
}

void X11Editor::close() {
  if (!opened) return;
  // Cleared first: idle() tests it after the event dispatch and after the dialogs, and stops there
  // if one of their callbacks closed the editor. The destructor's own call then returns at once.
  opened = false;
  cancelMenus();
  closeEntry(false);
  // Waiting boxes are dropped without an answer; their callbacks do not run.
  boxes.clear();
  // The dialogs end first: a change not yet confirmed in them is not written.
  dialogs.reset();
  core.close();
  editorWindow.reset();
  // The opener's processes that ended are reaped; one still running is left to the host.
  for (int pid : openers) waitpid(pid, nullptr, WNOHANG);
  openers.clear();
}

uint32_t X11Editor::milliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The count keeps 32 bits and wraps after about 49.7 days, so times are compared by their
  // difference, not by size.
  return static_cast<uint32_t>(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

void X11Editor::startTimer(int periodMs) {
  timerPeriod = periodMs;
  timerDue = milliseconds() + static_cast<uint32_t>(periodMs);
}

int64_t X11Editor::takePaintedPixels() {
  const int64_t n = paintedPixels;
  paintedPixels = 0;
  return n;
}

void X11Editor::idle() {
  if (!opened) return;
  connection.dispatch();
  if (!opened) return;
  const uint32_t now = milliseconds();
  // The signed difference holds across the wrap: with timerDue 0xFFFFFFF0 and now 0x10 it is 32,
  // so the tick is due. A period of 0 means the timer is stopped.
  if (timerPeriod > 0 && static_cast<int32_t>(now - timerDue) >= 0) {
    // A late idle ticks once; the next tick keeps the period from now.
    timerDue = now + static_cast<uint32_t>(timerPeriod);
    core.tick();
  }
  if (menu) menuOutcome(menu->tick(now));
  if (entry && entry->tick(now)) invalidateEntry();
  dialogs->idle();
  if (!opened) return;
  core.idle();
  // waitpid gives 0 while the process runs, its pid once reaped, and -1 when it is no longer our
  // child to wait for; the last two both drop the entry. Without this, ended openers would stay as
  // zombies.
  for (auto it = openers.begin(); it != openers.end();)
    it = waitpid(*it, nullptr, WNOHANG) != 0 ? openers.erase(it) : it + 1;
  paint();
}

// Rebuilds one rectangle of the frame from the bottom up: controls, then the text entry, then the
// message box. An overlay that r touches is drawn whole, on a canvas whose origin is the overlay's
// own corner. r must lie inside the editor, because the row copy checks no bounds; paint() clips
// it first.
void X11Editor::compose(const PixelRect& r) {
  const Canvas& from = surface.canvas();
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(&framePixels.pixels[size_t(y) * kEditorWidth + r.left], from.row(y) + r.left,
                size_t(r.width()) * 4);
  Canvas frame = framePixels.canvas();
  if (entry && !rectIsEmpty(intersectRects(r, entry->place()))) {
    Canvas part = frame.part(entry->place());
    entry->paint(part);
  }
  if (!boxes.empty() && !rectIsEmpty(intersectRects(r, boxRect()))) {
    Canvas part = frame.part(boxRect());
    paintBox(part);
  }
}

void X11Editor::paint() {
  if (!editorWindow) return;
  std::vector<PixelRect> rects;
  if (surface.hasDamage()) rects = surface.paintDamage();
  rects.insert(rects.end(), overlayDamage.begin(), overlayDamage.end());
  overlayDamage.clear();
  const PixelRect whole = {0, 0, kEditorWidth, kEditorHeight};
  // A rectangle from x -5 to 10 becomes 0 to 10; one wholly outside becomes empty and is removed
  // below.
  for (PixelRect& r : rects) r = intersectRects(r, whole);
  rects.erase(std::remove_if(rects.begin(), rects.end(), rectIsEmpty), rects.end());
  // With nothing to compose, present() is still called, with no rectangles, as long as the window
  // reports something pending.
  if (rects.empty()) {
    if (editorWindow->pending())
      editorWindow->present(framePixels.pixels.data(), kEditorWidth, nullptr, 0);
    return;
  }
  // Rectangles are not merged, so pixels where two overlap are composed and counted twice.
  for (const PixelRect& r : rects) {
    compose(r);
    paintedPixels += int64_t(r.width()) * r.height();
  }
  editorWindow->present(framePixels.pixels.data(), kEditorWidth, rects.data(),
                        static_cast<int>(rects.size()));
}

// EditorPlatform.

Control* X11Editor::createControl(const LayoutRow& row) {
  // The layout gives sizes, the surface takes edges: x 10 and width 40 become left 10 and right
  // 50, the right edge lying just outside.
  return surface.add(newSurfaceControl(row), row.id,
                     {row.x, row.y, row.x + row.width, row.y + row.height});
}

// The handle is simply the address of the embedded file's bytes, so it needs no release; an
// unknown id gives null.
SkinImage X11Editor::skinImage(int id) {
  const ArtFile* file = findArtFile(id);
  return file ? reinterpret_cast<SkinImage>(file->bytes) : nullptr;
}

void X11Editor::showHelp() {
  // Checked before the start because the opener's exit status is discarded when it is reaped, so a
  // missing page would go unreported. A directory counts as missing too.
  struct stat file;
  if (files.helpPage.empty() || stat(files.helpPage.c_str(), &file) != 0 ||
      !S_ISREG(file.st_mode)) {
    ask(helpErrorText(files.helpPage), "Error", presets::MessageKind::Error, [](presets::Reply) {});
    return;
  }
  // The desktop's opener, started directly (no shell reads the path); it returns at once.
  char program[] = "xdg-open";
  // argv takes pointers to writable characters, hence the local copies of the program name and the
  // page.
  std::string page = files.helpPage;
  char* argv[] = {program, &page[0], nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    ask(helpViewerErrorText(files.helpPage), "Error", presets::MessageKind::Error,
        [](presets::Reply) {});
    return;
  }
  // Kept so that idle() can reap the process when it ends.
  openers.push_back(pid);
}

// SurfaceHost.

void X11Editor::grabPointer() {
  if (editorWindow) editorWindow->grabPointer();
}

void X11Editor::ungrabPointer() {
  if (editorWindow) editorWindow->releasePointer();
}

void X11Editor::hidePointer() {
  if (editorWindow) editorWindow->hidePointer(true);
}

void X11Editor::showPointer() {
  if (editorWindow) editorWindow->hidePointer(false);
}

PixelPoint X11Editor::surfaceToScreen(PixelPoint at) {
  // Without a window there is no origin to add, and the point comes back unchanged.
  if (!editorWindow) return at;
  const PixelPoint origin = editorWindow->screenOrigin();
  return {origin.x + at.x, origin.y + at.y};
}

PixelRect X11Editor::screenRect() {
  return editorWindow ? editorWindow->screenRect() : PixelRect{0, 0, 0, 0};
}

bool X11Editor::warpPointer(PixelPoint screen) {
  if (!editorWindow) return false;
  editorWindow->warpPointer(screen.x, screen.y);
  return true;
}

bool X11Editor::loadBitmap(int id, PixelBitmap& bitmap) {
  const ArtFile* file = findArtFile(id);
  return file && readBitmapFile(file->bytes, file->size, bitmap);
}

intptr_t X11Editor::controlEvent(int id, ControlEvent event, int32_t value, PixelPoint) {
  return core.controlEvent(id, event, value);
}

void X11Editor::backgroundPressed(PixelPoint) { closeEntry(false); }

// Window events.

void X11Editor::exposed(const PixelRect& rect) {
  // Copies from the finished frame without composing anything, so an exposure costs no repaint of
  // the controls.
  if (editorWindow) editorWindow->present(framePixels.pixels.data(), kEditorWidth, &rect, 1);
}

void X11Editor::pointer(const PointerEvent& event) {
  // A press in the editor gives it the keyboard, whatever it lands on.
  if (event.kind == PointerEvent::Press && editorWindow) editorWindow->takeFocus();
  // While a box is shown it takes every pointer event, and nothing reaches the entry or the
  // controls.
  if (!boxes.empty()) {
    boxPointer(event);
    return;
  }
  const PixelPoint at = {event.x, event.y};
  if (entry) {
    const PixelRect place = entry->place();
    // Relative to the entry's corner: with the entry at left 100, a press at x 112 is at 12 inside
    // it.
    const PixelPoint inside = {at.x - place.left, at.y - place.top};
    const bool within = at.x >= place.left && at.x < place.right && at.y >= place.top &&
                        at.y < place.bottom;
    if (event.kind == PointerEvent::Press && event.button == 1 && within) {
      entryDragging = true;
      if (entry->pointerDown(inside, event.doubleClick)) invalidateEntry();
      return;
    }
    // Not tested against the entry's edges, so a selection drag goes on when the pointer leaves
    // it, until a release.
    if (entryDragging && event.kind == PointerEvent::Move) {
      if (entry->pointerMove(inside)) invalidateEntry();
      return;
    }
    if (entryDragging && event.kind == PointerEvent::Release) {
      entryDragging = false;
      entry->pointerUp();
      return;
    }
    // A press elsewhere discards the entry, then goes where it was meant to go.
    if (event.kind == PointerEvent::Press) closeEntry(false);
    if (event.kind == PointerEvent::Wheel) return;  // the boxes' and sliders' rule
  }
  // Button 1 and the right button, 3, reach the controls; a press of any other does nothing, and
  // only button 1's release is passed on.
  switch (event.kind) {
    case PointerEvent::Press:
      if (event.button == 1)
        surface.pointerDown(at, event.doubleClick);
      else if (event.button == 3)
        surface.rightPointerDown(at);
      break;
    case PointerEvent::Release:
      if (event.button == 1) surface.pointerUp(at);
      break;
    case PointerEvent::Move: surface.pointerMove(at); break;
    case PointerEvent::Wheel: surface.wheel(at, event.wheelDelta, event.timeMs); break;
  }
}

// The same order as for the pointer: box, entry, controls. Key releases are swallowed while a box
// or an entry has the keyboard, since both act on presses alone.
void X11Editor::key(const KeyEvent& event) {
  if (!boxes.empty()) {
    if (event.down) boxKey(event);
    return;
  }
  if (entry) {
    if (event.down) entryKey(event);
    return;
  }
  const ControlKey k = controlKey(event.keysym);
  if (event.down)
    surface.keyDown(k, event.shift);
  else
    surface.keyUp(k);
}

void X11Editor::focus(bool in) {
  // Losing the keyboard discards the text typed so far rather than committing it.
  if (!in) closeEntry(false);
}


// The presets' services.

void X11Editor::runAddPreset(presets::PresetStore& store, std::function<void()> done) {
  // There are no dialogs before open() or after close(); done is called all the same, so that the
  // caller is not left waiting.
  if (!dialogs) return done();
  dialogs->runAddPreset(store, std::move(done));
}

void X11Editor::runPresetManager(presets::PresetStore& store, std::function<void(int32_t)> done) {
  // As above, with 0 as the result.
  if (!dialogs) return done(0);
  dialogs->runPresetManager(store, std::move(done));
}

presets::Reply X11Editor::showMessage(presets::WindowHandle, const char* message, const char* title,
                                      presets::MessageKind kind) {
  // The store asks its questions (import's) only inside the Preset Manager, the presets
  // program's; in this process it only reports, and a report is shown and answered later, so
  // that the store goes on at once.
  if (kind != presets::MessageKind::Error) return presets::Reply::No;
  ask(message, title, kind, [](presets::Reply) {});
  return presets::Reply::Ok;
}

bool X11Editor::requestCurrentData(presets::WindowHandle, std::string& data) {
  // data is left as it was when the core is not open.
  if (!core.isOpen()) return false;
  data = core.currentDataLine();
  return true;
}
