// What a plug-in leaves behind in the process: threads, windows, handles, GDI and USER
// objects. Taken before and after a run of cycles to show that everything went back.
#pragma once

#include <windows.h>

struct ProcessCounts {
  int threads = 0;
  int windows = 0;  // top-level windows of this process, with all their descendants
  DWORD handles = 0;
  DWORD gdiObjects = 0;
  DWORD userObjects = 0;
};

ProcessCounts takeProcessCounts();
// Prints both counts and fails for what grew: any thread or window, more than a few handles (the
// system's own caches), more than two GDI or USER objects.
void checkNothingLeft(const ProcessCounts& before, const ProcessCounts& after);

// A visible top-level window to parent editors to; tool-window style when asked.
HWND createHostWindow(bool toolWindow);
// A child container inside a host window, the way many hosts parent plug-in editors.
HWND createContainer(HWND hostWindow);
// Dispatches pending messages of this thread.
void pumpMessages();
