#include "process_state.h"

#include <tlhelp32.h>

#include "report.h"

namespace {

BOOL CALLBACK countChild(HWND, LPARAM counter) {
  ++*reinterpret_cast<int*>(counter);
  return TRUE;
}

BOOL CALLBACK countTopLevel(HWND window, LPARAM counter) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<int*>(counter);
  EnumChildWindows(window, countChild, counter);
  return TRUE;
}

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

ProcessCounts takeProcessCounts() {
  ProcessCounts counts;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry))
      if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++counts.threads;
    CloseHandle(snapshot);
  }
  EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&counts.windows));
  GetProcessHandleCount(GetCurrentProcess(), &counts.handles);
  counts.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  counts.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  return counts;
}

void checkNothingLeft(const ProcessCounts& before, const ProcessCounts& after) {
  report::figure("threads %d -> %d, windows %d -> %d, handles %lu -> %lu, GDI objects %lu -> %lu, "
                 "USER objects %lu -> %lu", before.threads, after.threads, before.windows, after.windows,
                 before.handles, after.handles, before.gdiObjects, after.gdiObjects, before.userObjects,
                 after.userObjects);
  CHECK(after.threads == before.threads, "threads left behind: %d -> %d", before.threads, after.threads);
  CHECK(after.windows == before.windows, "windows left behind: %d -> %d", before.windows, after.windows);
  // A leak of one per cycle shows as growth by at least the cycle count.
  CHECK(after.handles < before.handles + 8, "handles grew %lu -> %lu", before.handles, after.handles);
  CHECK(after.gdiObjects <= before.gdiObjects + 2, "GDI objects grew %lu -> %lu", before.gdiObjects,
        after.gdiObjects);
  CHECK(after.userObjects <= before.userObjects + 2, "USER objects grew %lu -> %lu", before.userObjects,
        after.userObjects);
}

HWND createHostWindow(bool toolWindow) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = hostWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "qzValidatorHost";
    RegisterClassA(&wc);
    registered = true;
  }
  HWND window = CreateWindowExA(toolWindow ? WS_EX_TOOLWINDOW : 0, "qzValidatorHost", "host",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 560, 440, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  pumpMessages();
  return window;
}

HWND createContainer(HWND hostWindow) {
  return CreateWindowExA(0, "qzValidatorHost", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 540, 400,
                         hostWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
}

void pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
