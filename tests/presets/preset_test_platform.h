// The system's preset services with the message boxes, the editor's answer and the store
// folder replaced: the test reads each message and gives the answer.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "presets/preset_platform.h"

struct ShownMessage {
  presets::WindowHandle owner;
  std::string text;
  std::string title;
  presets::MessageKind kind;
};

class TestPlatform : public presets::SystemPresetPlatform {
public:
  presets::Reply showMessage(presets::WindowHandle owner, const char* text, const char* title,
                             presets::MessageKind kind) override {
    shown.push_back(ShownMessage{owner, text, title, kind});
    if (onMessage) onMessage();
    if (answers.empty())
      return kind == presets::MessageKind::Error ? presets::Reply::Ok : presets::Reply::No;
    presets::Reply answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool requestCurrentData(presets::WindowHandle, std::string& data) override {
    data = currentData;
    return !data.empty();
  }
  presets::StoreLocation storeLocation(const char*, presets::ModuleHandle) override {
    presets::StoreLocation location;
    location.fallbackFolder = folder;
    return location;
  }

  // Sees the files at the moment a save replaces the store; failReplace makes the replacing fail.
  bool replaceFile(const std::string& from, const std::string& to) override {
    ++replacements;
    if (beforeReplace) beforeReplace(from, to);
    return !failReplace && presets::SystemPresetPlatform::replaceFile(from, to);
  }

  // Runs once a file has been read (as another process saving just then would).
  presets::FileRead readWholeFile(const std::string& path, std::string& contents,
                                  presets::FileStamp& stamp) override {
    const presets::FileRead state = presets::SystemPresetPlatform::readWholeFile(path, contents,
                                                                                 stamp);
    ++reads;
    if (afterRead) afterRead();
    return state;
  }
  bool writeWholeFile(const std::string& path, const std::string& contents) override {
    ++writes;
    return presets::SystemPresetPlatform::writeWholeFile(path, contents);
  }
  // noLockFile can be neither opened nor made; every lock taken is noted.
  presets::LockOutcome lockFile(const std::string& path, int waitMs,
                                std::unique_ptr<presets::FileLock>& held) override {
    if (path == noLockFile) return presets::LockOutcome::NoFile;
    const presets::LockOutcome outcome = presets::SystemPresetPlatform::lockFile(path, waitMs,
                                                                                 held);
    if (outcome == presets::LockOutcome::Held) locked.push_back(path);
    return outcome;
  }

  std::function<void()> afterRead;
  std::function<void()> onMessage;
  std::string noLockFile;
  std::vector<std::string> locked;
  int reads = 0;
  int writes = 0;
  std::function<void(const std::string& from, const std::string& to)> beforeReplace;
  bool failReplace = false;
  int replacements = 0;
  std::vector<ShownMessage> shown;
  std::deque<presets::Reply> answers;
  std::string currentData;
  std::string folder;
};
