// A build without an editor offers no gui extension (the Linux build, until its editor lands),
// and has none to close.
#include "delay_clap.h"

const clap::PluginGui* guiExtension() { return nullptr; }

void DelayClap::guiDestroy() {}
