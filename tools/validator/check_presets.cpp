// Presets under stress, on real INI files through the system's private-profile services: save/
// load cycles of a 500-preset store with the plug-in's own store code, a few more through the
// DLL's Presets menu and add-preset dialog, two host processes adding presets through their
// menus at once, a writer process killed in the middle of its saves, and loads while another
// process writes the store.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_ids.h"
#include "editor_sandbox.h"
#include "plugin.h"
#include "preset_stress.h"
#include "preset_writer.h"
#include "presets/data_line.h"
#include "process_state.h"
#include "report.h"
#include "resources/resource_ids.h"
#include "sections.h"
#include "signals.h"

namespace {

constexpr int kStorePresets = 500;

// Under Wine a save of 500 presets takes seconds (every key written rewrites the file), so the
// gate runs one cycle of the full store and the kills and races on a smaller one; the soak runs
// them all on the full store. QZ_PRESET_CYCLES sets the cycles (the soak's long presets run),
// QZ_PRESET_MENU_ADDS the presets each host process adds through its menu.
struct PresetScale {
  int cycles;       // save/load cycles with the store code, store of kStorePresets
  int dllCycles;    // add-preset saves through the DLL's menu
  int dllPresets;
  int menuAdds;     // presets each of two host processes adds through its menu at once
  int kills;
  int killPresets;
  int busySaves;    // saves by another process while this one loads
  int busyPresets;
};

PresetScale presetScale(const Scale& scale) {
  PresetScale preset = scale.soak ? PresetScale{40, 10, kStorePresets, 100, 40, kStorePresets, 10, kStorePresets}
                                  : PresetScale{1, 2, 40, 30, 8, 40, 3, 40};
  if (const char* cycles = std::getenv("QZ_PRESET_CYCLES")) preset.cycles = std::atoi(cycles);
  if (const char* adds = std::getenv("QZ_PRESET_MENU_ADDS")) preset.menuAdds = std::atoi(adds);
  return preset;
}

// What a load found, preset by preset, against the generations a writer may have left.
struct Verdict {
  int loaded = 0;
  int complete = 0;  // presets of the old or the new generation
  int older = 0;     // of the old generation (the rest of complete are new)
  int corrupted = 0;
  int duplicated = 0;
  std::string firstCorrupted;
};

Verdict judgeLoad(const presets::PresetList& list, int count, uint32_t seed, int oldGeneration, int newGeneration) {
  Verdict verdict;
  verdict.loaded = static_cast<int>(list.size());
  std::vector<char> seen(count + 1, 0);
  for (const auto& preset : list) {
    int number = stress::numberOfName(preset->name);
    auto expected = stress::makePreset(seed, number, oldGeneration);
    bool known = number >= 1 && number <= count && preset->name == expected->name &&
                 preset->bank == expected->bank && preset->version == expected->version;
    bool old = known && preset->data == expected->data;
    bool fresh = known && preset->data == stress::dataLineFor(seed, number, newGeneration);
    if (old || fresh) {
      ++verdict.complete;
      if (old) ++verdict.older;
      if (seen[number]++) ++verdict.duplicated;
    } else if (verdict.corrupted++ == 0) {
      verdict.firstCorrupted = preset->name.substr(0, 40) + " / " + preset->data.substr(0, 60);
    }
  }
  return verdict;
}

// ---- save/load cycles with the store code --------------------------------------------------

// A user's edits between two saves: some presets given new settings, now and then one deleted
// and one added.
void editList(presets::PresetList& list, Rng& rng, uint32_t seed, int cycle, int& nextNumber) {
  int changes = 1 + rng.below(8);
  for (int i = 0; i < changes; ++i) {
    auto& preset = list[rng.below(static_cast<int32_t>(list.size()))];
    preset->data = stress::dataLineFor(seed, stress::numberOfName(preset->name), cycle + 1);
  }
  if (cycle % 4 == 3) {
    list.erase(list.begin() + rng.below(static_cast<int32_t>(list.size())));
    list.push_back(stress::makePreset(seed, nextNumber++, cycle + 1));
  }
  stress::sortList(list);
}

void checkSaveLoadCycles(const Scale& scale, int cycles) {
  const std::string folder = stress::makeTempFolder("qzpresets-cycles");
  const uint32_t seed = scale.seed;
  Rng rng(seed);
  presets::PresetList list = stress::makeList(kStorePresets, seed, 0);
  int nextNumber = kStorePresets + 1;
  int64_t compared = 0;
  int failedCycles = 0;
  DWORD saveMs = 0, loadMs = 0;
  for (int cycle = 0; cycle < cycles && failedCycles < 3; ++cycle) {
    report::setStep("save/load cycle %d", cycle + 1);
    editList(list, rng, seed, cycle, nextNumber);
    DWORD start = GetTickCount();
    bool saved = stress::saveStore(folder, list);
    DWORD middle = GetTickCount();
    stress::Loaded loaded = stress::loadStore(folder);
    DWORD end = GetTickCount();
    saveMs += middle - start;
    loadMs += end - middle;
    std::string difference = stress::firstDifference(list, loaded.presets);
    std::string ids = stress::idProblem(loaded.presets);
    std::string form = stress::wellFormedProblem(stress::storePathIn(folder), static_cast<int>(list.size()));
    bool ok = CHECK(saved, "cycle %d: the save reported a failure", cycle + 1);
    ok &= CHECK(loaded.messages.empty(), "cycle %d: the load showed \"%s\"", cycle + 1,
                loaded.messages.empty() ? "" : loaded.messages[0].c_str());
    ok &= CHECK(difference.empty(), "cycle %d: %s", cycle + 1, difference.c_str());
    ok &= CHECK(ids.empty(), "cycle %d: %s", cycle + 1, ids.c_str());
    ok &= CHECK(form.empty(), "cycle %d: store file not well-formed: %s", cycle + 1, form.c_str());
    compared += static_cast<int64_t>(loaded.presets.size());
    if (!ok) ++failedCycles;
  }
  report::figure("store code: %d save/load cycles of %d presets, %lld presets compared, %d failed; "
                 "save %.0f ms, load %.0f ms on average",
                 cycles, kStorePresets, static_cast<long long>(compared), failedCycles,
                 cycles ? static_cast<double>(saveMs) / cycles : 0.0, cycles ? static_cast<double>(loadMs) / cycles : 0.0);
  stress::removeFolder(folder);
}

// ---- save/load cycles through the DLL -------------------------------------------------------

const char kClassKey[] = "SOFTWARE\\Classes\\CLSID\\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}";

// HKEY_LOCAL_MACHINE of this process only, redirected to a key of its own holding a
// "PluginPath" to the folder, so that the DLL's store lookup finds our store file.
class StoreFolderKey {
public:
  explicit StoreFolderKey(const std::string& folder) {
    path = "Software\\qzValidator\\" + std::to_string(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr);
    HKEY key = nullptr;
    if (root && RegOverridePredefKey(HKEY_LOCAL_MACHINE, root) == ERROR_SUCCESS &&
        RegCreateKeyExA(root, kClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      ok = RegSetValueExA(key, "PluginPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                          static_cast<DWORD>(folder.size() + 1)) == ERROR_SUCCESS;
      RegCloseKey(key);
    }
  }
  ~StoreFolderKey() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    if (root) RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  }
  bool ok = false;

private:
  std::string path;
  HKEY root = nullptr;
};

struct ClassSearch {
  const char* className;
  HWND found;
};

BOOL CALLBACK findVisibleOfClass(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<ClassSearch*>(parameter);
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, search->className) != 0 || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible window of this thread of that class: the popup menu or the dialog up now.
HWND windowOfClass(const char* className) {
  ClassSearch search = {className, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), findVisibleOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void postKey(HWND window, UINT key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

// The answers to the menu and the add-preset dialog that pressing Presets opens: the first
// entry ("Add Preset..."), then the name and bank typed and the add button pressed. Driven by a
// thread timer, which the modal loops of the menu and the dialog keep dispatching.
struct AddByMenu {
  std::string name, bank;
  std::vector<std::string> topEntries;  // the menu as the DLL built it
  int submenuEntries = 0;
  bool menuAnswered = false;
  bool dialogAnswered = false;
  std::string dialogTitle;
  std::vector<std::string> messages;  // the presets' message boxes after the add, answered OK
  // Two host processes adding at once: the menu turn is held while the menu is up and let go
  // when the dialog is; the dialog is answered when the other process's is up too (or it has
  // finished, or after a moment), so that the two saves meet.
  HANDLE menuTurn = nullptr;
  struct MenuAddRounds* rounds = nullptr;
  int self = 0;
  DWORD dialogSeen = 0;
  LONG round = 0;
};

// Shared by the two processes adding at once: how many add dialogs each has had up, and
// whether it has finished.
struct MenuAddRounds {
  volatile LONG dialogs[2];
  volatile LONG finished[2];
};
constexpr DWORD kRoundWaitMs = 300;

bool otherDialogUp(AddByMenu& job) {
  if (!job.rounds) return true;
  if (!job.dialogSeen) {
    job.dialogSeen = GetTickCount();
    job.round = InterlockedIncrement(&job.rounds->dialogs[job.self]);
  }
  const int other = 1 - job.self;
  return job.rounds->dialogs[other] >= job.round || job.rounds->finished[other] ||
         GetTickCount() - job.dialogSeen >= kRoundWaitMs;
}
AddByMenu* addJob = nullptr;

void CALLBACK answerAddByMenu(HWND, UINT, UINT_PTR, DWORD) {
  AddByMenu& job = *addJob;
  if (!job.menuAnswered) {
    HWND popup = windowOfClass("#32768");
    HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)) : nullptr;
    if (!menu) return;
    job.menuAnswered = true;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      // GetMenuState would put a submenu's item count over the separator flag.
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE;
      GetMenuItemInfoA(menu, i, TRUE, &info);
      char text[256] = "-";
      if (!(info.fType & MFT_SEPARATOR)) GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
      job.topEntries.push_back(text);
      if (HMENU submenu = GetSubMenu(menu, i)) job.submenuEntries += GetMenuItemCount(submenu);
    }
    postKey(popup, VK_DOWN);
    postKey(popup, VK_RETURN);
    return;
  }
  HWND dialog = windowOfClass("#32770");
  if (!dialog) return;
  char title[128] = {};
  GetWindowTextA(dialog, title, sizeof title);
  if (job.dialogAnswered) {
    // A message of the store after the add (a save that failed, sections not read).
    if (std::strcmp(title, "qz:Delay Preset Manager") != 0 || !GetDlgItem(dialog, IDOK)) return;
    char text[1024] = {};
    GetDlgItemTextA(dialog, 0xFFFF, text, sizeof text);
    job.messages.push_back(text);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return;
  }
  if (job.menuTurn) ReleaseMutex(job.menuTurn);
  job.menuTurn = nullptr;
  if (!otherDialogUp(job)) return;
  job.dialogTitle = title;
  job.dialogAnswered = true;
  SetDlgItemTextA(dialog, IDC_PRESET_NAME, job.name.c_str());
  SetDlgItemTextA(dialog, IDC_BANK_NAME, job.bank.c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// The top level of the Presets menu for list, the update entry left out.
std::vector<std::string> expectedMenu(const presets::PresetList& list, int* submenuEntries) {
  std::vector<std::string> entries = {"Add Preset...", "Preset Manager..."};
  if (!list.empty()) entries.push_back("-");
  std::vector<std::string> banks;
  *submenuEntries = 0;
  for (const auto& preset : list) {
    // Entries show names as they are: "&" doubled in the entry's text, long names shortened.
    if (preset->bank.empty()) {
      entries.push_back(presets::menuText(preset->name));
      continue;
    }
    ++*submenuEntries;
    bool known = false;
    for (const std::string& bank : banks) known |= bank == presets::menuText(preset->bank);
    if (!known) banks.push_back(presets::menuText(preset->bank));
  }
  entries.insert(entries.begin() + 3, banks.begin(), banks.end());
  return entries;
}

HWND editorWindowOf(HWND host) { return GetWindow(host, GW_CHILD); }

// Presses the Presets button, the job answering the menu and the dialogs it opens, and returns
// once all of it has ended.
void pressPresetsAnswering(HWND button, AddByMenu& job) {
  addJob = &job;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, answerAddByMenu);
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  KillTimer(nullptr, timer);
  addJob = nullptr;
}

void checkDllCycles(const RunContext& run, int cycles, int count) {
  const std::string folder = stress::makeTempFolder("qzpresets-dll");
  const uint32_t seed = run.scale.seed + 1;
  presets::PresetList list = stress::makeList(count, seed, 0);
  if (!CHECK(stress::saveStore(folder, list), "could not write the store file in %s", folder.c_str())) return;
  StoreFolderKey key(folder);
  if (!CHECK(key.ok, "could not point the plug-in's store lookup at %s", folder.c_str())) return;
  PluginLibrary library(run.dllPath);
  if (!CHECK(library.load(), "cannot load %s", run.dllPath.c_str())) return;
  Instance fx;
  if (!fx.start(library, 44100.0f, 512)) return;
  HWND host = createHostWindow(false);
  Rng rng(seed);
  int done = 0, menusMatching = 0;
  DWORD openMs = 0, menuMs = 0;  // the editor opening (it loads the store), the add and its save
  for (int cycle = 0; cycle < cycles; ++cycle) {
    report::setStep("add-preset save %d through the DLL", cycle + 1);
    int32_t steps[params::kNumParams];
    for (int i = 0; i < params::kNumParams; ++i) {
      const auto& p = params::kTable[i];
      steps[i] = p.minStep + rng.below(p.maxStep - p.minStep + 1);
    }
    steps[params::kUseTempo] = 0;  // tempo modes rewrite the delays from a tempo
    for (int i = 0; i < params::kNumParams; ++i) fx.setParameter(i, params::stepToValue(i, steps[i]));

    DWORD opening = GetTickCount();
    fx.dispatch(effEditOpen, 0, 0, host);
    openMs += GetTickCount() - opening;
    pumpMessages();
    HWND button = GetDlgItem(editorWindowOf(host), editor_ids::kPresetsButton);
    if (!CHECK(button != nullptr, "cycle %d: no Presets button in the editor", cycle + 1)) break;
    AddByMenu job;
    char name[64];
    std::snprintf(name, sizeof name, "DLL save %d", cycle + 1);
    job.name = name;
    job.bank = cycle % 2 ? "Validator" : "";
    DWORD pressing = GetTickCount();
    pressPresetsAnswering(button, job);
    menuMs += GetTickCount() - pressing;
    pumpMessages();
    fx.dispatch(effEditClose);
    pumpMessages();

    int submenuEntries = 0;
    std::vector<std::string> shown = job.topEntries;
    if (shown.size() > 1 && shown[1].rfind("Update Preset: ", 0) == 0) shown.erase(shown.begin() + 1);
    std::vector<std::string> expected = expectedMenu(list, &submenuEntries);
    size_t differs = 0;
    while (differs < shown.size() && differs < expected.size() && shown[differs] == expected[differs]) ++differs;
    bool menuOk = shown == expected && job.submenuEntries == submenuEntries;
    menusMatching += menuOk;
    CHECK(menuOk,
          "cycle %d: the DLL's Presets menu shows %u top entries and %d in banks, not %u and %d for the %u presets "
          "saved; entry %u is \"%.50s\", not \"%.50s\"",
          cycle + 1, static_cast<unsigned>(shown.size()), job.submenuEntries, static_cast<unsigned>(expected.size()),
          submenuEntries, static_cast<unsigned>(list.size()), static_cast<unsigned>(differs + 1),
          differs < shown.size() ? shown[differs].c_str() : "(none)",
          differs < expected.size() ? expected[differs].c_str() : "(none)");
    if (!CHECK(job.dialogAnswered && job.dialogTitle == "Add qz:Delay preset",
               "cycle %d: no add-preset dialog came up (menu answered %d, title \"%s\")", cycle + 1,
               job.menuAnswered, job.dialogTitle.c_str())) {
      break;
    }
    auto added = std::make_unique<presets::Preset>();
    added->name = job.name;
    added->bank = job.bank;
    added->version = presets::kCreatedVersion;
    added->data = presets::formatDataLine(steps);
    list.push_back(std::move(added));
    stress::sortList(list);
    stress::Loaded loaded = stress::loadStore(folder);
    std::string difference = stress::firstDifference(list, loaded.presets);
    std::string form = stress::wellFormedProblem(stress::storePathIn(folder), static_cast<int>(list.size()));
    CHECK(difference.empty(), "cycle %d: after the DLL's save: %s", cycle + 1, difference.c_str());
    CHECK(form.empty(), "cycle %d: the DLL's store file is not well-formed: %s", cycle + 1, form.c_str());
    CHECK(loaded.messages.empty(), "cycle %d: loading the DLL's store showed a message", cycle + 1);
    ++done;
  }
  DestroyWindow(host);
  pumpMessages();
  fx.close();
  report::figure("DLL: %d add-preset saves through the Presets menu of an open editor (store of %d..%d presets), "
                 "%d reopened menus matching the file, store file read back after each; editor opening %.0f ms, "
                 "menu, add and save %.0f ms on average",
                 done, count, count + done, menusMatching, done ? static_cast<double>(openMs) / done : 0.0,
                 done ? static_cast<double>(menuMs) / done : 0.0);
  stress::removeFolder(folder);
}

// ---- two host processes adding through their menus at once -----------------------------------

// Set in the environment of the processes the check starts: "folder|tag|count|go file".
constexpr char kMenuAdderVariable[] = "QZVALIDATE_PRESET_MENU_ADDER";

std::string menuAddName(const std::string& tag, int number) { return "Menu " + tag + " " + std::to_string(number); }

// In a process of its own, as a host with the editor open: once the go file is there, count
// presets added one after another through the Presets menu and the add-preset dialog. The exit
// code says how many adds did not come through or showed a message.
int runMenuAdder(const RunContext& run, const std::string& job) {
  const std::size_t a = job.find('|'), b = job.find('|', a + 1), c = job.find('|', b + 1);
  if (c == std::string::npos) return 2;
  const std::string folder = job.substr(0, a), tag = job.substr(a + 1, b - a - 1), go = job.substr(c + 1);
  // Named by the folder, which the two processes share and no one else has.
  const std::string menuTurnName = "qzvalidate-menu-turn-" + std::to_string(std::hash<std::string>()(folder));
  const int count = std::atoi(job.substr(b + 1, c - b - 1).c_str());
  StoreFolderKey key(folder);
  PluginLibrary library(run.dllPath);
  Instance fx;
  if (!key.ok || !library.load() || !fx.start(library, 44100.0f, 512)) return 2;
  HWND host = createHostWindow(false);
  fx.dispatch(effEditOpen, 0, 0, host);
  pumpMessages();
  HWND button = GetDlgItem(editorWindowOf(host), editor_ids::kPresetsButton);
  if (!button) return 2;
  // The two processes' menus take turns (one popup menu that opens ends the other's, on the one
  // display); their dialogs and saves meet freely.
  HANDLE menuTurn = CreateMutexA(nullptr, FALSE, menuTurnName.c_str());
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(MenuAddRounds),
                                      (menuTurnName + "-rounds").c_str());
  auto* rounds = mapping ? static_cast<MenuAddRounds*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
  while (GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(1);
  int faults = 0;
  for (int number = 1; number <= count; ++number) {
    // A window another program shows may end a menu too: tried again for a while.
    bool added = false;
    for (DWORD start = GetTickCount(); !added && GetTickCount() - start < 10000;) {
      AddByMenu job;
      job.name = menuAddName(tag, number);
      job.bank = number % 2 ? "Menu " + tag : "";
      job.rounds = rounds;
      job.self = tag == "A" ? 0 : 1;
      if (menuTurn && WaitForSingleObject(menuTurn, 10000) == WAIT_OBJECT_0) job.menuTurn = menuTurn;
      pressPresetsAnswering(button, job);
      if (job.menuTurn) ReleaseMutex(menuTurn);
      added = job.dialogAnswered;
      for (const std::string& message : job.messages) std::printf("  %s: %s\n", job.name.c_str(), message.c_str());
      faults += static_cast<int>(job.messages.size());
      if (!added) Sleep(20);
    }
    faults += !added;
  }
  if (rounds) InterlockedExchange(&rounds->finished[tag == "A" ? 0 : 1], 1);
  if (menuTurn) CloseHandle(menuTurn);
  fx.dispatch(effEditClose);
  DestroyWindow(host);
  pumpMessages();
  fx.close();
  std::fflush(stdout);
  return faults > 125 ? 125 : faults;
}

HANDLE startMenuAdder(const RunContext& run, const std::string& job) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  char command[2048];
  std::snprintf(command, sizeof command, "\"%s\" \"%s\" --seed %u --section presets", exe, run.dllPath.c_str(),
                run.scale.seed);
  SetEnvironmentVariableA(kMenuAdderVariable, job.c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  report::flush();
  BOOL started = CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kMenuAdderVariable, nullptr);
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Two host processes, each with the DLL's editor open on one store file, add presets through
// their Presets menus at the same time: every preset is in the file afterwards, once, and no
// file of theirs is left beside it.
void checkMenuAddsInTwoProcesses(const RunContext& run, int count) {
  report::setStep("two host processes adding through their menus");
  const std::string folder = stress::makeTempFolder("qzpresets-menus");
  const uint32_t seed = run.scale.seed + 4;
  presets::PresetList list = stress::makeList(20, seed, 0);
  if (!CHECK(stress::saveStore(folder, list), "could not write the store file in %s", folder.c_str())) return;
  const std::string go = folder + "go";
  const char* tags[2] = {"A", "B"};
  HANDLE adders[2];
  DWORD start = GetTickCount();
  for (int i = 0; i < 2; ++i) {
    char job[1024];
    std::snprintf(job, sizeof job, "%s|%s|%d|%s", folder.c_str(), tags[i], count, go.c_str());
    adders[i] = startMenuAdder(run, job);
  }
  if (!CHECK(adders[0] && adders[1], "could not start the two host processes")) return;
  Sleep(1500);  // both editors open, waiting
  CloseHandle(CreateFileA(go.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD codes[2] = {2, 2};
  for (int i = 0; i < 2; ++i) {
    if (WaitForSingleObject(adders[i], 120000) == WAIT_TIMEOUT) TerminateProcess(adders[i], 9);
    GetExitCodeProcess(adders[i], &codes[i]);
    CloseHandle(adders[i]);
  }
  const DWORD ms = GetTickCount() - start;
  stress::Loaded loaded = stress::loadStore(folder);
  int lost = 0, repeated = 0;
  std::string firstLost;
  for (const char* tag : tags) {
    for (int number = 1; number <= count; ++number) {
      int found = 0;
      for (const auto& preset : loaded.presets) found += preset->name == menuAddName(tag, number);
      if (found == 0 && lost++ == 0) firstLost = menuAddName(tag, number);
      repeated += found > 1;
    }
  }
  CHECK(codes[0] == 0 && codes[1] == 0, "host processes adding at once: %lu and %lu adds failed or showed a message",
        codes[0], codes[1]);
  CHECK(lost == 0 && repeated == 0, "host processes adding at once: %d of %d presets lost (first \"%s\"), %d repeated",
        lost, 2 * count, firstLost.c_str(), repeated);
  CHECK(static_cast<int>(loaded.presets.size()) == 20 + 2 * count, "host processes adding at once: %u presets in the "
        "file, not %d", static_cast<unsigned>(loaded.presets.size()), 20 + 2 * count);
  std::string stray;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found)) {
    const std::string name = found.cFileName;
    if (name != "." && name != ".." && name != "go" && name != presets::kStoreFileName &&
        name != std::string(presets::kStoreFileName) + ".lock")
      stray += " " + name;
  }
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  CHECK(stray.empty(), "host processes adding at once left files beside the store:%s", stray.c_str());
  report::figure("menus of two host processes adding %d presets each at once: %d of %d presets lost, %lu and %lu "
                 "adds failed or showed a message, %.1f s",
                 count, lost, 2 * count, codes[0], codes[1], ms / 1000.0);
  stress::removeFolder(folder);
}

// ---- the writer process -----------------------------------------------------------------------

class WriterMemory {
public:
  WriterMemory() {
    char name[64];
    stress::writerMappingName(GetCurrentProcessId(), name, sizeof name);
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(stress::WriterProgress), name);
    if (mapping) {
      progress = static_cast<stress::WriterProgress*>(
          MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(stress::WriterProgress)));
    }
  }
  ~WriterMemory() {
    if (progress) UnmapViewOfFile(progress);
    if (mapping) CloseHandle(mapping);
  }
  void reset(int generation) {
    progress->ready = 0;
    progress->started = generation - 1;
    progress->saved = generation - 1;
    progress->saves = 0;
    progress->failedSaves = 0;
  }
  HANDLE mapping = nullptr;
  stress::WriterProgress* progress = nullptr;
};

