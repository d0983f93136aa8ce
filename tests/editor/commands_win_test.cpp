// The editor's buttons, menus, defaults, presets apply and help on the real DLL in real
// windows under Wine: the buttons are pressed with mouse messages, the popup menus and message
// boxes are answered by ui_driver, and the results are read back from the effect and the
// controls.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "controls/push_button.h"
#include "controls/slider.h"
#include "editor/editor_ids.h"
#include "resources/resource_ids.h"
#include "tests/common/edit_calls.h"
#include "tests/common/machine_key_override.h"
#include "tests/common/plugin_dll.h"
#include "tests/editor/ui_driver.h"
#include "tools/host/editor_host.h"
#include "tools/host/host_core.h"
#include "vst2/delay_effect.h"

using namespace editor_ids;

namespace {

const char kClassKey[] = "SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}";
constexpr UINT kGetLatch = PUSHBTNM_GETLATCH;
constexpr UINT kSliderGetPos = SLIDERM_GETPOS;


std::string textOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string tempFolder(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string folder = std::string(base) + name + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

class Commands : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(pluginModule(), nullptr) << QZ_DLL_PATH;
    ASSERT_TRUE(registry.overridden);
    hostState() = HostState();
    effect = newEffect();
    ASSERT_NE(effect, nullptr);
    delay = static_cast<DelayEffect*>(effect->object);
  }
  void TearDown() override {
    closeEditorSession(session);
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  // Opens the editor and lets the first tick take the initial snapshot and setup copy.
  void open(const EditorHostOptions& options = EditorHostOptions()) {
    std::string error;
    ASSERT_TRUE(openEditorSession(session, effect, options, error)) << error;
    pumpMessages(150);
    hostState().automation.clear();
  }
  HWND control(int id) { return editorControl(session, id); }
  std::string text(int id) { return textOf(control(id)); }
  int32_t step(int32_t index) { return delay->getParameterStep(index); }
  void setStep(int32_t index, int32_t step) {
    effect->setParameter(effect, index, params::stepToValue(index, step));
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
  }
  void click(int id) {
    clickControl(control(id), 5, 5);
    pumpMessages(20);
  }
  // Presses a menu button and answers its menu.
  MenuSeen menu(int buttonId, UINT command) {
    HWND button = control(buttonId);
    return answerMenu([&] { SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4)); },
                      command);
  }
  bool released(int buttonId) { return GetCapture() != control(buttonId); }
  void type(int box, const char* typed) {
    typeIntoBox(control(box), typed);
    pumpMessages(30);
  }

  MachineKeyOverride registry;
  AEffect* effect = nullptr;
  DelayEffect* delay = nullptr;
  EditorSession session;
};

}  // namespace

