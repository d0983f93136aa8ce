// Where the help file is looked for: the plug-in's folder from the registry (the same two
// values as the preset store file), else the folder of the plug-in's own library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "presets/preset_platform.h"

constexpr char kHelpFileName[] = "OrvaneqzDelay.chm";
// The same pages as plain HTML, in a folder beside the help file, for systems whose help viewer
// cannot show the compiled file (Wine without its HTML engine).
constexpr char kHelpPagesFolder[] = "OrvaneqzDelay-help";
constexpr char kHelpFirstPage[] = "index.html";
// The help path buffer holds 259 characters and the terminator.
constexpr std::size_t kHelpPathChars = 260;

// The help file's full path from what the registry and the module say; empty when nothing
// names a folder.
std::string helpFilePath(const presets::StoreLocation& location);

// Whether the path fits the help path buffer.
bool helpPathFits(const std::string& path);

// "Unable to open the Orvane:qz Delay help file:\n<path>": the file is not there.
std::string helpErrorText(const std::string& path);
// The file is there but the viewer showed no page of it.
std::string helpViewerErrorText(const std::string& path);

// The first plain HTML page beside the help file at helpFile.
std::string helpPagePath(const std::string& helpFile);

// Under Wine the plain pages go to Wine's browser launcher, which tries a list of Linux programs
// and fails when none of them is there. The programs it tries, from its registry value
// ("Browsers" under HKCU\Software\Wine\WineBrowser, data as read, commas or NULs between
// entries; the list ends at the first empty entry) or, when there is no such value, its own
// list. Each entry is a command line whose first blank-separated word is the program.
std::vector<std::string> wineBrowserPrograms(const std::string* registryValue);
// Wine's launcher found none of `programs`: the help page's path, for the user to open by hand.
std::string helpNoBrowserText(const std::string& pagePath,
                              const std::vector<std::string>& programs);
