// The windows of the calling thread by class, as the programs that drive menus and dialogs
// under Wine look for them (popup menus "#32768", dialogs and message boxes "#32770").
#pragma once

#include <windows.h>

inline bool hasClass(HWND window, const char* name) {
  char text[64] = "";
  GetClassNameA(window, text, sizeof text);
  return lstrcmpiA(text, name) == 0;
}

struct ThreadWindowSearch {
  const char* className;
  bool enabledOnly;
  HWND found;
};

inline BOOL CALLBACK findThreadWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ThreadWindowSearch*>(data);
  if (!IsWindowVisible(window) || !hasClass(window, search->className)) return TRUE;
  if (search->enabledOnly && !IsWindowEnabled(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible window of this thread of that class (enabled too, when enabledOnly); null if none.
inline HWND findOnThread(const char* className, bool enabledOnly) {
  ThreadWindowSearch search{className, enabledOnly, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), findThreadWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
