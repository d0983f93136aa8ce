#include "ui_driver.h"

#include <cstdio>

#include "tools/host/editor_host.h"

namespace {

constexpr UINT kPollMs = 20;

struct MenuJob {
  UINT command = 0;
  MenuSeen seen;
  bool answered = false;
} menuJob;

struct DialogJob {
  int button = IDOK;
  DialogSeen seen;
} dialogJob;

struct FoundWindow {
  const char* className;
  HWND window;
};

BOOL CALLBACK findVisibleOfClass(HWND window, LPARAM parameter) {
  auto* found = reinterpret_cast<FoundWindow*>(parameter);
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpA(name, found->className) == 0 && IsWindowVisible(window)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

HWND threadWindowOfClass(const char* className) {
  FoundWindow found = {className, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), findVisibleOfClass, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

std::vector<MenuEntry> readMenu(HMENU menu) {
  std::vector<MenuEntry> entries;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MenuEntry e;
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    e.text = text;
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    e.separator = (state & MF_SEPARATOR) != 0;
    e.checked = (state & MF_CHECKED) != 0;
    e.submenu = GetSubMenu(menu, i) != nullptr;
    e.command = e.submenu ? 0 : GetMenuItemID(menu, i);
    entries.push_back(e);
  }
  return entries;
}

void postKey(HWND window, UINT key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

void CALLBACK menuTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  if (menuJob.answered) return;
  HWND popup = threadWindowOfClass("#32768");
  if (!popup) return;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
  if (!menu) return;
  menuJob.answered = true;
  KillTimer(nullptr, timer);
  menuJob.seen.opened = true;
  menuJob.seen.entries = readMenu(menu);
  int downs = 0;
  bool found = false;
  for (const MenuEntry& e : menuJob.seen.entries) {
    if (e.separator) continue;
    ++downs;
    if (menuJob.command != 0 && e.command == menuJob.command) {
      found = true;
      break;
    }
  }
  if (!found) {
    postKey(popup, VK_ESCAPE);
    return;
  }
  for (int i = 0; i < downs; ++i) postKey(popup, VK_DOWN);
  postKey(popup, VK_RETURN);
}

std::string staticTexts(HWND dialog) {
  std::string texts;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "Static") != 0) continue;
    char text[1024] = {};
    GetWindowTextA(child, text, sizeof text);
    if (!text[0]) continue;
    if (!texts.empty()) texts += "\n";
    texts += text;
  }
  return texts;
}

void CALLBACK dialogTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (dialogJob.seen.opened) return;
  HWND dialog = threadWindowOfClass("#32770");
  if (!dialog) return;
  dialogJob.seen.opened = true;
  char title[256] = {};
  GetWindowTextA(dialog, title, sizeof title);
  dialogJob.seen.title = title;
  dialogJob.seen.text = staticTexts(dialog);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(dialogJob.button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, dialogJob.button)));
}

}  // namespace

MenuSeen answerMenu(const std::function<void()>& open, UINT command) {
  menuJob = MenuJob();
  menuJob.command = command;
  UINT_PTR timer = SetTimer(nullptr, 0, kPollMs, menuTimer);
  open();
  if (!menuJob.answered) KillTimer(nullptr, timer);
  pumpMessages(20);
  return menuJob.seen;
}

DialogSeen answerDialog(const std::function<void()>& open, int button, int waitMs) {
  dialogJob = DialogJob();
  dialogJob.button = button;
  UINT_PTR timer = SetTimer(nullptr, 0, kPollMs, dialogTimer);
  open();
  const DWORD end = GetTickCount() + static_cast<DWORD>(waitMs);
  while (!dialogJob.seen.opened && static_cast<int32_t>(GetTickCount() - end) < 0) pumpMessages(20);
  pumpMessages(50);
  KillTimer(nullptr, timer);
  return dialogJob.seen;
}

Watchdog::Watchdog(const char* what, DWORD milliseconds) : what(what), milliseconds(milliseconds) {
  done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread = CreateThread(nullptr, 0, watch, this, 0, nullptr);
}

Watchdog::~Watchdog() {
  SetEvent(done);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  CloseHandle(done);
}

DWORD WINAPI Watchdog::watch(void* self) {
  auto* dog = static_cast<Watchdog*>(self);
  if (WaitForSingleObject(dog->done, dog->milliseconds) == WAIT_TIMEOUT) {
    std::fprintf(stderr, "watchdog: %s did not finish within %lu ms\n", dog->what,
                 static_cast<unsigned long>(dog->milliseconds));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  return 0;
}
