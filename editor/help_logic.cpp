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