TEST_F(Commands, UndoFollowsRunsAndForcedSnapshots) {
  setStep(params::kLink, 0);
  open();
  // A run of moves on one slider, after another control changed: Undo goes back before the run.
  click(kResetButton);
  setStep(params::kLink, 0);
  dragControl(control(kFeedbkSliderL), 60, 8, 30, 0, 15);
  pumpMessages(20);
  const int32_t dragged = step(params::kFeedbkL);
  EXPECT_GT(dragged, 40);
  click(kUndoButton);
  EXPECT_EQ(step(params::kFeedbkL), 40);
  EXPECT_EQ(text(kFeedbkBoxL), "40");
  click(kUndoButton);
  EXPECT_EQ(step(params::kFeedbkL), dragged);

  // Two drags of the same slider with nothing between are one run.
  click(kMuteButton);  // a forced snapshot ends the run above
  click(kMuteButton);
  const int32_t before = step(params::kMixL);
  dragControl(control(kMixSliderL), 40, 8, 20, 0, 10);
  dragControl(control(kMixSliderL), 60, 8, 20, 0, 10);
  pumpMessages(20);
  EXPECT_NE(step(params::kMixL), before);
  click(kUndoButton);
  EXPECT_EQ(step(params::kMixL), before);

  // A typed value: Undo gives back the value just before the typing.
  type(kXfeedBoxL, "77");
  EXPECT_EQ(step(params::kXfeedL), 77);
  click(kUndoButton);
  EXPECT_EQ(step(params::kXfeedL), 10);
  EXPECT_EQ(text(kXfeedBoxL), "10");
  click(kUndoButton);  // back to 77 for what follows
  EXPECT_EQ(step(params::kXfeedL), 77);

  // Bypass and the Setup button take no snapshot: Undo after a setup switch exchanges with the
  // last edit's snapshot (XfeedL 10), not with the other setup.
  type(kXfeedBoxL, "55");
  const size_t automated = hostState().automation.size();
  click(kBypassButton);
  EXPECT_EQ(delay->editorState.bypassed.load(), 1);
  EXPECT_EQ(SendMessageA(control(kBypassButton), kGetLatch, 0, 0), 1);
  click(kSetupButton);
  EXPECT_EQ(delay->editorState.activeSetup, 1);
  EXPECT_EQ(text(kSetupButton), "Setup B");
  click(kUndoButton);
  EXPECT_EQ(step(params::kXfeedL), 77);
  EXPECT_EQ(text(kXfeedBoxL), "77");
  EXPECT_EQ(delay->editorState.undoControlId, -2);
  click(kBypassButton);
  EXPECT_EQ(delay->editorState.bypassed.load(), 0);
  EXPECT_EQ(SendMessageA(control(kBypassButton), kGetLatch, 0, 0), 0);
  // Undo, Bypass and the setup switch do not notify the host; only the XfeedL box, which the
  // Bypass button's press took the focus from, sets its value once more.
  for (size_t i = automated; i < hostState().automation.size(); ++i)
    EXPECT_EQ(hostState().automation[i].index, params::kXfeedL) << i;
}

TEST_F(Commands, SetupMenuTextsChecksAndCopies) {
  open();
  MenuSeen seen = menu(kSetupArrow, 0);
  ASSERT_TRUE(seen.opened);
  ASSERT_EQ(seen.entries.size(), 5u);
  const char* textsA[] = {"Setup A", "Setup B", "", "Copy to B", "Copy from B"};
  const UINT commands[] = {ID_SETUP_A, ID_SETUP_B, 0, ID_COPY_TO_OTHER_SETUP,
                           ID_COPY_FROM_OTHER_SETUP};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(seen.entries[i].text, textsA[i]) << i;
    if (i != 2) {
      EXPECT_EQ(seen.entries[i].command, commands[i]) << i;
    }
  }
  EXPECT_TRUE(seen.entries[2].separator);
  EXPECT_TRUE(seen.entries[0].checked);
  EXPECT_FALSE(seen.entries[1].checked);
  EXPECT_TRUE(released(kSetupArrow));
  EXPECT_EQ(delay->editorState.undoControlId, -2);

  // "Copy to B": no visible change; switching to B shows the same values.
  setStep(params::kMixL, 66);
  const int32_t undoMix = delay->editorState.undoSteps[params::kMixL];
  menu(kSetupArrow, ID_COPY_TO_OTHER_SETUP);
  EXPECT_EQ(delay->editorState.otherSetupSteps[params::kMixL], 66);
  EXPECT_EQ(delay->editorState.undoSteps[params::kMixL], undoMix);  // no snapshot
  setStep(params::kMixL, 11);
  menu(kSetupArrow, ID_SETUP_B);  // "Setup B"
  EXPECT_EQ(delay->editorState.activeSetup, 1);
  EXPECT_EQ(text(kSetupButton), "Setup B");
  EXPECT_EQ(step(params::kMixL), 66);
  EXPECT_EQ(text(kMixBoxL), "66");
  EXPECT_EQ(delay->editorState.undoSteps[params::kMixL], 11);  // the choice is undoable
  EXPECT_TRUE(released(kSetupArrow));

  seen = menu(kSetupArrow, 0);
  ASSERT_EQ(seen.entries.size(), 5u);
  EXPECT_EQ(seen.entries[3].text, "Copy to A");
  EXPECT_EQ(seen.entries[4].text, "Copy from A");
  EXPECT_FALSE(seen.entries[0].checked);
  EXPECT_TRUE(seen.entries[1].checked);

  // "Copy from A" brings A's steps (MixL 11) into B.
  menu(kSetupArrow, ID_COPY_FROM_OTHER_SETUP);
  EXPECT_EQ(delay->editorState.activeSetup, 1);
  EXPECT_EQ(step(params::kMixL), 11);
  EXPECT_EQ(text(kMixBoxL), "11");
  EXPECT_EQ(delay->editorState.undoSteps[params::kMixL], 66);
  menu(kSetupArrow, ID_SETUP_A);
  EXPECT_EQ(delay->editorState.activeSetup, 0);
  EXPECT_EQ(text(kSetupButton), "Setup A");
}

