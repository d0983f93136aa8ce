// The HTML Help viewer, run on a thread of its own so that a viewer that blocks (a missing or
// broken HTML engine, an installer prompt) can never stop the editor's window thread.
#pragma once

#include <windows.h>

#include <string>

// Posted to the window given to startHelpViewer when the help could not be shown: the viewer
// could not show the file (the system has no HTML Help control, HtmlHelpA returned no window,
// or the viewer has no page view to render the file with), or, under Wine, its browser
// launcher found no program to show the page with. takeHelpFailure says which and gives the
// path that was tried.
constexpr UINT kHelpFailedMessage = WM_APP + 0x3A5;

struct HelpFailure {
  bool noBrowser = false;  // path is the page that Wine's launcher could not show
  std::string path;        // empty when no failure waits
};

// Starts the viewer for a help file that exists. False when no thread could be started.
// While a viewer runs, a further call brings its window to the front. With a page (a plain HTML
// page that exists), the page is handed to the desktop's browser instead, and the viewer is
// the fallback when no program takes it; when Wine's launcher finds no browser, that is
// reported (an empty viewer would say nothing).
bool startHelpViewer(HWND reportTo, const std::string& path, const std::string& page = "");

// The last failure reported with kHelpFailedMessage, once.
HelpFailure takeHelpFailure();
