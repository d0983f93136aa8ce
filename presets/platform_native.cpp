// The presets' system services in the native build: files through the C library (their lock in
// file_lock_posix.cpp), the folder named by QZ_PRESET_DIR, and no windows, so messages go to the
// standard error stream.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "preset_platform.h"

namespace presets {

Reply SystemPresetPlatform::showMessage(WindowHandle, const char* text, const char* title,
                                        MessageKind kind) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  return kind == MessageKind::Error ? Reply::Ok : Reply::No;
}

bool SystemPresetPlatform::requestCurrentData(WindowHandle, std::string&) { return false; }

StoreLocation SystemPresetPlatform::storeLocation(const char*, ModuleHandle) {
  StoreLocation location;
  if (const char* folder = std::getenv("QZ_PRESET_DIR")) location.fallbackFolder = folder;
  return location;
}

bool SystemPresetPlatform::fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// rename replaces an existing file in one step on the systems the native build runs on.
bool SystemPresetPlatform::replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void SystemPresetPlatform::removeFile(const std::string& path) { std::remove(path.c_str()); }

namespace {

FileStamp stampOfStat(const struct stat& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.writeTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                    static_cast<uint64_t>(info.st_mtim.tv_nsec);
  stamp.volume = static_cast<uint64_t>(info.st_dev);
  stamp.fileIndex = static_cast<uint64_t>(info.st_ino);
  return stamp;
}

}  // namespace

FileRead SystemPresetPlatform::readWholeFile(const std::string& path, std::string& contents,
                                             FileStamp& stamp) {
  contents.clear();
  stamp = FileStamp();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
  struct stat info;
  bool read = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  if (read) {
    stamp = stampOfStat(info);
    char chunk[65536];
    std::size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) contents.append(chunk, count);
    read = std::ferror(file) == 0;
  }
  std::fclose(file);
  if (!read) contents.clear();
  return read ? FileRead::Read : FileRead::Unreadable;
}

bool SystemPresetPlatform::writeWholeFile(const std::string& path, const std::string& contents) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
  return std::fclose(file) == 0 && ok;
}

FileStamp SystemPresetPlatform::stampOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return FileStamp();
  return stampOfStat(info);
}

LockOutcome SystemPresetPlatform::lockFile(const std::string& path, int waitMs,
                                           std::unique_ptr<FileLock>& held) {
  return lockFileExclusive(path, waitMs, held);
}

uint32_t SystemPresetPlatform::processId() { return static_cast<uint32_t>(getpid()); }

PresetPlatform& systemPresetPlatform() {
  static SystemPresetPlatform platform;
  return platform;
}

}  // namespace presets