std::string writerPath() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string path = exe;
  return path.substr(0, path.find_last_of('\\') + 1) + "qzpresetwriter.exe";
}

HANDLE startWriter(const std::string& folder, int count, uint32_t seed, int firstGeneration, int saves) {
  char command[1024];
  // Without its closing backslash: before a quote it would escape the quote.
  const std::string bare = folder.substr(0, folder.size() - 1);
  std::snprintf(command, sizeof command, "\"%s\" \"%s\" %d %u %d %d %lu", writerPath().c_str(), bare.c_str(),
                count, seed, firstGeneration, saves, GetCurrentProcessId());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

bool waitFor(volatile LONG& value, LONG atLeast, HANDLE process, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (value < atLeast) {
    if (WaitForSingleObject(process, 1) == WAIT_OBJECT_0 || GetTickCount() - start > timeoutMs) return false;
  }
  return true;
}

DWORD timeOneSave(const std::string& folder, const presets::PresetList& list) {
  DWORD start = GetTickCount();
  stress::saveStore(folder, list);
  return GetTickCount() - start;
}

// ---- a save killed half-way ---------------------------------------------------------------

void checkKilledSaves(const Scale& scale, int kills, int count) {
  WriterMemory memory;
  if (!CHECK(memory.progress != nullptr, "no shared memory for the writer process")) return;
  const std::string folder = stress::makeTempFolder("qzpresets-kill");
    const uint32_t seed = scale.seed + 2;
  DWORD saveMs = timeOneSave(folder, stress::makeList(count, seed, 0));
  const std::string store = stress::storePathIn(folder);
  const std::string whole = folder + "generation-0.ini";
  CopyFileA(store.c_str(), whole.c_str(), FALSE);
  Rng rng(seed);
  int intact = 0, allOld = 0, allNew = 0, mixed = 0, losing = 0, wholeLost = 0, withMessages = 0;
  int presetsLost = 0, corrupted = 0, killed = 0, afterASave = 0;
  for (int kill = 0; kill < kills; ++kill) {
    report::setStep("killed save %d", kill + 1);
    // Each kill starts from the whole store of generation 0, and the writer saves generation
    // 1, then 2, ...; the kill falls anywhere in its first two saves.
    CopyFileA(whole.c_str(), store.c_str(), FALSE);
    memory.reset(1);
    HANDLE writer = startWriter(folder, count, seed, 1, 0);
    if (!CHECK(writer != nullptr, "could not start %s", writerPath().c_str())) break;
    bool running = waitFor(memory.progress->ready, 1, writer, 30000);
    if (running) Sleep(static_cast<DWORD>(rng.below(static_cast<int32_t>(2 * saveMs + 1))));
    TerminateProcess(writer, 9);
    WaitForSingleObject(writer, 10000);
    CloseHandle(writer);
    if (!CHECK(running, "kill %d: the writer did not start saving", kill + 1)) break;
    ++killed;
    const int oldGeneration = memory.progress->saved;
    if (oldGeneration > 0) ++afterASave;
    const int newGeneration = memory.progress->started;

    stress::Loaded loaded = stress::loadStore(folder);
    Verdict verdict = judgeLoad(loaded.presets, count, seed, oldGeneration, newGeneration);
    corrupted += verdict.corrupted;
    CHECK(verdict.corrupted == 0 && verdict.duplicated == 0,
          "kill %d: %d corrupted and %d duplicated presets after the kill (first: %s)", kill + 1, verdict.corrupted,
          verdict.duplicated, verdict.firstCorrupted.c_str());
    if (!loaded.messages.empty()) ++withMessages;
    CHECK(loaded.messages.empty(), "kill %d: the next load showed \"%.80s\"", kill + 1,
          loaded.messages.empty() ? "" : loaded.messages[0].c_str());
    int lost = count - verdict.complete;
    if (lost == 0) {
      ++intact;
      if (verdict.older == count) ++allOld;
      else if (verdict.older == 0) ++allNew;
      else ++mixed;
    } else {
      ++losing;
      presetsLost += lost;
      if (verdict.loaded == 0) ++wholeLost;
    }
    CHECK(lost == 0, "kill %d: the next load finds %d of %d presets (%d lost%s)", kill + 1, verdict.loaded, count,
          lost, verdict.loaded == 0 ? ": the whole store" : "");
  }
  report::figure("killed saves: %d kills of a writer saving %d presets (a save takes %lu ms), %d after its "
                 "first save had completed; next load: %d intact (%d the last completed save, %d the save "
                 "under way, %d presets of both), %d with presets lost (%d presets in all, %d times the "
                 "whole store), %d with a message, %d corrupted presets",
                 killed, count, static_cast<unsigned long>(saveMs), afterASave, intact, allOld, allNew, mixed,
                 losing, presetsLost, wholeLost, withMessages, corrupted);
  stress::removeFolder(folder);
}

// ---- loads while another process writes -------------------------------------------------------

void checkLoadWhileWriting(const Scale& scale, int saves, int count) {
  WriterMemory memory;
  if (!CHECK(memory.progress != nullptr, "no shared memory for the writer process")) return;
  const std::string folder = stress::makeTempFolder("qzpresets-busy");
  const uint32_t seed = scale.seed + 3;
  stress::saveStore(folder, stress::makeList(count, seed, 0));
  memory.reset(1);
  HANDLE writer = startWriter(folder, count, seed, 1, saves);
  if (!CHECK(writer != nullptr, "could not start %s", writerPath().c_str())) return;
  waitFor(memory.progress->ready, 1, writer, 60000);
  int loads = 0, whole = 0, partial = 0, empty = 0, withMessages = 0, corrupted = 0;
  std::string firstMessage, firstCorrupted;
  while (WaitForSingleObject(writer, 0) == WAIT_TIMEOUT) {
    report::setStep("load %d while another process writes", loads + 1);
    // Any preset read must be of the generation saved before or the one being saved.
    const int oldGeneration = memory.progress->saved;
    stress::Loaded loaded = stress::loadStore(folder);
    const int newGeneration = memory.progress->started;
    Verdict verdict = judgeLoad(loaded.presets, count, seed, oldGeneration, newGeneration);
    // A save can also have finished and the next begun while this load read.
    if (verdict.corrupted && newGeneration > oldGeneration + 1) {
      Verdict later = judgeLoad(loaded.presets, count, seed, newGeneration - 1, newGeneration);
      if (later.corrupted < verdict.corrupted) verdict = later;
    }
    ++loads;
    if (verdict.loaded == 0) ++empty;
    else if (verdict.complete == count) ++whole;
    else ++partial;
    if (!loaded.messages.empty() && withMessages++ == 0) firstMessage = loaded.messages[0];
    if (verdict.corrupted && corrupted == 0) firstCorrupted = verdict.firstCorrupted;
    corrupted += verdict.corrupted;
  }
  DWORD code = 0;
  GetExitCodeProcess(writer, &code);
  CloseHandle(writer);
  CHECK(code == 0 && memory.progress->saves == saves && memory.progress->failedSaves == 0,
        "the writer process ended with %lu after %ld saves (%ld failed)", code, memory.progress->saves,
        memory.progress->failedSaves);
  stress::Loaded last = stress::loadStore(folder);
  Verdict final = judgeLoad(last.presets, count, seed, saves, saves);
  CHECK(final.complete == count && final.older == count && last.messages.empty(),
        "after the writer's last save the store reads %d presets of its generation, not %d", final.older,
        count);
  std::string form = stress::wellFormedProblem(stress::storePathIn(folder), count);
  CHECK(form.empty(), "after the writer's last save the store file is not well-formed: %s", form.c_str());
  report::figure("loads during %d saves of %d presets by another process: %d loads, none crashed; %d whole, "
                 "%d partial, %d empty, %d with a message%s%s, %d presets neither old nor new%s%s",
                 saves, count, loads, whole, partial, empty, withMessages, withMessages ? ": " : "",
                 firstMessage.substr(0, 60).c_str(), corrupted, corrupted ? ": " : "", firstCorrupted.c_str());
  stress::removeFolder(folder);
}

}  // namespace

void runPresets(const RunContext& run) {
  char job[1024];
  if (GetEnvironmentVariableA(kMenuAdderVariable, job, sizeof job)) ExitProcess(runMenuAdder(run, job));
  // The add dialogs close at once, so that the two host processes' saves meet.
  preferUnmanagedWindowsUnderWine();
  PresetScale scale = presetScale(run.scale);
  checkSaveLoadCycles(run.scale, scale.cycles);
  checkDllCycles(run, scale.dllCycles, scale.dllPresets);
  checkMenuAddsInTwoProcesses(run, scale.menuAdds);
  checkKilledSaves(run.scale, scale.kills, scale.killPresets);
  checkLoadWhileWriting(run.scale, scale.busySaves, scale.busyPresets);
}
