// One test: a private X server, a store file where the Linux editor keeps it
// ($XDG_CONFIG_HOME/qzDelay/qzDelayVST.ini in a temporary folder), and a fake editor on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_editor.h"
#include "tests/editor/presets_ui/program_processes.h"
#include "tests/presets/store_sections.h"
#include "tests/presets/test_files.h"

constexpr char kAddTitle[] = "Add qz:Delay preset";
constexpr char kCaption[] = "qz:Delay Preset Manager";
constexpr char kManagerTitle[] = "qz:Delay Preset Manager";

class PresetsProgram : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A store file as the store writes it, so that one left unchanged keeps its bytes.
  static std::string storeFile(const std::string& sections) {
    return kPluginSection + "DefaultPreset=1\r\n" + sections;
  }
  void writeStore(const std::string& sections) { writeFile(storePath, storeFile(sections)); }
  std::string store() const { return readFile(storePath); }
  std::unique_ptr<FakeEditor> newEditor() {
    return std::make_unique<FakeEditor>(storePath, QZ_PRESETS_PROGRAM);
  }
  // Opens the dialog and waits for its window; fails the test when it does not come.
  void openAndWait(FakeEditor& editor, presets::DialogKind kind, const std::string& title);
  // A screenshot kept in the build tree for a person to look at.
  void screenshot(FakeEditor& editor, const std::string& name);

  std::unique_ptr<PrivateDisplay> server;
  TempFolder folder;
  std::string storePath;
  std::unique_ptr<FakeEditor> editor;
};
