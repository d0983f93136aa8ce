// The editor on X11: the editor core (editor_core.h) on a control surface in a child window of
// the host's, its texts through FreeType, its menus drawn in popup windows, the value boxes'
// text entry and the message boxes drawn over the editor itself, Help opened with the desktop's
// opener. Everything runs from the host's idle on the host's UI thread: the X events read, the
// 75 ms timer, the host's changes and the paints of what changed. Nothing blocks: a menu, a
// text entry or a message box is a state the next events move on, and closing the editor in
// the middle of any of them leaves nothing behind (the pointer and keyboard given back, the
// popups gone, no callback after the close).
//
// Message boxes are drawn inside the editor window, over the controls, rather than in a window
// of their own: they need no window manager to stack or place them (plug-in windows are often
// transient children of the host's), they move and close with the editor, and input to the
// controls below waits while one is shown, as a modal box on Windows makes it wait. The editor's
// own questions (Update Preset's) and the store's reports in this process (a damaged file and its
// backup, the lock not had, a save that failed) are such boxes. The add-preset dialog and the
// Preset Manager, with the questions and messages they raise, are the presets program's
// (presets_ui/program_dialogs.h), a process of its own owned by the editor's window: the host's
// process never loads a toolkit, and the host's idle is never held while a dialog is open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/control_surface.h"
#include "controls/linux/freetype_text.h"
#include "controls/text_entry.h"
#include "editor/drawn_menu.h"
#include "editor/editor_core.h"
#include "editor/editor_platform.h"
#include "editor/presets_ui/program_dialogs.h"
#include "editor/x11/x11_window.h"
#include "presets/preset_platform.h"

// What the editor opens or starts beside the plug-in's code. A Linux module carries them all in
// one folder of its own, and its glue makes them with x11EditorFilesIn(that folder): the LV2
// bundle itself (the folder of the UI module), and for a module of any other format the folder
// "qzDelay-data" beside the module file. The folder holds:
//   help/index.html  the first help page, opened with xdg-open
//   qzDelayVST.ini   the factory presets that seed a new user's store
//   qzpresets        the presets program (the add-preset dialog, the Preset Manager); where it
//                    is not there or not runnable the Presets menu has no Add, Update or Manager
struct X11EditorFiles {
  std::string helpPage;
  std::string factoryFile;
  std::string presetsProgram;
};
// The files in folder (with or without its trailing slash).
X11EditorFiles x11EditorFilesIn(std::string folder);

