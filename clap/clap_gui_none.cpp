// A build without an editor offers no gui extension (a Linux build without the Linux editor),
// and has none to close.
#include "delay_clap.h"

const clap::PluginGui* guiExtension() { return nullptr; }
const void* guiIdleExtension(const char*) { return nullptr; }

void DelayClap::guiDestroy() {}
