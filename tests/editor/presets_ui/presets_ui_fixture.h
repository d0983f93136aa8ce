// A store over a store file in a private folder, owned by a real top-level window that plays
// the editor's part (it answers the current-settings request), with every message box shown for
// real and recorded on the way.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/presets_ui/presets_ui.h"
#include "presets/preset_store.h"
#include "tests/editor/presets_ui/ui_driver.h"
#include "tests/presets/test_files.h"

constexpr char kDefaultLine[] =
    "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
constexpr char kCurrentLine[] =
    "1234,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
constexpr char kCaption[] = "qz:Delay Preset Manager";

struct ShownBox {
  std::string text;
  std::string title;
  presets::MessageKind kind;
  HWND owner;
};

class RecordingPlatform : public presets::SystemPresetPlatform {
public:
  presets::Reply showMessage(presets::WindowHandle owner, const char* text, const char* title,
                             presets::MessageKind kind) override {
    shown.push_back(ShownBox{text, title, kind, static_cast<HWND>(owner)});
    return SystemPresetPlatform::showMessage(owner, text, title, kind);
  }
  presets::StoreLocation storeLocation(const char*, presets::ModuleHandle) override {
    presets::StoreLocation location;
    location.fallbackFolder = folder;
    return location;
  }
  std::vector<ShownBox> shown;
  std::string folder;
};

struct PresetSpec {
  std::string name;
  std::string bank;
  std::string data = kDefaultLine;
  int version = 1;
};

class PresetsUi : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the store file with these presets, in this order.
  void writeStore(const std::vector<PresetSpec>& presets, const std::string& extra = "");
  presets::PresetStore& loadStore();
  std::string storeKey(const std::string& section, const std::string& key) const;
  std::string storePath() const { return folder.file("qzDelayVST.ini"); }
  int32_t idOf(const std::string& name);
  // The presets of the list in use as "bank/name" in list order.
  std::vector<std::string> listed();
  // Answers the next message box with the expected text by clicking button.
  void answerBox(const std::string& text, int button);
  void expectNoFailures();

  TempFolder folder;
  RecordingPlatform platform;
  HWND owner = nullptr;
  std::unique_ptr<presets::PresetStore> store;
  std::unique_ptr<UiDriver> driver;
};

// The real editor menu: the two fixed entries, then the store's own.
HMENU makeEditorMenu(presets::PresetStore& store);
// Tracks menu at owner's top-left corner the way the editor does, returning the command.
int trackMenu(HMENU menu, HWND owner);
