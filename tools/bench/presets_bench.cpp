// Preset store figures under Wine (or Windows): the time effEditOpen takes with store files of
// several sizes (the editor loads the store on opening), the add-preset save into a large store
// through the same store code the plug-in runs, and the Preset Manager of an open editor opened
// from its Presets menu and left with Save, driven by the validator's modal scripting. Prints
// figures; checks nothing.
//   presets_bench <plug-in DLL> <factory store file> <rounds>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_ids.h"
#include "presets/preset_store.h"
#include "resources/resource_ids.h"
#include "tests/common/machine_key_override.h"
#include "tools/host/host_core.h"
#include "tools/validator/modal_script.h"
#include "vst2/vst2.h"

namespace {

// The type of the DLL's exported "main": it takes the host callback and returns a new effect.
typedef AEffect*(VSTCALL* PluginMain)(audioMasterCallback);

// Twelve entries, matching the n % 12 in storeWith; the two must change together.
const char* const kBanks[] = {"Ambient", "Drums", "Dub", "Guitar", "Keys", "Pads", "Ping-Pong",
                              "Rhythmic", "Slapback", "Tape", "Vocals", ""};

// Only differences between two calls mean anything. At a frequency of 10,000,000 a counter step of
// 25,000 is 2.5 ms.
double nowMs() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Builds a store file's text with sections numbered from 1 to count without gaps.
std::string storeWith(int count) {
  std::ostringstream text;
  text << "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=" << presets::kIdentifier << "\r\nDefaultPreset=1\r\n";
  // The first data field varies with n so that the presets differ: 101 for preset 1 and 10100 for
  // preset 10000. It repeats only after 39000 presets. Bank names go round in turn, starting with
  // "Drums" at n = 1.
  for (int n = 1; n <= count; ++n) {
    text << "[Preset" << n << "]\r\nVersion=3\r\nName=Preset " << n << " slow echo, wide\r\nBank="
         << kBanks[n % 12] << "\r\nData=" << 100 + n % 39000 << ",12,40,10,30, 5000,12,40,10,30, "
         << "40,0,0,100,301,100,0, 2,1200,1,0\r\n";
  }
  return text.str();
}

// count presets in 50 banks of equal size (10,000: 50 banks of 200), their names alike but for
// their numbers, as a user's growing collection is.
std::string storeInBanks(int count) {
  std::ostringstream text;
  text << "[Plug-in]\r\nPluginName=qz:Delay\r\nCLSID=" << presets::kIdentifier << "\r\nDefaultPreset=1\r\n";
  for (int n = 1; n <= count; ++n) {
    text << "[Preset" << n << "]\r\nVersion=3\r\nName=Echo " << n << "\r\nBank=Bank " << (n - 1) * 50 / count + 1
         << "\r\nData=" << 100 + n % 39000 << ",12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0\r\n";
  }
  return text.str();
}

// Binary mode keeps the "\r\n" built by storeWith as it is; text mode on Windows would write
// "\r\r\n". Truncation matters when a smaller store follows a larger one.
void writeText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// A file that can't be opened gives an empty string, which main treats as a missing factory file.
std::string readText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Figures {
  double best = 0;
  double median = 0;
};

// Takes the times by value because it sorts them. Needs at least one time, which main ensures by
// raising the rounds to 1. With an even count the median is the upper of the middle two: for four
// times, the third smallest.
Figures summarize(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return Figures{times.front(), times[times.size() / 2]};
}

// One visible window serves as parent for every opening. The class is registered here, so this is
// called once.
HWND makeParent() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "qzPresetsBenchHost";
  RegisterClassA(&windowClass);
  return CreateWindowA("qzPresetsBenchHost", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 450,
                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Handles what is queued and returns without waiting for more.
void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

// effEditOpen alone, each round on a new effect; the first opening of the process is left out.
Figures timeOpening(PluginMain entry, HWND parent, int rounds) {
  std::vector<double> times;
  // Runs rounds + 1 times; round 0 is the one left out of the figures.
  for (int round = 0; round <= rounds; ++round) {
    AEffect* effect = entry(hostCallback);
    const double start = nowMs();
    effect->dispatcher(effect, effEditOpen, 0, 0, parent, 0.0f);
    // Taken before pump, so messages the opening leaves in the queue are not part of the time.
    const double took = nowMs() - start;
    pump();
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    // In VST 2 effClose ends the effect's life, so the pointer must not be used after it. The pump
    // that follows clears leftover messages before the next round starts its clock.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    pump();
    if (round > 0) times.push_back(took);
  }
  return summarize(times);
}

// What the add-preset dialog's choice costs after the dialog: under the store's lock the file
// read anew, the new preset added, the list sorted and the whole file saved. The file is put
// back for each round.
Figures timeAddSave(const std::string& storePath, const std::string& contents, int rounds) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    writeText(storePath, contents);
    presets::PresetStore store(nullptr, nullptr, presets::kPluginName);
    store.load(presets::kIdentifier, presets::kStoreFileName);
    presets::Preset added;
    added.name = "Added in round " + std::to_string(round);
    added.bank = "Tape";
    added.data = "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
    const double start = nowMs();
    store.addToFile(added);
    times.push_back(nowMs() - start);
  }
  return summarize(times);
}

const char kManagerTitle[] = "qz:Delay Preset Manager";