TEST_F(Commands, ResetKeepsTempo) {
  // The host's tempo is not the editor's: with no transport tempo, host mode leaves Tempo alone.
  hostState().timeFlags = 0;
  setStep(params::kTempo, 1350);
  setStep(params::kUseTempo, 0);
  setStep(params::kOutput, -100);
  open();
  click(kResetButton);
  EXPECT_EQ(step(params::kTempo), 1350);
  EXPECT_EQ(step(params::kUseTempo), 2);
  EXPECT_EQ(step(params::kOutput), 0);
  EXPECT_EQ(text(kTempoModeButton), "Host");
  EXPECT_EQ(text(kTempoBox), "135.0");
  EXPECT_EQ(text(kOutputBox), "0.0");
  EXPECT_EQ(delay->editorState.undoSteps[params::kOutput], -100);
}

TEST_F(Commands, TempoModeCyclesAndReenablesTheDelays) {
  open();
  EXPECT_EQ(text(kTempoModeButton), "Host");
  EXPECT_FALSE(IsWindowEnabled(control(kDelaySliderL)));
  const char* captions[] = {"Off", "Man", "Host", "Off"};
  for (int i = 0; i < 4; ++i) {
    click(kTempoModeButton);
    EXPECT_EQ(text(kTempoModeButton), captions[i]) << i;
    const bool off = i == 0 || i == 3;
    EXPECT_EQ(IsWindowEnabled(control(kDelayBoxL)) != 0, off) << i;
    EXPECT_EQ(IsWindowEnabled(control(kDelaySliderR)) != 0, off) << i;
    EXPECT_EQ(IsWindowEnabled(control(kTempoBox)) != 0, !off) << i;
  }
  // Manual tempo at 120 BPM with factor 1/1 derives 500.0 ms.
  click(kTempoModeButton);
  EXPECT_EQ(step(params::kUseTempo), 1);
  EXPECT_EQ(step(params::kDelayL), 5000);
}

TEST_F(Commands, LinkAndMuteButtons) {
  open();
  click(kLinkButton);
  EXPECT_EQ(step(params::kLink), 0);
  EXPECT_EQ(SendMessageA(control(kLinkButton), kGetLatch, 0, 0), 0);
  click(kMuteButton);
  EXPECT_EQ(step(params::kMuteInpt), 1);
  EXPECT_EQ(text(kMuteButton), "Delay");
  EXPECT_EQ(SendMessageA(control(kMuteButton), kGetLatch, 0, 0), 1);
  click(kMuteButton);
  EXPECT_EQ(text(kMuteButton), "Mix");
}

TEST_F(Commands, SliderDoubleClickDefaults) {
  setStep(params::kUseTempo, 0);
  setStep(params::kXfeedL, 80);
  setStep(params::kXfeedR, 90);
  open();  // Link on, references XfeedL 80 / XfeedR 90
  doubleClickControl(control(kXfeedSliderL), 60, 8);
  pumpMessages(30);
  EXPECT_EQ(step(params::kXfeedL), 40);
  EXPECT_EQ(step(params::kXfeedR), 50);
  EXPECT_EQ(text(kXfeedBoxR), "50");

  setStep(params::kFactorL, 12);  // 1/1
  setStep(params::kFactorR, 9);   // 1/2
  setStep(params::kDelayL, 1234);
  doubleClickControl(control(kDelaySliderL), 20, 8);
  pumpMessages(30);
  EXPECT_EQ(step(params::kDelayL), 5000);
  EXPECT_EQ(step(params::kDelayR), 2500);
  EXPECT_EQ(text(kDelayBoxR), "250.0");
  EXPECT_EQ(SendMessageA(control(kDelaySliderR), kSliderGetPos, 0, 0), 2500);
  EXPECT_EQ(delay->editorState.undoControlId, -2);
}

