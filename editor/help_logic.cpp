#include "help_logic.h"

std::string helpFilePath(const presets::StoreLocation& location) {
  // An empty "PluginPath" names no folder, as for the store file.
  if (location.hasPluginPath && !location.pluginPath.empty()) {
    const std::string& folder = location.pluginPath;
    return folder + (folder.back() == '\\' ? "" : "\\") + kHelpFileName;
  }
  if (location.hasServerPath) {
    const std::string& library = location.serverPath;
    const std::size_t slash = library.find_last_of('\\');
    if (slash == std::string::npos) return library;
    return library.substr(0, slash + 1) + kHelpFileName;
  }
  if (!location.fallbackFolder.empty()) {
    const std::string& folder = location.fallbackFolder;
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' ? "" : "\\") + kHelpFileName;
  }
  return "";
}

bool helpPathFits(const std::string& path) { return path.size() < kHelpPathChars; }

std::string helpErrorText(const std::string& path) {
  return "Unable to open the Orvane:qz Delay help file:\n" + path;
}

std::string helpViewerErrorText(const std::string& path) {
  return "The help viewer could not show the Orvane:qz Delay help file:\n" + path;
}

std::string helpPagePath(const std::string& helpFile) {
  const std::size_t slash = helpFile.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "" : helpFile.substr(0, slash + 1);
  return folder + kHelpPagesFolder + "\\" + kHelpFirstPage;
}

namespace {

// The launcher's own list, when the registry gives none (Wine 8).
const char* const kWineBrowserDefaults[] = {"xdg-open", "/usr/bin/open", "firefox", "konqueror",
                                            "mozilla",  "opera",         "dillo"};

}  // namespace

std::vector<std::string> wineBrowserPrograms(const std::string* registryValue) {
  std::vector<std::string> programs;
  if (!registryValue) {
    for (const char* name : kWineBrowserDefaults) programs.push_back(name);
    return programs;
  }
  std::string entry;
  for (size_t i = 0; i <= registryValue->size(); ++i) {
    const char c = i < registryValue->size() ? (*registryValue)[i] : '\0';
    if (c != ',' && c != '\0') {
      entry += c;
      continue;
    }
    if (entry.empty()) break;
    programs.push_back(entry.substr(0, entry.find(' ')));
    entry.clear();
  }
  return programs;
}

std::string helpNoBrowserText(const std::string& pagePath,
                              const std::vector<std::string>& programs) {
  std::string names;
  for (const std::string& program : programs) {
    if (program.empty()) continue;
    names += (names.empty() ? "" : ", ") + program;
  }
  if (names.empty()) names = "none listed";
  return "No web browser was found to show the Orvane:qz Delay help: Wine's browser launcher "
         "found none of the programs it tries (" +
         names + "). Open this page in your browser:\n" + pagePath;
}
