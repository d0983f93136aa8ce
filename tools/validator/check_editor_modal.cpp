#include "editor_modal.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "block_runner.h"
#include "params/parameters.h"
#include "editor/editor_ids.h"
#include "modal_script.h"
#include "process_state.h"
#include "report.h"
#include "resources/resource_ids.h"

using namespace editor_ids;

namespace {

constexpr int kHoldTicks = 8;  // ticks (15 ms each) a modal window stays up before it is ended
constexpr int kStallSeconds = 10;
constexpr int kEditorControls = 45;
constexpr int kPresetTree = IDC_PM_TREE;
constexpr int kRenameButton = IDC_PM_RENAME;
const char kManagerTitle[] = "qz:Delay Preset Manager";  // also the title of the presets' message boxes

// --- Audio and a second parameter writer on their own threads ----------------------------------

struct Background {
  Instance* fx = nullptr;
  uint32_t seed = 1;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> audioBlocks{0};
  std::atomic<int64_t> parameterWrites{0};
  BlockStats stats;
  float lastWrite[kModalParams] = {};
  bool written[kModalParams] = {};
};

DWORD WINAPI audioThread(void* arg) {
  auto& b = *static_cast<Background*>(arg);
  Rng rng(b.seed);
  int64_t position = 0;
  while (!b.stop.load()) {
    runCheckedBlock(*b.fx, BufferMode::Separate, 256, position, rng, GuardSide::AfterEnd, b.stats);
    position += 256;
    ++b.audioBlocks;
  }
  return 0;
}

// The odd indices; the window thread's host ticks write the even ones.
DWORD WINAPI parameterThread(void* arg) {
  auto& b = *static_cast<Background*>(arg);
  Rng rng(b.seed * 7 + 1);
  while (!b.stop.load()) {
    int32_t index = 1 + 2 * rng.below(kModalParams / 2);
    if (!hostWrites(index)) continue;
    float value = hostWriteValue(index, rng);
    b.fx->setParameter(index, value);
    b.lastWrite[index] = value;
    b.written[index] = true;
    ++b.parameterWrites;
    Sleep(1);
  }
  return 0;
}

// --- The cases --------------------------------------------------------------------------------

enum class Ending { User, HostCloses };

struct CaseRun {
  Ending ending = Ending::User;
  Instance* fx = nullptr;
  HWND editor = nullptr;
  bool closedByHost = false;
  bool goneAtOnce = false;
  std::string openAtClose;  // the modal windows up when the host closed the editor
  std::string survivors;    // those still up a few ticks after the close
  int menuEntries = 0;
};

// The last step of a case: the user ends the window (end), or the host closes the editor under
// it and whatever the product leaves open is then ended as a user would.
ModalScript::Action finish(CaseRun& c, ModalScript& script, ModalScript::Action end) {
  if (c.ending == Ending::User) return end;
  return [&c, &script](HWND) {
    c.openAtClose = openModalWindows();
    c.fx->dispatch(effEditClose);
    c.closedByHost = true;
    c.goneAtOnce = !IsWindow(c.editor);
    // Three more rounds: each notes what is still up and ends the topmost of it.
    for (int round = 0; round < 3; ++round) {
      script.afterTicks(4, [&c](HWND top) {
        if (!top) return;
        std::string open = openModalWindows();
        if (c.survivors.empty()) c.survivors = open;
        dismissLikeUser(top);
      });
    }
  };
}

ModalScript::Action escape() {
  return [](HWND window) { pressEscape(window); };
}
ModalScript::Action button(int id) {
  return [id](HWND window) { clickDialogButton(window, id); };
}

// Opens a menu entry that opens a dialog.
void choose(ModalScript& s, CaseRun& c, const char* entry) {
  s.onMenu(1, [&c, entry](HWND menu) { c.menuEntries = chooseMenuEntry(menu, entry); });
}

void menuOnly(ModalScript& s, CaseRun& c) {
  s.onMenu(kHoldTicks, [&c, &s](HWND menu) {
    c.menuEntries = menuEntryCount(menu);
    finish(c, s, escape())(menu);
  });
}

void presetManager(ModalScript& s, CaseRun& c) {
  choose(s, c, "Preset Manager...");
  s.onDialog(kManagerTitle, kPresetTree, kHoldTicks, finish(c, s, escape()));
}

void addPresetDialog(ModalScript& s, CaseRun& c) {
  choose(s, c, "Add Preset...");
  s.onDialog("Add qz:Delay preset", 0, kHoldTicks, finish(c, s, button(IDCANCEL)));
}

// The Preset Manager opens with the current preset selected: its rename dialog, then Escape.
void renameDialog(ModalScript& s, CaseRun& c) {
  choose(s, c, "Preset Manager...");
  s.onDialog(kManagerTitle, kPresetTree, 1, button(kRenameButton));
  s.onDialog("Rename qz:Delay preset", 0, kHoldTicks, finish(c, s, button(IDCANCEL)));
  if (c.ending == Ending::User) s.onDialog(kManagerTitle, kPresetTree, 1, escape());
}

// The Delete key on the tree asks whether to delete the selected preset: No, then Escape.
void deleteQuestion(ModalScript& s, CaseRun& c) {
  choose(s, c, "Preset Manager...");
  s.onDialog(kManagerTitle, kPresetTree, 1, [](HWND dialog) { postKey(GetDlgItem(dialog, kPresetTree), VK_DELETE); });
  s.onDialog(kManagerTitle, IDNO, kHoldTicks, finish(c, s, button(IDNO)));
  if (c.ending == Ending::User) s.onDialog(kManagerTitle, kPresetTree, 1, escape());
}

void updateQuestion(ModalScript& s, CaseRun& c) {
  choose(s, c, "Update Preset: Alpha...");
  s.onDialog(kManagerTitle, IDNO, kHoldTicks, finish(c, s, button(IDNO)));
}

// The help file is not in the install folder: the error box.
void helpError(ModalScript& s, CaseRun& c) {
  s.onDialog("Error", IDOK, kHoldTicks, finish(c, s, button(IDOK)));
}

// What a host's effEditClose under the case's window may do; the known-failure id it is held to.
enum class UnderClose { Menu, StoreDialog, MessageBox };

struct ModalCase {
  const char* name;
  int button;
  bool opensOnPress;  // menus open on the press of their button, the rest on its click
  UnderClose underClose;
  void (*script)(ModalScript&, CaseRun&);
};

const ModalCase kCases[] = {
    {"Presets menu", kPresetsButton, true, UnderClose::Menu, menuOnly},
    {"setup menu", kSetupArrow, true, UnderClose::Menu, menuOnly},
    {"left factor menu", kFactorArrowL, true, UnderClose::Menu, menuOnly},
    {"right factor menu", kFactorArrowR, true, UnderClose::Menu, menuOnly},
    {"Preset Manager", kPresetsButton, true, UnderClose::StoreDialog, presetManager},
    {"add-preset dialog", kPresetsButton, true, UnderClose::StoreDialog, addPresetDialog},
    {"rename dialog over the Preset Manager", kPresetsButton, true, UnderClose::StoreDialog, renameDialog},
    {"delete question over the Preset Manager", kPresetsButton, true, UnderClose::StoreDialog, deleteQuestion},
    {"update question", kPresetsButton, true, UnderClose::MessageBox, updateQuestion},
    {"help error box", kHelpButton, false, UnderClose::MessageBox, helpError},
};
constexpr int kNumCases = sizeof kCases / sizeof kCases[0];


void press(HWND control, bool opensOnPress) {
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  if (!opensOnPress) SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

int childCount(HWND window) {
  int n = 0;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

HWND openEditor(Instance& fx, HWND container) {
  fx.dispatch(effEditOpen, 0, 0, container);
  return GetWindow(container, GW_CHILD);
}

// After the host closed the editor under a modal window: the instance processes, takes and
// gives parameters, and a new editor opens with all its controls and closes.
bool instanceStillWorks(Instance& fx, HWND host, Rng& rng) {
  BlockStats stats;
  runCheckedBlock(fx, BufferMode::Separate, 512, 0, rng, GuardSide::AfterEnd, stats);
  bool processed = checkBlockStats(stats, "a block after effEditClose under a modal window");
  HWND container = createContainer(host);
  HWND editor = openEditor(fx, container);
  int controls = editor ? childCount(editor) : 0;
  fx.dispatch(effEditIdle);
  pumpMessages();
  fx.dispatch(effEditClose);
  bool emptied = childCount(container) == 0;
  DestroyWindow(container);
  pumpMessages();
  return CHECK(processed && controls == kEditorControls && emptied,
               "after effEditClose under a modal window: block %s, a new editor with %d of %d controls, %s",
               processed ? "processed" : "FAILED", controls, kEditorControls,
               emptied ? "closed again" : "left a window in its parent");
}

struct Totals {
  int runs = 0;
  int64_t ticksWithModalUp = 0;
  int hostCloses = 0;
  int survivedClose = 0;
};

void runCase(const ModalCase& mc, Ending ending, Instance& fx, HostTicks& host, HWND hostWindow, Rng& rng,
             Totals& totals) {
  const char* endingName = ending == Ending::User ? "ended by the user" : "host closes the editor";
  report::setStep("modal: %s, %s", mc.name, endingName);
  HWND container = createContainer(hostWindow);
  HWND editor = openEditor(fx, container);
  if (!CHECK(editor != nullptr, "modal %s: effEditOpen made no window", mc.name)) {
    DestroyWindow(container);
    return;
  }
  HWND control = GetDlgItem(editor, mc.button);
  CaseRun c;
  c.ending = ending;
  c.fx = &fx;
  c.editor = editor;
  ModalScript script(host);
  mc.script(script, c);
  script.run([&] { press(control, mc.opensOnPress); });
  ++totals.runs;
  totals.ticksWithModalUp += script.ticksWithModalUp;

  for (const std::string& failure : script.failures) CHECK(false, "modal %s (%s): %s", mc.name, endingName, failure.c_str());
  CHECK(script.ticksWithModalUp >= kHoldTicks, "modal %s (%s): the host ticked only %lld times with it open",
        mc.name, endingName, static_cast<long long>(script.ticksWithModalUp));
  if (ending == Ending::User) {
    CHECK(IsWindow(editor) && childCount(editor) == kEditorControls,
          "modal %s: the editor lost windows while it was open", mc.name);
    CHECK(GetCapture() != control, "modal %s: its button still holds the mouse after it ended", mc.name);
    fx.dispatch(effEditClose);
  } else {
    ++totals.hostCloses;
    CHECK(c.closedByHost, "modal %s: the host's close never ran", mc.name);
    CHECK(c.goneAtOnce, "modal %s: effEditClose left the editor window standing", mc.name);
    if (!c.survivors.empty()) ++totals.survivedClose;
    // A menu must end with the editor. A store dialog or a message box stays until it is
    // answered, working on what the editor keeps for it until its loop has returned; it is
    // then ended as a user would, which must not crash (the cases run in processes of their
    // own for that).
    if (mc.underClose == UnderClose::Menu)
      CHECK(c.survivors.empty(), "modal %s: effEditClose with %s open left %s open on a closed editor", mc.name,
            c.openAtClose.c_str(), c.survivors.c_str());
  }
  pumpMessages();
  CHECK(childCount(container) == 0, "modal %s (%s): a window was left in the editor's parent", mc.name, endingName);
  DestroyWindow(container);
  pumpMessages();
  if (ending == Ending::HostCloses) instanceStillWorks(fx, hostWindow, rng);
}

// Makes the store's one preset current by choosing it from the Presets menu, so that the menu
// offers its update and the Preset Manager opens with it selected.
bool chooseThePreset(Instance& fx, HostTicks& host, HWND hostWindow) {
  HWND container = createContainer(hostWindow);
  HWND editor = openEditor(fx, container);
  ModalScript script(host);
  script.onMenu(1, [](HWND menu) { chooseMenuEntry(menu, "Alpha"); });
  if (editor) script.run([&] { press(GetDlgItem(editor, kPresetsButton), true); });
  fx.dispatch(effEditClose);
  DestroyWindow(container);
  pumpMessages();
  return CHECK(editor && script.finished() && script.failures.empty(),
               "modal: choosing the preset \"Alpha\" from the Presets menu failed");
}

// The host closes the editor under a dialog that works on the preset store in a process of its
// own: a product fault there may crash, and the other cases must still run.
constexpr char kCaseVariable[] = "QZVALIDATE_MODAL_CASE";

struct CaseChoice {
  int index;
  Ending ending;
};

int caseFromEnvironment() {
  char text[16] = "";
  if (!GetEnvironmentVariableA(kCaseVariable, text, sizeof text)) return -1;
  int index = std::atoi(text);
  return index >= 0 && index < kNumCases ? index : -1;
}

// Runs the validator's editor section again in a child process for one case; its exit code.
DWORD runCaseInChild(const RunContext& run, int index) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  char command[4096];
  std::snprintf(command, sizeof command, "\"%s\" \"%s\" --seed %u --section editor", exe, run.dllPath.c_str(),
                run.scale.seed);
  char value[16];
  std::snprintf(value, sizeof value, "%d", index);
  SetEnvironmentVariableA(kCaseVariable, value);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  report::flush();
  BOOL started = CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kCaseVariable, nullptr);
  if (!started) return 2;
  DWORD code = 2;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 9);
    WaitForSingleObject(process.hProcess, 5000);
    code = 9;
  } else {
    GetExitCodeProcess(process.hProcess, &code);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

void runCases(const RunContext& run, const PluginLibrary& library, const std::vector<CaseChoice>& choices) {
  Instance fx;
  if (!fx.start(library, 44100.0f, 512)) return;
  HWND hostWindow = createHostWindow(false);
  HostTicks host;
  host.fx = &fx;
  host.rng = Rng(run.scale.seed + 17);
  // The first opening takes the undo snapshot and the setup copy on its first tick.
  fx.setParameter(params::kUseTempo, 0.0f);
  fx.setParameter(params::kLink, 1.0f);
  if (!chooseThePreset(fx, host, hostWindow)) return;
  ProcessCounts before = takeProcessCounts();

  Background background;
  background.fx = &fx;
  background.seed = run.scale.seed + 23;
  HANDLE threads[2] = {CreateThread(nullptr, 0, audioThread, &background, 0, nullptr),
                       CreateThread(nullptr, 0, parameterThread, &background, 0, nullptr)};
  Totals totals;
  Rng rng(run.scale.seed + 29);
  DWORD start = GetTickCount();
  {
    const std::atomic<int64_t>* counters[3] = {&host.ticks, &background.audioBlocks, &background.parameterWrites};
    const char* const names[3] = {"window (host idle)", "audio", "parameter"};
    Watchdog watchdog(counters, names, 3, kStallSeconds);
    for (const CaseChoice& choice : choices)
      runCase(kCases[choice.index], choice.ending, fx, host, hostWindow, rng, totals);
    report::setStep("modal: stopping the audio and parameter threads");
    background.stop = true;
    DWORD waited = WaitForMultipleObjects(2, threads, TRUE, kStallSeconds * 1000);
    CHECK(waited != WAIT_TIMEOUT, "modal: the audio and parameter threads did not stop within %d s", kStallSeconds);
  }
  for (HANDLE h : threads) CloseHandle(h);
  double seconds = (GetTickCount() - start) / 1000.0;

  int mismatches = 0, checked = 0;
  for (int32_t i = 0; i < kModalParams; ++i) {
    bool byThread = background.written[i];
    if (!host.written[i] && !byThread) continue;
    float expected = byThread ? background.lastWrite[i] : host.lastWrite[i];
    ++checked;
    if (!CHECK(fx.getParameter(i) == expected, "modal: parameter %d reads %.9g after the modal runs, last written %.9g",
               i, fx.getParameter(i), expected))
      ++mismatches;
  }
  checkBlockStats(background.stats, "audio beside the editor's modal loops");
  DestroyWindow(hostWindow);
  fx.close();
  pumpMessages();
  ProcessCounts after = takeProcessCounts();

  report::figure("modal: %d runs (menus, dialogs, message boxes) in %.1f s, each held open %d ticks, %lld host "
                 "ticks with one open: %lld effEditIdle and %lld parameter writes on the window thread",
                 totals.runs, seconds, kHoldTicks, static_cast<long long>(totals.ticksWithModalUp),
                 static_cast<long long>(host.idles), static_cast<long long>(host.writes));
  report::figure("modal: meanwhile %lld audio blocks and %lld parameter writes on two other threads; "
                 "%d of %d parameters differ from their last write",
                 static_cast<long long>(background.audioBlocks.load()),
                 static_cast<long long>(background.parameterWrites.load()), mismatches, checked);
  if (totals.hostCloses)
    report::figure("modal: %d effEditClose calls with a modal window open, %d left it open on the closed editor",
                   totals.hostCloses, totals.survivedClose);
  report::figure("modal: windows %d -> %d, threads %d -> %d", before.windows, after.windows, before.threads,
                 after.threads);
  CHECK(after.windows <= before.windows, "modal: windows left behind: %d -> %d", before.windows, after.windows);
  CHECK(after.threads == before.threads, "modal: threads left behind: %d -> %d", before.threads, after.threads);
}

}  // namespace

bool runEditorModalChild(const RunContext& run, const PluginLibrary& library) {
  int index = caseFromEnvironment();
  if (index < 0) return false;
  runCases(run, library, {{index, Ending::HostCloses}});
  return true;
}

void runEditorModal(const RunContext& run, const PluginLibrary& library) {
  std::vector<CaseChoice> inProcess;
  for (int i = 0; i < kNumCases; ++i) inProcess.push_back({i, Ending::User});
  for (int i = 0; i < kNumCases; ++i)
    if (kCases[i].underClose != UnderClose::StoreDialog) inProcess.push_back({i, Ending::HostCloses});
  runCases(run, library, inProcess);

  int children = 0;
  for (int i = 0; i < kNumCases; ++i) {
    if (kCases[i].underClose != UnderClose::StoreDialog) continue;
    report::setStep("modal: %s, host closes the editor (child process)", kCases[i].name);
    DWORD code = runCaseInChild(run, i);
    ++children;
    CHECK(code == 0, "modal %s with effEditClose under it, then ended as a user: the child process %s (exit %lu)",
          kCases[i].name, code == 3 ? "crashed (CRASH above)" : "failed", code);
  }
  report::figure("modal: %d cases with effEditClose under a store dialog, each in a process of its own", children);
}