TEST_F(Commands, FactorMenuChoosesARow) {
  setStep(params::kUseTempo, 1);
  setStep(params::kTempo, 1200);
  open();
  MenuSeen seen = menu(kFactorArrowL, 0);  // closed without a choice
  ASSERT_EQ(seen.entries.size(), 20u);
  EXPECT_EQ(seen.entries[0].text, "1/32");
  EXPECT_EQ(seen.entries[0].command, 1000u);
  EXPECT_EQ(seen.entries[12].text, "1");
  EXPECT_TRUE(seen.entries[12].checked);
  EXPECT_EQ(seen.entries[19].command, 1019u);
  EXPECT_TRUE(released(kFactorArrowL));
  EXPECT_EQ(step(params::kFactorL), 12);

  menu(kFactorArrowL, 1009);  // 1/2
  EXPECT_EQ(step(params::kFactorL), 9);
  EXPECT_EQ(text(kFactorBoxL), "1/2");
  EXPECT_EQ(step(params::kDelayL), 2500);
  EXPECT_EQ(delay->editorState.undoSteps[params::kFactorL], 12);
  EXPECT_TRUE(released(kFactorArrowL));
  seen = menu(kFactorArrowR, 0);
  ASSERT_EQ(seen.entries.size(), 20u);
  EXPECT_TRUE(seen.entries[12].checked);
}

// The editor's share of a preset chosen from the Presets menu: one snapshot, the 21 values
// clamped and sent to the host, every control redrawn, the button released.
TEST_F(Commands, PresetFromTheMenuIsAppliedAsOneChange) {
  const std::string folder = tempFolder("qzcmds");
  const std::string store = folder + "qzDelayVST.ini";
  {
    std::ofstream file(store, std::ios::trunc);
    file << "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=" << kClassKey << "\r\n"
         << "[Preset1]\r\nVersion=3\r\nName=Far\r\nBank=\r\n"
         << "Data=50000,3,90,20,70, 2500,4,80,30,60, 99,50,20,120,250,80,-20, 0,1500,0,1\r\n";
  }
  ASSERT_TRUE(registry.set("", "PluginPath", folder));
  setStep(params::kMixL, 44);
  open();
  MenuSeen seen = menu(kPresetsButton, 3501);
  ASSERT_TRUE(seen.opened);
  ASSERT_GE(seen.entries.size(), 4u);
  EXPECT_EQ(seen.entries[0].text, "Add Preset...");
  EXPECT_EQ(seen.entries[0].command, 10501u);
  EXPECT_EQ(seen.entries[1].text, "Preset Manager...");
  EXPECT_EQ(seen.entries[1].command, 10500u);
  EXPECT_EQ(seen.entries.back().text, "Far");
  const int32_t expected[params::kNumParams] = {40000, 3,  90,  20,  70, 2500, 4, 80,   30, 60, 99,
                                                50,    20, 120, 250, 80, -20,  0, 1500, 0,  1};
  for (int32_t i = 0; i < params::kNumParams; ++i) EXPECT_EQ(step(i), expected[i]) << i;
  EXPECT_EQ(delay->editorState.undoControlId, -2);
  EXPECT_EQ(delay->editorState.undoSteps[params::kMixL], 44);
  EXPECT_EQ(hostState().automation.size(), size_t(params::kNumParams));
  EXPECT_EQ(text(kDelayBoxL), "4000.0");
  EXPECT_EQ(text(kMuteButton), "Delay");
  EXPECT_EQ(text(kTempoModeButton), "Off");
  EXPECT_TRUE(released(kPresetsButton));
  click(kUndoButton);
  EXPECT_EQ(step(params::kMixL), 44);
  EXPECT_EQ(step(params::kDelayL), 5000);
  closeEditorSession(session);
  DeleteFileA(store.c_str());
  RemoveDirectoryA(folder.c_str());
}

