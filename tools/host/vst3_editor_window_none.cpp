// The harness without a window system for the view (a build for a target without X11).
#include <cstdio>

#include "vst3_editor_window.h"

int runEditorWindow(vst3host::Module&, int, char**) {
  std::fprintf(stderr, "error: the editor command needs a build with X11 (or the Windows build)\n");
  return 2;
}