class X11Editor : private EditorPlatform,
                  private SurfaceHost,
                  private X11WindowEvents,
                  private presets::SystemPresetPlatform {
public:
  X11Editor(EditorEffect& effect, const X11EditorFiles& files);
  ~X11Editor() override;
  X11Editor(const X11Editor&) = delete;
  X11Editor& operator=(const X11Editor&) = delete;

  // Makes the window in `parent` (0: on the root, for standalone uses) and opens the editor in
  // it; false when the display cannot be reached.
  bool open(unsigned long parent);
  void close();
  unsigned long window() const { return editorWindow ? editorWindow->id() : 0; }
  int connectionFd() const { return connection.fd(); }
  // The host's idle: events, timer, the host's changes, paints.
  void idle();
  void postUpdate() { core.postUpdate(); }
  EditorCore& editor() { return core; }
  // How many pixels the paints since the last call put on the screen (benchmarks).
  int64_t takePaintedPixels();
  // The whole editor painted anew at the next idle: the benchmarks' reference.
  void repaintAll() { surface.invalidate({0, 0, kEditorWidth, kEditorHeight}); }
  // The serial of the editor's connection's next X request (unchanged by an idle that made none).
  unsigned long xRequests() const { return connection.nextRequest(); }

private:
  // EditorPlatform.
  Control* createControl(const LayoutRow& row) override;
  SkinImage skinImage(int id) override;
  TextPainter& textPainter() override { return text; }
  void startTimer(int periodMs) override;
  void stopTimer() override { timerPeriod = 0; }
  uint32_t milliseconds() override;
  void popupMenu(const MenuModel& menu, PixelPoint at, std::function<void(int)> chosen) override;
  void cancelMenus() override;
  void ask(const std::string& message, const std::string& title, presets::MessageKind kind,
           std::function<void(presets::Reply)> answered) override;
  void showHelp() override;
  presets::ModuleHandle presetModule() override { return nullptr; }
  presets::WindowHandle presetOwner() override { return this; }
  presets::PresetPlatform& presetPlatform() override { return *this; }
  bool hasPresetDialogs() override { return dialogs && dialogs->available(); }
  void runPresetManager(presets::PresetStore& store, std::function<void(int32_t)> done) override;
  void runAddPreset(presets::PresetStore& store, std::function<void()> done) override;

  // SurfaceHost.
  void grabPointer() override;
  void ungrabPointer() override;
  void hidePointer() override;
  void showPointer() override;
  PixelPoint surfaceToScreen(PixelPoint at) override;
  PixelRect screenRect() override;
  bool warpPointer(PixelPoint screen) override;
  bool loadBitmap(int id, PixelBitmap& bitmap) override;
  intptr_t controlEvent(int id, ControlEvent event, int32_t value, PixelPoint at) override;
  void backgroundPressed(PixelPoint at) override;
  void openTextEntry(ValueBoxControl& box, const char* text, PixelRect place) override;
  bool textEntryOpen() override { return entry != nullptr; }

  // X11WindowEvents of the editor window.
  void exposed(const PixelRect& rect) override;
  void pointer(const PointerEvent& event) override;
  void key(const KeyEvent& event) override;
  void focus(bool in) override;
  void clipboardText(const std::string& text) override;

  // The presets' messages and the data line of the current settings, in this editor.
  presets::Reply showMessage(presets::WindowHandle owner, const char* text, const char* title,
                             presets::MessageKind kind) override;
  bool requestCurrentData(presets::WindowHandle owner, std::string& data) override;

  // The text entry (x11_editor_entry.cpp).
  bool entryKey(const KeyEvent& event);
  void closeEntry(bool commit);
  void invalidateEntry();

  // The menus (x11_editor_menus.cpp): the events of one level's window, handed to the menu in
  // screen coordinates.
  class MenuLevelEvents : public X11WindowEvents {
  public:
    explicit MenuLevelEvents(X11Editor& editor) : editor(editor) {}
    void exposed(const PixelRect&) override;
    void pointer(const PointerEvent& event) override;
    void key(const KeyEvent& event) override;
    void focus(bool) override {}
    void grabLost() override;

  private:
    X11Editor& editor;
  };
  void menuOutcome(const MenuOutcome& outcome);
  void syncMenuWindows();
  void dropMenuWindow();
  void paintMenus();
  void endMenu(int command, bool answer);

  // The message boxes (x11_editor_boxes.cpp).
public:
  struct BoxButton {
    const char* caption;
    presets::Reply reply;
  };

private:
  struct Box {
    std::string message, title;
    presets::MessageKind kind;
    std::function<void(presets::Reply)> answered;
    std::vector<std::string> lines;
    std::vector<BoxButton> buttons;
    int focused = 0;
    int width = 0, height = 0;
  };
  void showNextBox();
  void paintBox(Canvas& canvas);
  PixelRect boxRect() const;
  bool boxPointer(const PointerEvent& event);
  bool boxKey(const KeyEvent& event);
  void answerBox(presets::Reply reply);

  void paint();
  void compose(const PixelRect& r);

  X11EditorFiles files;
  FreeTypeText text;
  X11Connection connection;
  std::unique_ptr<X11Window> editorWindow;
  ControlSurface surface;
  EditorCore core;
  PixelBitmap background;
  PixelBitmap framePixels;
  std::vector<PixelRect> overlayDamage;
  int64_t paintedPixels = 0;

  int timerPeriod = 0;
  uint32_t timerDue = 0;

  std::unique_ptr<TextEntry> entry;
  ValueBoxControl* entryBox = nullptr;
  bool entryDragging = false;

  std::unique_ptr<DrawnMenu> menu;
  std::function<void(int)> menuChosen;
  std::vector<std::unique_ptr<MenuLevelEvents>> menuLevels;
  std::vector<std::unique_ptr<X11Window>> menuWindows;
  std::vector<PixelBitmap> menuPixels;
  std::vector<PixelRect> menuRects;

  std::vector<std::unique_ptr<Box>> boxes;  // the first is shown, the others wait their turn
  int boxPressed = -1;                      // the button held down, -1 none

  // The presets program's dialogs over this editor's window, from open() to close().
  std::unique_ptr<presets::ProgramDialogs> dialogs;

  std::vector<int> openers;  // xdg-open processes not yet reaped
  bool opened = false;
};
