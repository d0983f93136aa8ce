// Answers the modal popup menus and message boxes that the plug-in opens on the test's own
// window thread: a timer, which the modal loops keep dispatching, finds the menu ("#32768") or
// dialog ("#32770"), records what it shows and answers it with keys or a button, so the
// product's own code paths run. Also a watchdog that ends a hanging test run.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct MenuEntry {
  std::string text;
  UINT command = 0;
  bool checked = false;
  bool separator = false;
  bool submenu = false;
};

struct MenuSeen {
  bool opened = false;
  std::vector<MenuEntry> entries;
};

// Runs open(), which is expected to track a popup menu on this thread, and chooses the entry
// with the given command (0: closes the menu with Escape). Returns what the menu showed.
MenuSeen answerMenu(const std::function<void()>& open, UINT command);

struct DialogSeen {
  bool opened = false;
  std::string title;
  std::string text;  // the texts of its static controls, joined by newlines
};

// Watches for a dialog or message box of this thread while open() runs and then while the
// messages are pumped for up to waitMs; presses the button with the given id.
DialogSeen answerDialog(const std::function<void()>& open, int button, int waitMs);

// Ends the process with a message when the scope is not left within the time.
class Watchdog {
public:
  Watchdog(const char* what, DWORD milliseconds);
  ~Watchdog();

private:
  static DWORD WINAPI watch(void* self);
  HANDLE done = nullptr;
  HANDLE thread = nullptr;
  const char* what;
  DWORD milliseconds;
};
