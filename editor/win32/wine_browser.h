// Wine's browser launcher as the help meets it: under Wine, a page the shell is given goes to
// the launcher whenever no Windows program opens HTML files, and the launcher, finding none of
// the Linux programs it tries, fails, while the shell reports success. Windows only;
// meaningful under Wine.
#pragma once

#include <string>
#include <vector>

// Whether the shell hands HTML pages to Wine's launcher: no Windows program opens them (the
// shell then falls back on the launcher), or the one that does is the launcher.
bool htmlGoesToWineLauncher();

// Runs Wine's launcher on a page and waits for its answer (it hands the page to a Linux
// program and returns at once). False when it found none of its programs to show it with.
bool openWithWineLauncher(const std::string& page);

// The programs the launcher tries: its registry list, else its own.
std::vector<std::string> wineLauncherPrograms();

// The Unix path Wine maps a Windows path to (its own conversion, looked up at run time); empty
// when it cannot say.
std::string unixPathOf(const std::string& windowsPath);
