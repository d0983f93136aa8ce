#include "ui_driver.h"

#include "tests/common/thread_windows.h"

namespace {

constexpr UINT kTickMs = 15;
constexpr DWORD kStepTimeoutMs = 6000;
constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU
UiDriver* activeDriver = nullptr;

void postKey(HWND window, UINT key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

UiDriver::UiDriver() {
  activeDriver = this;
  timer = SetTimer(nullptr, 0, kTickMs, tick);
  waitingSince = GetTickCount();
}

UiDriver::~UiDriver() {
  KillTimer(nullptr, timer);
  activeDriver = nullptr;
}

void UiDriver::onDialog(const std::string& title, Action action, int hasChild, int lacksChild) {
  steps.push_back(Step{Kind::Dialog, title, hasChild, lacksChild, std::move(action)});
}

void UiDriver::onMenu(Action action) {
  steps.push_back(Step{Kind::Menu, "", 0, 0, std::move(action)});
}

void CALLBACK UiDriver::tick(HWND, UINT, UINT_PTR, DWORD) {
  if (activeDriver) activeDriver->runTick();
}

HWND UiDriver::topDialog() const { return findOnThread("#32770", true); }
HWND UiDriver::menuWindow() const { return findOnThread("#32768", false); }

bool UiDriver::matches(const Step& step, HWND window) const {
  if (!window) return false;
  if (!step.title.empty() && textOf(window) != step.title) return false;
  if (step.hasChild && !GetDlgItem(window, step.hasChild)) return false;
  if (step.lacksChild && GetDlgItem(window, step.lacksChild)) return false;
  return true;
}

void UiDriver::runTick() {
  if (busy) return;
  busy = true;
  HWND menu = menuWindow();
  HWND dialog = menu ? nullptr : topDialog();
  if (!steps.empty()) {
    const Step& step = steps.front();
    HWND window = step.kind == Kind::Menu ? menu : dialog;
    if (matches(step, window)) {
      Action action = std::move(steps.front().action);
      steps.pop_front();
      ++stepNumber;
      waitingSince = GetTickCount();
      action(window);
      busy = false;
      return;
    }
  }
  if ((menu || dialog || !steps.empty()) && GetTickCount() - waitingSince > kStepTimeoutMs) {
    if (menu || dialog) {
      failures.push_back("step " + std::to_string(stepNumber + 1) + " not reached; open: " +
                         (menu ? std::string("a menu") : "dialog \"" + textOf(dialog) + "\""));
      dismissEverything();
    }
    waitingSince = GetTickCount();
  }
  busy = false;
}

void UiDriver::dismissEverything() {
  steps.clear();
  if (menuWindow()) EndMenu();
  if (HWND dialog = topDialog()) EndDialog(dialog, IDCANCEL);
}

void clickButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void setText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextA(dialog, id, text.c_str());
}

std::string textOf(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string dialogText(HWND dialog, int id) { return textOf(GetDlgItem(dialog, id)); }

std::string messageBoxText(HWND box) { return dialogText(box, 0xFFFF); }

HMENU menuOf(HWND menuWindow) {
  return reinterpret_cast<HMENU>(SendMessageA(menuWindow, kGetMenuHandle, 0, 0));
}

std::vector<std::string> menuTexts(HMENU menu) {
  std::vector<std::string> texts;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[256] = "";
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      texts.push_back("-");
      continue;
    }
    std::string entry = text;
    if (state & MF_CHECKED) entry = "*" + entry;
    if (state & MF_GRAYED) entry = "~" + entry;
    if (GetSubMenu(menu, i)) entry += " >";
    texts.push_back(entry);
  }
  return texts;
}

void chooseMenuPath(HWND menuWindow, const std::vector<std::string>& path) {
  HMENU menu = menuOf(menuWindow);
  bool first = true;
  for (std::size_t level = 0; level < path.size() && menu; ++level) {
    int count = GetMenuItemCount(menu);
    int steps = first ? 1 : 0;  // the top menu starts with nothing selected
    int position = -1;
    for (int i = 0; i < count; ++i) {
      char text[256] = "";
      GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
      if (path[level] == text) {
        position = i;
        break;
      }
      if (!(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR)) ++steps;
    }
    if (position < 0) {
      cancelMenu(menuWindow);
      return;
    }
    for (int i = 0; i < steps; ++i) postKey(menuWindow, VK_DOWN);
    HMENU submenu = GetSubMenu(menu, position);
    if (submenu && level + 1 < path.size()) {
      postKey(menuWindow, VK_RIGHT);
    } else {
      postKey(menuWindow, VK_RETURN);
    }
    menu = submenu;
    first = false;
  }
}

void cancelMenu(HWND) { EndMenu(); }

std::string treeText(HWND tree, HTREEITEM item) {
  char text[256] = "";
  TVITEMA entry = {};
  entry.mask = TVIF_TEXT;
  entry.hItem = item;
  entry.pszText = text;
  entry.cchTextMax = sizeof text;
  TreeView_GetItem(tree, &entry);
  return text;
}

HTREEITEM treeItem(HWND tree, const std::vector<std::string>& path) {
  HTREEITEM item = TreeView_GetRoot(tree);
  for (std::size_t level = 0; level < path.size(); ++level) {
    if (level > 0) item = TreeView_GetChild(tree, item);
    while (item && treeText(tree, item) != path[level]) item = TreeView_GetNextSibling(tree, item);
    if (!item) return nullptr;
  }
  return item;
}

namespace {
void outline(HWND tree, HTREEITEM item, int depth, std::string& out) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    out += std::string(depth * 2, ' ') + treeText(tree, item) + "\n";
    outline(tree, TreeView_GetChild(tree, item), depth + 1, out);
  }
}
}  // namespace

std::string treeOutline(HWND tree) {
  std::string out;
  outline(tree, TreeView_GetRoot(tree), 0, out);
  return out;
}

void postTreeClick(HWND tree, HTREEITEM item, UINT down, UINT up, bool doubleClick) {
  TreeView_EnsureVisible(tree, item);
  RECT rect = {};
  TreeView_GetItemRect(tree, item, &rect, TRUE);
  LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  WPARAM keys = down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON;
  PostMessageA(tree, down, keys, point);
  PostMessageA(tree, up, 0, point);
  if (doubleClick) {
    PostMessageA(tree, down == WM_RBUTTONDOWN ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK, keys, point);
    PostMessageA(tree, up, 0, point);
  }
}
