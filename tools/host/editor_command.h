// The harness's `editor` command (Windows only).
#pragma once

#include "host_core.h"

// `qzhost editor <plugin.dll> [options]`; argv as given to main.
int runEditorCommand(int argc, char** argv, PluginLoader loader);
