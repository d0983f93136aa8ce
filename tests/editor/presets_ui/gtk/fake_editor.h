// The editor's side of the presets program, played by a test: a host's top-level X window with
// an editor window inside it (on a private Xvfb), the real client starting the real program,
// an idle that hears it out, and the user's real input through XTest.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Before Xlib, whose macros (None) would rename what the store declares.
#include "editor/presets_ui/dialog_client.h"

#include <X11/Xlib.h>

// A private X server for one test program; DISPLAY names it while it lives.
class PrivateDisplay {
public:
  PrivateDisplay();
  ~PrivateDisplay();
  const std::string& name() const { return display; }

private:
  int server = -1;
  std::string display;
};

class FakeEditor : public presets::DialogEvents {
public:
  // The host's top-level window at left, top (600 x 450).
  FakeEditor(const std::string& storePath, const std::string& program, int left = 200,
             int top = 150);
  ~FakeEditor() override;

  // DialogEvents: what the editor would do, recorded.
  void applyPresetData(const std::string& data) override { applied.push_back(data); }
  void currentPresetChanged(const presets::PresetKey& key) override {
    current = key;
    ++currentChanges;
  }
  std::string currentData() override {
    ++dataRequests;
    return settings;
  }
  void dialogClosed(presets::DialogKind, presets::Reply reply) override {
    closedWith = reply;
    ++closed;
  }

  // Opens a dialog as the editor's menu would, from the editor's current state.
  bool open(presets::DialogKind kind);
  bool message(presets::MessageKind kind, const std::string& text);
  // Runs the editor's idle (and the X events) for about this long, or until done() says so;
  // with holdIdle the editor's idle is not run (a host busy elsewhere), only the X events.
  void idleFor(int milliseconds, const std::function<bool()>& done = nullptr);
  // Idles until the request is over; false if it is not within the time.
  bool waitClosed(int milliseconds = 10000);
  // What the program's front window shows, by field name (title, focus, name.text, ...).
  std::map<std::string, std::string> query(int milliseconds = 5000);
  // Idles until the front window of the program has this title; false if it never comes.
  // (A message box may have the title of the window under it: the Manager's.)
  bool waitForTitle(const std::string& title, int milliseconds = 10000);
  // Idles until a message box of the program is in front; its text, or empty if none came.
  std::string waitForMessage(int milliseconds = 10000);

  // Real input: pointAt moves the pointer into the top-level X window titled title and gives
  // it the keyboard, as a window manager would; the keys then go to it.
  bool pointAt(const std::string& title);
  void type(const std::string& text);
  void key(const char* keysym, const char* modifier = nullptr);
  void click(int x, int y, int button = 1, int count = 1);
  // The X window of this editor's program titled title (0: none): the top one owned by this
  // editor's top-level window, directly or through another dialog; its WM_TRANSIENT_FOR and
  // its place.
  Window findWindow(const std::string& title);
  Window transientFor(Window window);
  bool geometry(Window window, int& x, int& y, int& width, int& height);
  // A PNG of the whole screen, for a person to look at.
  void screenshot(const std::string& path);

  Display* display = nullptr;
  Window topLevel = 0;
  Window editorWindow = 0;
  presets::DialogClient client;
  // The client the idle runs and the queries go through: this editor's own, or the one inside
  // the editor-side dialogs a test drives instead.
  presets::DialogClient* driven = &client;
  bool holdIdle = false;
  std::string storePath;
  std::string settings = "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
  presets::PresetKey current;
  int currentChanges = 0;
  int dataRequests = 0;
  int closed = 0;
  presets::Reply closedWith = presets::Reply::Cancel;
  std::vector<std::string> applied;
};

// The data line of the defaults with DelayL set to delay (in steps).
std::string dataLineWithDelay(int delay);
