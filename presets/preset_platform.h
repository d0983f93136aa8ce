// What the presets need from the system, in one place: whole files, a lock across processes,
// message boxes, the editor's current settings and where the store file lives. The product uses the real Win32
// services; tests replace the message boxes to read the text and give the answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "file_lock.h"

namespace presets {

using WindowHandle = void*;  // HWND
using ModuleHandle = void*;  // HMODULE

// EDITORM_GETDATA, sent to the editor window for the current settings: word parameter the
// address of a char* that the editor sets to a new[] text of the current data line, which the
// receiver then owns and frees with delete[]; long parameter 0.
constexpr unsigned kEditorGetDataMessage = 10900;

// Error boxes carry the error icon and an OK button, questions the question icon.
enum class MessageKind { Error, YesNo, YesNoCancel };
enum class Reply { Ok, Yes, No, Cancel };

// What the registry and the module say about the install folder.
struct StoreLocation {
  bool hasPluginPath = false;  // "PluginPath" of the plug-in's class key
  std::string pluginPath;
  bool hasServerPath = false;  // default value of its "\InProcserver32" subkey
  std::string serverPath;
  std::string fallbackFolder;  // the plug-in's own folder (native build: QZ_PRESET_DIR); may be empty
};

// What tells one state of a file from another, and one file from another: its size and last
// write, and the volume and index that name the file itself whatever path reaches it.
struct FileStamp {
  bool exists = false;
  uint64_t size = 0;
  uint64_t writeTime = 0;
  uint64_t volume = 0;
  uint64_t fileIndex = 0;
  bool operator==(const FileStamp& other) const {
    return exists == other.exists && size == other.size && writeTime == other.writeTime &&
           volume == other.volume && fileIndex == other.fileIndex;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
  bool sameFileAs(const FileStamp& other) const {
    return exists && other.exists && volume == other.volume && fileIndex == other.fileIndex;
  }
};

enum class FileRead { Read, Missing, Unreadable };

class PresetPlatform {
public:
  virtual ~PresetPlatform() = default;
  // Modal, owned by owner (none when null); returns the button pressed.
  virtual Reply showMessage(WindowHandle owner, const char* text, const char* title,
                            MessageKind kind) = 0;
  // Asks the editor window for the data line of the current settings; false when none came.
  virtual bool requestCurrentData(WindowHandle owner, std::string& data) = 0;
  // identifier is the class key path under HKEY_LOCAL_MACHINE; module the plug-in's module.
  virtual StoreLocation storeLocation(const char* identifier, ModuleHandle module) = 0;

  // Files, for saving the store in one step: whether path names an existing file; from moved
  // over to, replacing it at once (false when it could not be); a file removed, if there is one.
  virtual bool fileExists(const std::string& path) = 0;
  virtual bool replaceFile(const std::string& from, const std::string& to) = 0;
  virtual void removeFile(const std::string& path) = 0;
  // The whole file in one read, with the stamp of what was read.
  virtual FileRead readWholeFile(const std::string& path, std::string& contents,
                                 FileStamp& stamp) = 0;
  // A new file (or one emptied first) holding contents, on the disk when this returns true.
  virtual bool writeWholeFile(const std::string& path, const std::string& contents) = 0;
  // The file's stamp as it is now; exists is false when there is no file.
  virtual FileStamp stampOf(const std::string& path) = 0;
  // The exclusive lock on path across processes (lockFileExclusive), waiting up to waitMs.
  virtual LockOutcome lockFile(const std::string& path, int waitMs,
                               std::unique_ptr<FileLock>& held) = 0;
  // This process's number, which no other running process has: it names the files it makes.
  virtual uint32_t processId() = 0;
};

// The build's own: the file API, MessageBoxA, SendMessageA and the registry on Windows; the C
// library and the user's store folder natively (store_folder_native.h), where a program without
// windows has its messages go to the standard error stream and its questions answered No, and
// an editor's own platform, derived from this one, shows them and gives the current data.
class SystemPresetPlatform : public PresetPlatform {
public:
  Reply showMessage(WindowHandle owner, const char* text, const char* title,
                    MessageKind kind) override;
  bool requestCurrentData(WindowHandle owner, std::string& data) override;
  StoreLocation storeLocation(const char* identifier, ModuleHandle module) override;
  bool fileExists(const std::string& path) override;
  bool replaceFile(const std::string& from, const std::string& to) override;
  void removeFile(const std::string& path) override;
  FileRead readWholeFile(const std::string& path, std::string& contents, FileStamp& stamp) override;
  bool writeWholeFile(const std::string& path, const std::string& contents) override;
  FileStamp stampOf(const std::string& path) override;
  LockOutcome lockFile(const std::string& path, int waitMs,
                       std::unique_ptr<FileLock>& held) override;
  uint32_t processId() override;
};

PresetPlatform& systemPresetPlatform();

}  // namespace presets
