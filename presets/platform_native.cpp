// The presets' system services in the native build: files through the C library (their lock in
// file_lock_posix.cpp), the user's store folder (store_folder_native.h), and no windows of their
// own: messages go to the standard error stream unless an editor's platform (a subclass) shows
// them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "preset_format.h"
#include "preset_platform.h"
#include "store_folder_native.h"

namespace presets {

Reply SystemPresetPlatform::showMessage(WindowHandle, const char* text, const char* title,
                                        MessageKind kind) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  return kind == MessageKind::Error ? Reply::Ok : Reply::No;
}

bool SystemPresetPlatform::requestCurrentData(WindowHandle, std::string&) { return false; }

StoreLocation SystemPresetPlatform::storeLocation(const char*, ModuleHandle) {
  StoreLocation location;
  location.fallbackFolder = userStoreFolder();
  return location;
}

std::string userStoreFolder() {
  if (const char* folder = std::getenv("QZ_PRESET_DIR")) return folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG's base directories are absolute paths only; a relative one is ignored.
  if (config && config[0] == '/') return std::string(config) + "/qzDelay";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/qzDelay";
  return "";
}

namespace {

// Plain stat() rather than std::filesystem: the modules that link the presets take in nothing of
// the C++ library they do not need (its filesystem part needs a newer C library than the rest).
bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool pathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Each missing folder of path made in turn, readable by the user alone, as XDG's base
// directories are to be made.
bool makeFolders(const std::string& path) {
  if (isDirectory(path)) return true;
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return isDirectory(path);
}

}  // namespace

SeedResult seedStoreFile(const std::string& folder, const std::string& factoryFile) {
  if (folder.empty()) return SeedResult::Failed;
  const std::string store = folder + "/" + kStoreFileName;
  if (pathExists(store)) return SeedResult::AlreadyThere;
  if (!makeFolders(folder)) return SeedResult::Failed;
  SystemPresetPlatform files;
  std::string contents;
  FileStamp stamp;
  if (files.readWholeFile(factoryFile, contents, stamp) != FileRead::Read)
    return SeedResult::Failed;
  // Written beside the store and moved into place, so that another instance seeding at the same
  // moment, or reading, never sees half a file; the first to arrive keeps its copy.
  const std::string temporary = store + ".seed." + std::to_string(getpid());
  if (!files.writeWholeFile(temporary, contents)) {
    files.removeFile(temporary);
    return SeedResult::Failed;
  }
  // link, unlike rename, never replaces a store that appeared meanwhile.
  const bool linked = link(temporary.c_str(), store.c_str()) == 0;
  files.removeFile(temporary);
  if (linked) return SeedResult::Seeded;
  return pathExists(store) ? SeedResult::AlreadyThere : SeedResult::Failed;
}

bool SystemPresetPlatform::fileExists(const std::string& path) { return isRegularFile(path); }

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
