// Answers the modal windows that the code under test opens: a thread timer on the test's own
// thread, dispatched by every modal loop (dialogs, message boxes, popup menus), runs one step
// of a script each time the window the step waits for is the topmost one. Steps post their
// input (clicks, keys) so that the product's own message handling runs in its own loop.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class UiDriver {
public:
  enum class Kind { Dialog, Menu };
  using Action = std::function<void(HWND)>;

  UiDriver();
  ~UiDriver();

  // Waits for the topmost enabled dialog (class #32770) whose title is title (any when empty)
  // and which has, or has not, a child with the id hasChild (0: no test).
  void onDialog(const std::string& title, Action action, int hasChild = 0, int lacksChild = 0);
  // Waits for a popup menu window (class #32768).
  void onMenu(Action action);

  // Runs immediately in the current modal loop: true when every step ran.
  bool finished() const { return steps.empty(); }
  // Steps that timed out, with whatever was dismissed to get out.
  std::vector<std::string> failures;

private:
  struct Step {
    Kind kind;
    std::string title;
    int hasChild;
    int lacksChild;
    Action action;
  };
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
  void runTick();
  HWND topDialog() const;
  HWND menuWindow() const;
  bool matches(const Step& step, HWND window) const;
  void dismissEverything();

  std::deque<Step> steps;
  UINT_PTR timer = 0;
  DWORD waitingSince = 0;
  int stepNumber = 0;
  bool busy = false;
};

// Small input helpers, all posted.
void clickButton(HWND dialog, int id);
void setText(HWND dialog, int id, const std::string& text);
std::string textOf(HWND window);
std::string dialogText(HWND dialog, int id);
// The text of a message box.
std::string messageBoxText(HWND box);

// Popup menus: the HMENU behind a menu window, and a choice by the texts of the entries on the
// way (a submenu's text, then its entry's text), made with the arrow keys and Enter.
HMENU menuOf(HWND menuWindow);
std::vector<std::string> menuTexts(HMENU menu);
void chooseMenuPath(HWND menuWindow, const std::vector<std::string>& path);
void cancelMenu(HWND menuWindow);

// Tree views.
HTREEITEM treeItem(HWND tree, const std::vector<std::string>& path);
std::string treeText(HWND tree, HTREEITEM item);
// The texts under item, one line per entry, children indented by two spaces.
std::string treeOutline(HWND tree);
void postTreeClick(HWND tree, HTREEITEM item, UINT down, UINT up, bool doubleClick);
