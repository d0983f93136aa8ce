// The library's own module handle, through which the editor and dialogs load resources.
#pragma once

void* pluginModule();
void setPluginModule(void* module);
