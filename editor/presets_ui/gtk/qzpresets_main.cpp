// qzpresets: the presets dialogs of the editor on Linux, a program of its own so that no GUI
// toolkit is loaded into the host's process. The editor starts it for one request (the add-preset
// dialog, the update question, the Preset Manager or a message box) with its standard input and
// output connected to the editor; it works on the store file with the same store code as the
// editor, and ends when the request is done, when the editor closes its side, or with the host.
//   qzpresets add|update|manager|message --store FILE [--window XID] [--display NAME]
//             [--parent PID] [--data LINE] [--current-name N --current-bank B --current-data D]
//             [--kind error|yesno|yesnocancel --title T --text T]
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/presets_ui/dialog_protocol.h"
#include "editor_link.h"
#include "gtk_platform.h"
#include "preset_flows.h"

namespace {

// The program never outlives the host: the system ends it with its parent (and a parent that
// is gone already before this point ends it here).
void endWithParent(int64_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (parent != 0 && static_cast<int64_t>(getppid()) != parent) _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace presets;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  DialogRequest request;
  std::string error;
  if (!parseDialogArguments(arguments, request, error)) {
    std::fprintf(stderr, "%s: %s\n", kPresetsProgramName, error.c_str());
    return 2;
  }
  endWithParent(request.parentProcess);
  signal(SIGPIPE, SIG_IGN);
  // The standard output is the editor's line: whatever else is printed goes to the error stream.
  const int toEditor = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  if (!request.display.empty()) setenv("DISPLAY", request.display.c_str(), 1);
  // The editor's window is an X window: the dialogs are X windows too, whatever the desktop.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: cannot open the display\n", kPresetsProgramName);
    return 1;
  }
  EditorLink link(STDIN_FILENO, toEditor);
  OwnerWindow owner(request.editorWindow);
  GtkPresetPlatform platform(link, owner, request.storePath, request.data);
  runRequest(platform, request);
  link.send({kVerbDone, {}});
  return 0;
}