TEST_F(Commands, HelpNamesThePathItTried) {
  open();
  struct Case {
    const char* subkey;
    const char* name;
    std::string value;
    std::string shown;
  } cases[] = {
      {"", "PluginPath", "C:\\qz missing\\", "C:\\qz missing\\OrvaneqzDelay.chm"},
      {"", "PluginPath", "C:\\qz missing", "C:\\qz missing\\OrvaneqzDelay.chm"},
      {"\\InProcserver32", nullptr, "C:\\Plugins\\Delay.dll", "C:\\Plugins\\OrvaneqzDelay.chm"},
      {"", "PluginPath", "C:\\" + std::string(250, 'x'),
       "C:\\" + std::string(250, 'x') + "\\OrvaneqzDelay.chm"},
  };
  for (const Case& c : cases) {
    registry.clear();
    ASSERT_TRUE(registry.set(c.subkey, c.name, c.value));
    Watchdog dog("the help error box", 30000);
    DialogSeen box = answerDialog([&] { click(kHelpButton); }, IDOK, 5000);
    ASSERT_TRUE(box.opened) << c.value;
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "Unable to open the Orvane:qz Delay help file:\n" + c.shown);
  }
}

// HKEY_CLASSES_ROOT of this process only, in which HTML files open with the stub opener: what
// the shell hands to the desktop's browser is what the stub writes into its log.
class PageOpener {
public:
  PageOpener() {
    const std::string path = "Software\\qzDelayTestClasses\\" +
                             std::to_string(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root,
                    nullptr);
    const std::string command = "\"" + windowsPath(QZ_PAGE_OPENER) + "\" \"%1\"";
    setDefault(".html", "qzDelayTestPage");
    setDefault("qzDelayTestPage\\shell\\open\\command", command);
    overridden = root && RegOverridePredefKey(HKEY_CLASSES_ROOT, root) == ERROR_SUCCESS;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    log = std::string(temp) + "qzPageOpened" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("QZ_PAGE_LOG", log.c_str());
  }
  ~PageOpener() {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (root) RegCloseKey(root);
    RegDeleteTreeA(
        HKEY_CURRENT_USER,
        ("Software\\qzDelayTestClasses\\" + std::to_string(GetCurrentProcessId())).c_str());
    DeleteFileA(log.c_str());
  }
  // The page the stub was asked to open, waiting for it up to timeoutMs; empty when none.
  std::string opened(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
      std::ifstream file(log, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (!text.empty() || GetTickCount() - start > timeoutMs) return text;
      pumpMessages(50);
    }
  }
  void forget() { DeleteFileA(log.c_str()); }
  bool overridden = false;

private:
  void setDefault(const std::string& subkey, const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      return;
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  }
  HKEY root = nullptr;
  std::string log;
};

bool underWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Under Wine, Help hands the plain page beside the help file (here the built one, beside the
// DLL) to the program that opens HTML files, the Linux desktop's browser; nothing is reported
// and the editor goes on working at once. A second press opens it again (brought to the front).
TEST_F(Commands, UnderWineHelpOpensThePlainPagesInTheDesktopBrowser) {
  if (!underWine()) GTEST_SKIP() << "Windows shows the compiled help file";
  ASSERT_NE(GetFileAttributesA(windowsPath(QZ_HELP_PAGE).c_str()), INVALID_FILE_ATTRIBUTES);
  PageOpener opener;
  ASSERT_TRUE(opener.overridden);
  open();
  Watchdog dog("opening the help pages", 60000);
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    DialogSeen box = answerDialog(
        [&] {
          const DWORD start = GetTickCount();
          clickControl(control(kHelpButton), 5, 5);
          EXPECT_LT(GetTickCount() - start, 2000u);
        },
        IDOK, 1500);
    EXPECT_FALSE(box.opened) << box.text;
    EXPECT_EQ(lstrcmpiA(opener.opened(10000).c_str(), windowsPath(QZ_HELP_PAGE).c_str()), 0)
        << opener.opened(0);
    opener.forget();
  }
}

