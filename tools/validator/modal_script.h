// Plays host and user while the editor runs a modal loop on the window thread (a popup menu, a
// dialog, a message box): a thread timer, which every modal loop keeps dispatching, idles the
// editor and sets parameters on each tick as a host does, and runs the next step of a script
// once the window that step waits for has been up for a number of ticks. Steps post their
// input (keys, button clicks), so the product's own message handling ends its modal loops.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "plugin.h"
#include "signals.h"

constexpr int32_t kModalParams = 21;

// The host's share on the window thread: one effEditIdle and one parameter write per tick.
// It writes the even indices; a parameter thread of the check writes the odd ones.
struct HostTicks {
  Instance* fx = nullptr;
  Rng rng{1};
  float lastWrite[kModalParams] = {};
  bool written[kModalParams] = {};
  std::atomic<int64_t> ticks{0};
  int64_t idles = 0;
  int64_t writes = 0;
  void tick();
};

// A value for host writes that keeps the loop gain below 1 and the tempo source away from the
// host's tempo (which makes the engine rewrite the delays): equal to its last write afterwards.
float hostWriteValue(int32_t index, Rng& rng);
bool hostWrites(int32_t index);

class ModalScript {
public:
  using Action = std::function<void(HWND)>;
  explicit ModalScript(HostTicks& host) : host_(host) {}

  // Waits for a popup menu window, then for holdTicks more ticks, and runs the action.
  void onMenu(int holdTicks, Action action);
  // Waits for the topmost enabled dialog or message box with this title (and, when hasChild is
  // not 0, a child of that id), then holdTicks, then the action.
  void onDialog(const std::string& title, int hasChild, int holdTicks, Action action);
  // Runs the action after this many ticks whatever is open; window: the topmost menu or
  // dialog of this thread, or null.
  void afterTicks(int ticks, Action action);

  // Runs open() (which enters the modal loop) with the timer in place, then pumps until every
  // step ran or a step waited longer than its limit. Windows left open are dismissed and named.
  void run(const std::function<void()>& open);

  bool finished() const { return steps_.empty(); }
  std::vector<std::string> failures;
  // How long a step waits for its window before the script gives up.
  DWORD stepTimeoutMs = 6000;
  int64_t ticksWithModalUp = 0;  // host ticks while one of our menus or dialogs was up
  int stepsRun = 0;

private:
  enum class Kind { Menu, Dialog, After };
  struct Step {
    Kind kind;
    std::string title;
    int hasChild;
    int holdTicks;
    Action action;
  };
  static void CALLBACK timerProc(HWND, UINT, UINT_PTR, DWORD);
  void tick();
  HWND windowFor(const Step& step) const;

  HostTicks& host_;
  std::deque<Step> steps_;
  int seenFor_ = 0;
  DWORD waitingSince_ = 0;
  bool busy_ = false;
};

// Windows of this thread: the open popup menu, the topmost enabled dialog (null when none).
HWND openMenuWindow();
HWND topDialog();
// The menu when one is open, else the topmost enabled dialog.
HWND topModalWindow();
// A description of every menu or dialog window of this thread still open, empty when none.
std::string openModalWindows();
// Ends whatever menus and dialogs of this thread are open, the way a user gives up.
void dismissModalWindows();

// User input, posted.
void postKey(HWND window, UINT key);
void pressEscape(HWND window);  // to the focused control of a dialog, or to a menu
void clickDialogButton(HWND dialog, int id);
// Chooses the top-level menu entry whose text is text with the arrow keys and Enter; Escape
// when there is none. Returns the number of entries the menu showed.
int chooseMenuEntry(HWND menuWindow, const std::string& text);
int menuEntryCount(HWND menuWindow);
// Closes a menu, dialog or message box as a user gives up on it: No, else Cancel, else Escape
// (the Preset Manager, which has a save button but no Cancel with the id of one), else OK.
void dismissLikeUser(HWND window);

// Ends the process loudly when the window thread, the audio thread or the parameter thread
// stops making progress for stallSeconds: a deadlock would otherwise hang the section.
class Watchdog {
public:
  Watchdog(const std::atomic<int64_t>* counters[], const char* const names[], int count, int stallSeconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  static DWORD WINAPI watch(void* self);
  const std::atomic<int64_t>* counters_[4] = {};
  const char* names_[4] = {};
  int count_;
  int stallSeconds_;
  HANDLE done_;
  HANDLE thread_;
};
