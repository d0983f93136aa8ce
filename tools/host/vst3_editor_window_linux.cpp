// No view on Linux yet: the plug-in's Linux editor is still to come.
#include <cstdio>

#include "vst3_editor_window.h"

int runEditorWindow(vst3host::Module&, int, char**) {
  std::fprintf(stderr, "error: the editor command needs the Windows build\n");
  return 2;
}
