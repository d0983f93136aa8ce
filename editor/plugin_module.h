// The module that holds the plug-in's resources: the editor and the presets dialogs load their
// images, templates and help path through it. The format's entry point sets it.
#pragma once

void* pluginModule();
void setPluginModule(void* module);
