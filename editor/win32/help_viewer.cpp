#include "help_viewer.h"

#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <mutex>
#include <new>
#include <utility>

#include "wine_browser.h"

namespace {

typedef HWND(WINAPI* HtmlHelpFunction)(HWND, LPCSTR, UINT, DWORD_PTR);
constexpr UINT kDisplayTopic = 0x0000;  // HH_DISPLAY_TOPIC
constexpr UINT kCloseAll = 0x0012;      // HH_CLOSE_ALL
// Thread message to the viewer thread: show the viewer again.
constexpr UINT kShowAgainMessage = WM_APP + 0x3A6;

// A viewer that renders pages holds a page view of this class within a few hundred
// milliseconds; one that has none after this long cannot show the file (Wine without its HTML
// engine shows an empty frame).
const char kPageViewClass[] = "Internet Explorer_Server";
constexpr DWORD kPageViewWaitMs = 4000;

struct HelpRequest {
  HWND reportTo;
  std::string path;
  std::string page;
  HMODULE self;  // keeps this library loaded while the thread runs
};

std::atomic<DWORD> viewerThreadId{0};
std::mutex failureLock;
HelpFailure failure;

bool hasDescendantOfClass(HWND window, const char* className) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, className) == 0 || hasDescendantOfClass(child, className)) return true;
  }
  return false;
}

void reportFailure(const HelpRequest& request, bool noBrowser) {
  {
    std::lock_guard<std::mutex> hold(failureLock);
    failure.noBrowser = noBrowser;
    failure.path = noBrowser ? request.page : request.path;
  }
  PostMessageA(request.reportTo, kHelpFailedMessage, 0, 0);
}

void bringToFront(HWND viewer) {
  if (!IsWindow(viewer)) return;
  if (IsIconic(viewer)) ShowWindow(viewer, SW_RESTORE);
  SetForegroundWindow(viewer);
}

// Runs the viewer's messages until its window is gone. False when it could not show the file.
bool runViewer(HtmlHelpFunction htmlHelp, const std::string& path) {
  HWND viewer = htmlHelp(nullptr, path.c_str(), kDisplayTopic, 0);
  if (!viewer) return false;
  const DWORD start = GetTickCount();
  bool rendering = false;
  while (IsWindow(viewer)) {
    if (!rendering) {
      rendering = hasDescendantOfClass(viewer, kPageViewClass);
      if (!rendering && GetTickCount() - start > kPageViewWaitMs) {
        htmlHelp(nullptr, nullptr, kCloseAll, 0);
        if (IsWindow(viewer)) DestroyWindow(viewer);
        return false;
      }
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, rendering ? INFINITE : 100, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!message.hwnd && message.message == kShowAgainMessage) {
        bringToFront(viewer);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return true;
}

enum class PageShown { Shown, NotShown, NoBrowser };

// The page goes to whatever program the system opens HTML files with; under Wine that is the
// Linux desktop's browser, through Wine's launcher. The launcher fails without a word when it
// finds none of its programs, and the shell reports success all the same: where the page would
// go to it, it is run here and its answer counts. The shell may use COM and either may take a
// moment to start the program, which is why this runs here and not on the editor's thread.
PageShown openInBrowser(const std::string& page) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  PageShown shown;
  if (htmlGoesToWineLauncher()) {
    shown = openWithWineLauncher(page) ? PageShown::Shown : PageShown::NoBrowser;
  } else {
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    shown = result > 32 ? PageShown::Shown : PageShown::NotShown;
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return shown;
}

DWORD WINAPI viewerThread(void* parameter) {
  HelpRequest* request = static_cast<HelpRequest*>(parameter);
  HMODULE self = request->self;
  const PageShown page = request->page.empty() ? PageShown::NotShown : openInBrowser(request->page);
  bool shown = page == PageShown::Shown;
  // With no browser there the page is named to the user: the viewer would show an empty frame.
  if (page == PageShown::NotShown) {
    if (HMODULE control = LoadLibraryA("hhctrl.ocx")) {
      auto htmlHelp = reinterpret_cast<HtmlHelpFunction>(
          reinterpret_cast<void*>(GetProcAddress(control, "HtmlHelpA")));
      if (htmlHelp) shown = runViewer(htmlHelp, request->path);
      // The HTML Help control stays loaded: its own threads may still be winding down.
    }
  }
  if (!shown) reportFailure(*request, page == PageShown::NoBrowser);
  delete request;
  viewerThreadId = 0;
  if (self) FreeLibraryAndExitThread(self, 0);
  return 0;
}

HMODULE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&viewerThread), &module);
  return module;
}

}  // namespace

bool startHelpViewer(HWND reportTo, const std::string& path, const std::string& page) {
  if (DWORD running = viewerThreadId.load()) {
    if (PostThreadMessageA(running, kShowAgainMessage, 0, 0)) return true;
  }
  HelpRequest* request = new (std::nothrow) HelpRequest{reportTo, path, page, thisModule()};
  if (!request) return false;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, viewerThread, request, CREATE_SUSPENDED, &id);
  if (!thread) {
    if (request->self) FreeLibrary(request->self);
    delete request;
    return false;
  }
  viewerThreadId = id;
  ResumeThread(thread);
  CloseHandle(thread);
  return true;
}

HelpFailure takeHelpFailure() {
  std::lock_guard<std::mutex> hold(failureLock);
  HelpFailure taken;
  std::swap(taken, failure);
  return taken;
}