// Wine's browser launcher with a list of programs of the test's choosing, and no Windows
// program for HTML files in this process (so that the shell hands pages to the launcher, as in
// a fresh prefix). The list is the user's setting of the prefix: it is put back afterwards.
class WineBrowserList {
public:
  explicit WineBrowserList(const std::string& programs) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    char old[1024] = {};
    DWORD size = sizeof old;
    hadValue = key && RegQueryValueExA(key, "Browsers", nullptr, &oldType,
                                       reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
    if (hadValue) oldValue.assign(old, size);
    set = key && RegSetValueExA(key, "Browsers", 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(programs.c_str()),
                                static_cast<DWORD>(programs.size() + 1)) == ERROR_SUCCESS;
    RegCreateKeyExA(HKEY_CURRENT_USER, classesPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &classes, nullptr);
    set = set && classes && RegOverridePredefKey(HKEY_CLASSES_ROOT, classes) == ERROR_SUCCESS;
    DeleteFileA(logPath().c_str());
  }
  ~WineBrowserList() {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (classes) RegCloseKey(classes);
    RegDeleteTreeA(HKEY_CURRENT_USER, classesPath().c_str());
    if (key && hadValue)
      RegSetValueExA(key, "Browsers", 0, oldType, reinterpret_cast<const BYTE*>(oldValue.data()),
                     static_cast<DWORD>(oldValue.size()));
    else if (key)
      RegDeleteValueA(key, "Browsers");
    if (key) RegCloseKey(key);
    DeleteFileA(logPath().c_str());
  }
  // What the stand-in browser was given, one argument a line, waiting up to timeoutMs.
  static std::string launched(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
      std::ifstream file(logPath(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (!text.empty() || GetTickCount() - start > timeoutMs) return text;
      pumpMessages(50);
    }
  }
  static std::string launcher() { return std::string(QZ_TEST_LAUNCHERS) + "/qz-page-launcher"; }
  static std::string logPath() { return windowsPath((launcher() + ".log").c_str()); }
  bool set = false;

private:
  static constexpr const char* kKey = "Software\\Wine\\WineBrowser";
  static std::string classesPath() {
    return "Software\\qzDelayTestNoClasses\\" + std::to_string(GetCurrentProcessId());
  }
  HKEY key = nullptr;
  HKEY classes = nullptr;
  bool hadValue = false;
  DWORD oldType = REG_SZ;
  std::string oldValue;
};

// Under Wine, where the page goes to Wine's browser launcher: with none of its programs there
// Help says so and names the page and the programs tried; with one there (by name on the Unix
// PATH, or by its path) the page goes to it. The editor goes on working meanwhile.
TEST_F(Commands, UnderWineHelpSaysWhenNoBrowserIsThere) {
  if (!underWine()) GTEST_SKIP() << "Windows shows the compiled help file";
  ASSERT_NE(GetFileAttributesA(windowsPath(QZ_HELP_PAGE).c_str()), INVALID_FILE_ATTRIBUTES);
  struct Case {
    std::string programs;
    std::string tried;  // as the message names them; empty when a program is found
  } cases[] = {
      {"qz-no-such-browser,/nonexistent/qz-browser", "qz-no-such-browser, /nonexistent/qz-browser"},
      {" qz-page-launcher", "none listed"},  // a blank first names no program, for Wine too
      {"qz-no-such-browser,qz-page-launcher", ""},
      {WineBrowserList::launcher() + " --new-window", ""},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programs);
    WineBrowserList list(c.programs);
    ASSERT_TRUE(list.set);
    Watchdog dog("the help with a browser list", 60000);
    DialogSeen box = answerDialog(
        [&] {
          const DWORD start = GetTickCount();
          clickControl(control(kHelpButton), 5, 5);
          EXPECT_LT(GetTickCount() - start, 2000u);
        },
        IDOK, c.tried.empty() ? 3000 : 15000);
    if (c.tried.empty()) {
      EXPECT_FALSE(box.opened) << box.text;
      const std::string given = WineBrowserList::launched(15000);
      EXPECT_NE(given.find("file://"), std::string::npos) << given;
      EXPECT_NE(given.find("/OrvaneqzDelay-help/index.html"), std::string::npos) << given;
    } else {
      ASSERT_TRUE(box.opened);
      EXPECT_EQ(box.title, "Error");
      EXPECT_EQ(box.text,
                "No web browser was found to show the Orvane:qz Delay help: Wine's browser "
                "launcher found none of the programs it tries (" +
                    c.tried +
                    "). Open this page "
                    "in your browser:\n" +
                    std::string(QZ_HELP_PAGE));
    }
  }
}

