#include "plugin_module.h"

namespace {
void* moduleHandle = nullptr;
}

void* pluginModule() { return moduleHandle; }
void setPluginModule(void* module) { moduleHandle = module; }
