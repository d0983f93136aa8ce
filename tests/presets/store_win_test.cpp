// The store's system pieces under Wine: the registry lookup of the store file and its
// fallback to the plug-in's own folder, and a real owner window answering EDITORM_GETDATA.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "presets/preset_store.h"
#include "test_files.h"

namespace {

using presets::PresetStore;

// The real services with the message boxes recorded instead of shown.
class RecordingPlatform : public presets::SystemPresetPlatform {
public:
  presets::Reply showMessage(presets::WindowHandle, const char* text, const char*,
                             presets::MessageKind) override {
    shown.push_back(text);
    return presets::Reply::No;
  }
  std::vector<std::string> shown;
};

// A class key of its own for each test, so that no other program's lookup meets it.
class RegistryKey {
public:
  RegistryKey() {
    std::random_device seed;
    path = "SOFTWARE\\Classes\\CLSID\\{qz-presets-test-" + std::to_string(seed()) + "}";
  }
  ~RegistryKey() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (path + "\\InProcserver32").c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
  }
  void set(const std::string& subkey, const char* name, const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (path + subkey).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  }
  std::string path;
};

std::string storeContents(const std::string& identifier, const char* name) {
  return "[Plug-in]\r\nCLSID=" + identifier + "\r\n[Preset1]\r\nVersion=3\r\nName=" + name +
         "\r\nBank=\r\nData=1\r\n";
}

std::string loadedName(PresetStore& store) {
  return store.presets.empty() ? "(none)" : store.presets[0]->name;
}

TEST(StoreLookup, PluginPathThenTheServerLibraryThenTheModuleFolder) {
  TempFolder temp;
  RegistryKey key;
  RecordingPlatform platform;
  writeFile(temp.file("qzDelayVST.ini"), storeContents(key.path, "from the registry"));

  // Both registry values: PluginPath wins, with or without a closing backslash.
  key.set("", "PluginPath", temp.folder());
  key.set("\\InProcserver32", nullptr, "C:\\elsewhere\\qzDelay.dll");
  for (const std::string& folder : {temp.folder(), temp.folder() + "\\"}) {
    key.set("", "PluginPath", folder);
    PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
    store.load(key.path.c_str(), presets::kStoreFileName);
    EXPECT_EQ(store.storePath, temp.file("qzDelayVST.ini"));
    EXPECT_EQ(loadedName(store), "from the registry");
  }

  // Without PluginPath the store sits beside the server library.
  RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key.path.c_str(), "PluginPath");
  key.set("\\InProcserver32", nullptr, temp.folder() + "\\QZDELAY.DLL");
  {
    PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
    store.load(key.path.c_str(), presets::kStoreFileName);
    EXPECT_EQ(store.storePath, temp.file("qzDelayVST.ini"));
    EXPECT_EQ(loadedName(store), "from the registry");
  }

  // A server value that names no library: the folder of the module itself (here the test
  // program, given no module handle).
  key.set("\\InProcserver32", nullptr, "qzDelay");
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string besideProgram(program);
  besideProgram = besideProgram.substr(0, besideProgram.find_last_of('\\') + 1) + "qz-presets-" +
                  std::to_string(GetCurrentProcessId()) + ".ini";
  writeFile(besideProgram, storeContents(key.path, "beside the module"));
  {
    PresetStore store(nullptr, nullptr, presets::kPluginName, platform);
    std::string fileName = besideProgram.substr(besideProgram.find_last_of('\\') + 1);
    store.load(key.path.c_str(), fileName.c_str());
    EXPECT_EQ(store.storePath, besideProgram);
    EXPECT_EQ(loadedName(store), "beside the module");
  }
  DeleteFileA(besideProgram.c_str());
  EXPECT_TRUE(platform.shown.empty());
}

// The owner window answers as the editor does: a new[] text whose address goes into the
// char* that the word parameter points at.
LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == presets::kEditorGetDataMessage) {
    const char line[] = "100,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
    char* text = new char[1024];
    std::strcpy(text, line);
    *reinterpret_cast<char**>(wParam) = text;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(StoreOwnerWindow, TheEditorWindowGivesTheCurrentSettings) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ownerProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "qzPresetsTestOwner";
  RegisterClassA(&windowClass);
  HWND owner = CreateWindowA("qzPresetsTestOwner", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(owner, nullptr);

  RecordingPlatform platform;
  PresetStore store(nullptr, owner, presets::kPluginName, platform);
  presets::Preset& preset = store.addPreset(presets::Preset{});
  preset.data = "old";
  store.requestCurrentData(preset);
  EXPECT_EQ(preset.data, "100,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0");

  // A window that is gone gives nothing, and the data stays.
  DestroyWindow(owner);
  preset.data = "kept";
  store.requestCurrentData(preset);
  EXPECT_EQ(preset.data, "kept");
  UnregisterClassA("qzPresetsTestOwner", windowClass.hInstance);
}

}  // namespace
