// Real files in a private temporary folder, removed with the fixture.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

class TempFolder {
public:
  TempFolder() {
    std::random_device seed;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("qz-presets-" + std::to_string(seed()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string folder() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& contents) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(contents.data(), 1, contents.size(), file);
  std::fclose(file);
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string readFile(const std::string& path) {
  std::string contents;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return contents;
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) contents.append(chunk, count);
  std::fclose(file);
  return contents;
}

// Control bytes shown as \xNN, line ends as \r and \n, so that a failed comparison is readable.
inline std::string visible(const std::string& text) {
  std::string shown;
  char escape[8];
  for (unsigned char c : text) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c < 32 || c > 126) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      shown += escape;
    } else
      shown += static_cast<char>(c);
  }
  return shown;
}