// The real help file alone in a folder (no plain pages beside it). The viewer may show it, or,
// where the system cannot render it (Wine without its HTML engine), the error box says that the
// viewer could not show the file that is there; either way the editor goes on working at once.
TEST_F(Commands, RealHelpFileNeverBlocksTheEditor) {
  ASSERT_NE(GetFileAttributesA(windowsPath(QZ_HELP_FILE).c_str()), INVALID_FILE_ATTRIBUTES);
  const std::string folder = tempFolder("qzhelp");
  const std::string help = folder + "OrvaneqzDelay.chm";
  ASSERT_TRUE(CopyFileA(windowsPath(QZ_HELP_FILE).c_str(), help.c_str(), FALSE));
  ASSERT_TRUE(registry.set("", "PluginPath", folder));
  open();
  Watchdog dog("opening the help file", 60000);
  DWORD clicked = 0;
  DialogSeen box = answerDialog(
      [&] {
        const DWORD start = GetTickCount();
        clickControl(control(kHelpButton), 5, 5);
        clicked = GetTickCount() - start;
        // The window thread is free: other controls answer while the viewer starts.
        clickControl(control(kMuteButton), 5, 5);
      },
      IDOK, 15000);
  EXPECT_LT(clicked, 2000u);
  EXPECT_EQ(step(params::kMuteInpt), 1);
  if (box.opened) {
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "The help viewer could not show the Orvane:qz Delay help file:\n" + help);
    EXPECT_EQ(FindWindowA("HH Parent", nullptr), nullptr);  // the empty viewer was closed
  } else {
    EXPECT_NE(FindWindowA("HH Parent", nullptr), nullptr);
  }
  closeEditorSession(session);
  DeleteFileA(help.c_str());
  RemoveDirectoryA(folder.c_str());
}