// The first preset of the tree (the first bank's first, or the first outside any bank).
HTREEITEM firstPreset(HWND tree) {
  HTREEITEM entry = TreeView_GetChild(tree, TreeView_GetRoot(tree));
  HTREEITEM inBank = entry ? TreeView_GetChild(tree, entry) : nullptr;
  return inBank ? inBank : entry;
}

struct ManagerFigures {
  Figures shown;  // from the menu's choice to the first tick of the Manager's modal loop
  Figures save;   // from Save pressed (after one delete) to the Presets button's press returned
};

// Each round: the store put back, the editor opened, Presets > Preset Manager..., one preset
// deleted, Save; the editor closed. The moments are seen by the modal scripting's ticks, 15 ms
// apart, which a modal loop dispatches only once it has painted what it shows (no hook watches
// the window thread: under Wine every hooked message is a request to the server, which would
// be most of what is measured).
ManagerFigures timeManager(PluginMain entry, HWND parent, const std::string& storePath,
                           const std::string& contents, int rounds) {
  std::vector<double> shown, save;
  for (int round = 0; round < rounds; ++round) {
    writeText(storePath, contents);
    AEffect* effect = entry(hostCallback);
    effect->dispatcher(effect, effEditOpen, 0, 0, parent, 0.0f);
    pump();
    HWND button = GetDlgItem(GetWindow(parent, GW_CHILD), editor_ids::kPresetsButton);
    HostTicks host;
    ModalScript script(host);
    script.stepTimeoutMs = 180000;  // a Manager that takes its time is measured, not given up on
    double chosen = 0, up = 0, pressed = 0, returned = 0;
    script.onMenu(0, [&](HWND menu) {
      chooseMenuEntry(menu, "Preset Manager...");
      chosen = nowMs();
    });
    script.onDialog(kManagerTitle, IDC_PM_TREE, 0, [&](HWND manager) {
      up = nowMs();
      HWND tree = GetDlgItem(manager, IDC_PM_TREE);
      TreeView_SelectItem(tree, firstPreset(tree));
      clickDialogButton(manager, IDC_PM_DELETE);
    });
    script.onDialog(kManagerTitle, IDYES, 0, [](HWND question) { clickDialogButton(question, IDYES); });
    script.onDialog(kManagerTitle, IDC_PM_TREE, 0, [&](HWND manager) {
      pressed = nowMs();
      clickDialogButton(manager, IDOK);
    });
    script.run([&] {
      SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
      returned = nowMs();
      SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    });
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    pump();
    for (const std::string& failure : script.failures) std::fprintf(stderr, "presets_bench: %s\n", failure.c_str());
    if (!script.failures.empty()) continue;
    shown.push_back(up - chosen);
    save.push_back(returned - pressed);
  }
  if (shown.empty()) return ManagerFigures();
  return ManagerFigures{summarize(shown), summarize(save)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: presets_bench <plug-in DLL> <factory store file> <rounds>\n");
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[3]));
  const std::string factory = readText(argv[2]);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "qzPresetsBench" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string storePath = folder + presets::kStoreFileName;

  MachineKeyOverride registry;
  if (!registry.overridden || !registry.set("", "PluginPath", folder)) return 1;
  HMODULE module = LoadLibraryA(argv[1]);
  auto entry = module ? reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(module, "main")))
                      : nullptr;
  if (!entry || factory.empty()) {
    std::fprintf(stderr, "presets_bench: no plug-in at %s or no factory file at %s\n", argv[1], argv[2]);
    return 1;
  }
  HWND parent = makeParent();

  struct Size {
    const char* label;
    std::string contents;
  } sizes[] = {{"28 (factory)", factory}, {"500", storeWith(500)}, {"10000", storeWith(10000)}};
  double factoryMs = 0;
  std::printf("effEditOpen (best / median of %d, ms; ratio of the best to the 28-preset best):\n", rounds);
  for (const Size& size : sizes) {
    writeText(storePath, size.contents);
    const Figures open = timeOpening(entry, parent, rounds);
    if (factoryMs == 0) factoryMs = open.best;
    std::printf("  %-13s presets: %8.1f / %8.1f   x%.2f\n", size.label, open.best, open.median,
                open.best / factoryMs);
  }
  std::printf("add-preset save (the file read anew under the lock, add, sort, save; best / median of %d, ms):\n",
              rounds);
  for (int count : {500, 10000}) {
    const Figures save = timeAddSave(storePath, storeWith(count), rounds);
    std::printf("  into %-6d presets: %8.1f / %8.1f\n", count, save.best, save.median);
  }
  std::printf("Preset Manager from the Presets menu of an open editor (best / median of %d, ms; seen by\n"
              "ticks 15 ms apart): open (set up, shown, painted), Save after one delete (to the dialog gone);\n"
              "500 and 10,000 presets in 50 banks:\n",
              rounds);
  const Size managerSizes[] = {{"28 (factory)", factory}, {"500", storeInBanks(500)}, {"10000", storeInBanks(10000)}};
  for (const Size& size : managerSizes) {
    const ManagerFigures manager = timeManager(entry, parent, storePath, size.contents, rounds);
    std::printf("  %-13s presets: open %8.1f / %8.1f   save %8.1f / %8.1f\n", size.label, manager.shown.best,
                manager.shown.median, manager.save.best, manager.save.median);
  }
  DestroyWindow(parent);
  DeleteFileA(storePath.c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}