// What the host sees of every kind of user action: the exact sequence of automation, begin-edit
// and end-edit calls, section by section, against a committed transcript, and in every
// section each automation inside its parameter's gesture, each gesture ended. Run with
// QZ_RECORD_TRANSCRIPT=1 to write the transcript instead of comparing with it.
TEST_F(Commands, HostSeesTheSameEditCallsForEveryUserAction) {
  const std::string folder = tempFolder("qzcalls");
  const std::string store = folder + "qzDelayVST.ini";
  {
    std::ofstream file(store, std::ios::trunc);
    file << "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=" << kClassKey << "\r\n"
         << "[Preset1]\r\nVersion=3\r\nName=Far\r\nBank=\r\n"
         << "Data=50000,3,90,20,70, 2500,4,80,30,60, 99,50,20,120,250,80,-20, 0,1500,0,1\r\n";
  }
  registry.set("", "PluginPath", folder);
  // No audio thread: in host-tempo mode each block rewrites the tempo and the delays, and
  // whether one ran between a click and the messages it posts would decide the transcript.
  // The engine runs only where a section processes a block itself.
  EditorHostOptions quiet;
  quiet.playAudio = false;
  open(quiet);
  std::string transcript;
  auto section = [&](const char* name, const std::function<void()>& act) {
    hostState().editCalls.clear();
    act();
    pumpMessages(30);
    EXPECT_EQ(gestureBreach(hostState().editCalls), "") << name;
    transcript += std::string("# ") + name + "\n";
    for (const EditCall& call : hostState().editCalls) {
      char line[96];
      if (call.opcode == audioMasterAutomate)
        std::snprintf(line, sizeof line, "automate %d %.9g\n", call.index, call.value);
      else
        std::snprintf(line, sizeof line, "%s %d\n",
                      call.opcode == audioMasterBeginEdit ? "begin" : "end", call.index);
      transcript += line;
    }
  };
  float left[64] = {}, right[64] = {}, outL[64], outR[64];
  float* inputs[] = {left, right};
  float* outputs[] = {outL, outR};

  section("drag FeedbkSliderL, Link on",
          [&] { dragControl(control(kFeedbkSliderL), 60, 8, 30, 0, 15); });
  section("type XfeedBoxL 77, Link on", [&] { type(kXfeedBoxL, "77"); });
  section("arrow up on MixBoxR", [&] { pressKey(control(kMixBoxR), VK_UP); });
  section("Link off", [&] { click(kLinkButton); });
  section("tempo mode Off", [&] { click(kTempoModeButton); });
  section("drag DelaySliderL, Link off",
          [&] { dragControl(control(kDelaySliderL), 30, 8, 40, 0, 10); });
  section("type DelayBoxL 1234.5", [&] { type(kDelayBoxL, "1234.5"); });
  section("Link on", [&] { click(kLinkButton); });
  section("type DelayBoxR 700, Link on", [&] { type(kDelayBoxR, "700"); });
  section("drag DelaySliderR, Link on",
          [&] { dragControl(control(kDelaySliderR), 50, 8, -30, 0, 10); });
  section("type LowFreqBoxL 5000", [&] { type(kLowFreqBox, "5000"); });
  section("type HighFreqBoxL 100", [&] { type(kHighFreqBox, "100"); });
  section("type DiffTimeBox 30", [&] { type(kDiffTimeBox, "30"); });
  section("type OutputBox -12.5", [&] { type(kOutputBox, "-12.5"); });
  section("tempo mode Man", [&] { click(kTempoModeButton); });
  section("type TempoBox 90", [&] { type(kTempoBox, "90"); });
  section("factor menu 1/2 left", [&] { menu(kFactorArrowL, 1009); });
  section("type FactorBoxR 3/4", [&] { type(kFactorBoxR, "3/4"); });
  // The audio thread follows the host's tempo whenever it runs: the host reports the manual
  // tempo, so that when it does makes no difference to what the host hears.
  hostState().tempo = 90.0;
  section("tempo mode Host", [&] { click(kTempoModeButton); });
  section("host tempo 100", [&] {
    hostState().tempo = 100.0;
    effect->processReplacing(effect, inputs, outputs, 64);
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    pumpMessages(100);
  });
  section("double click XfeedSliderL", [&] { doubleClickControl(control(kXfeedSliderL), 60, 8); });
  section("double click DelaySliderL", [&] { doubleClickControl(control(kDelaySliderL), 20, 8); });
  section("Mute", [&] { click(kMuteButton); });
  section("Undo", [&] { click(kUndoButton); });
  section("Undo again", [&] { click(kUndoButton); });
  section("Reset", [&] { click(kResetButton); });
  section("Undo after Reset", [&] { click(kUndoButton); });
  section("Setup button", [&] { click(kSetupButton); });
  section("type MixBoxL 12 in Setup B", [&] { type(kMixBoxL, "12"); });
  section("Setup menu Copy to A", [&] { menu(kSetupArrow, ID_COPY_TO_OTHER_SETUP); });
  section("Setup menu Setup A", [&] { menu(kSetupArrow, ID_SETUP_A); });
  section("Setup menu Copy from B", [&] { menu(kSetupArrow, ID_COPY_FROM_OTHER_SETUP); });
  section("Bypass", [&] { click(kBypassButton); });
  section("preset Far from the menu", [&] { menu(kPresetsButton, 3501); });
  section("Undo after the preset", [&] { click(kUndoButton); });
  closeEditorSession(session);
  DeleteFileA(store.c_str());
  RemoveDirectoryA(folder.c_str());

  const std::string path = windowsPath(QZ_AUTOMATION_TRANSCRIPT);
  if (GetEnvironmentVariableA("QZ_RECORD_TRANSCRIPT", nullptr, 0) != 0) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << transcript;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  const std::string expected((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  EXPECT_EQ(transcript, expected);
}

// A drag cut short by the host closing the editor (or by a press elsewhere before the release)
// still ends every gesture it began, once.
TEST_F(Commands, ClosingMidDragEndsTheGesture) {
  open();
  hostState().editCalls.clear();
  HWND slider = control(kFeedbkSliderL);
  SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 8));
  SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 8));
  HWND box = control(kMixBoxR);
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(box, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 2));
  pumpMessages(30);
  closeEditorSession(session);
  const std::vector<std::string> calls = editCallLines(hostState().editCalls);
  EXPECT_EQ(gestureBreach(hostState().editCalls), "");
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2),
            (std::vector<std::string>{"begin 2", "begin 7"}));
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"end 9", "end 4"}));
}
