#include "modal_script.h"

#include "tests/common/thread_windows.h"

#include <cstdio>

#include "params/parameters.h"
#include "process_state.h"
#include "report.h"
#include "resources/resource_ids.h"

namespace {

constexpr UINT kTickMs = 15;
constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU
constexpr int kPresetTreeId = IDC_PM_TREE;  // the Preset Manager's tree: its OK button saves
ModalScript* activeScript = nullptr;

BOOL CALLBACK describeThreadWindow(HWND window, LPARAM data) {
  if (!IsWindowVisible(window) || !(hasClass(window, "#32768") || hasClass(window, "#32770"))) return TRUE;
  auto* text = reinterpret_cast<std::string*>(data);
  char title[128] = "";
  GetWindowTextA(window, title, sizeof title);
  if (!text->empty()) *text += ", ";
  *text += hasClass(window, "#32768") ? std::string("a popup menu") : "dialog \"" + std::string(title) + "\"";
  return TRUE;
}

std::string windowText(HWND window) {
  char text[256] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

void pumpSome(int messages) {
  MSG message;
  for (int i = 0; i < messages && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

// --- The host on the window thread ------------------------------------------------------------

// The tempo source stays off (host tempo would rewrite the delays) and Link stays as it is (it
// enables the factor menus' arrows that the checks press).
bool hostWrites(int32_t index) { return index != params::kUseTempo && index != params::kLink; }

float hostWriteValue(int32_t index, Rng& rng) {
  bool loop = index == params::kFeedbkL || index == params::kXfeedL || index == params::kFeedbkR ||
              index == params::kXfeedR;
  return loop ? rng.unit() * 0.5f : rng.unit();
}

void HostTicks::tick() {
  ++ticks;
  if (!fx || !fx->effect) return;
  fx->dispatch(effEditIdle);
  ++idles;
  int32_t index = 2 * rng.below((kModalParams + 1) / 2);
  float value = hostWriteValue(index, rng);
  fx->setParameter(index, value);
  lastWrite[index] = value;
  written[index] = true;
  ++writes;
}

// --- The script -------------------------------------------------------------------------------

void ModalScript::onMenu(int holdTicks, Action action) {
  steps_.push_back(Step{Kind::Menu, "", 0, holdTicks, std::move(action)});
}

void ModalScript::onDialog(const std::string& title, int hasChild, int holdTicks, Action action) {
  steps_.push_back(Step{Kind::Dialog, title, hasChild, holdTicks, std::move(action)});
}

void ModalScript::afterTicks(int ticks, Action action) {
  steps_.push_back(Step{Kind::After, "", 0, ticks, std::move(action)});
}

void CALLBACK ModalScript::timerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (activeScript) activeScript->tick();
}

HWND ModalScript::windowFor(const Step& step) const {
  HWND menu = openMenuWindow();
  if (step.kind == Kind::After) return HWND_MESSAGE;  // always "there"; the action gets the top window
  if (step.kind == Kind::Menu) return menu;
  HWND dialog = menu ? nullptr : topDialog();
  if (!dialog || windowText(dialog) != step.title) return nullptr;
  if (step.hasChild && !GetDlgItem(dialog, step.hasChild)) return nullptr;
  return dialog;
}

void ModalScript::tick() {
  if (busy_) return;  // an action that runs a modal loop of its own ticks on inside it
  busy_ = true;
  host_.tick();
  if (openMenuWindow() || topDialog()) ++ticksWithModalUp;
  if (!steps_.empty()) {
    HWND window = windowFor(steps_.front());
    if (window && ++seenFor_ > steps_.front().holdTicks) {
      Action action = std::move(steps_.front().action);
      steps_.pop_front();
      seenFor_ = 0;
      waitingSince_ = GetTickCount();
      ++stepsRun;
      action(window == HWND_MESSAGE ? topModalWindow() : window);
    } else if (!window && GetTickCount() - waitingSince_ > stepTimeoutMs) {
      std::string open = openModalWindows();
      failures.push_back("step " + std::to_string(stepsRun + 1) + " waited " +
                         std::to_string(stepTimeoutMs / 1000) + " s for its window; open: " +
                         (open.empty() ? "nothing" : open));
      steps_.clear();
      dismissModalWindows();
    }
  }
  busy_ = false;
}

void ModalScript::run(const std::function<void()>& open) {
  ModalScript* previous = activeScript;
  activeScript = this;
  waitingSince_ = GetTickCount();
  UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, timerProc);
  open();
  // Steps after the modal loop returned (or when open() did not enter one) run here. A tick
  // may take longer than the timer's period (an idle that redraws), so the queue is never
  // drained to empty while the timer runs: a bounded number of messages per round.
  while (!steps_.empty() && GetTickCount() - waitingSince_ <= stepTimeoutMs) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kTickMs, QS_ALLINPUT);
    pumpSome(20);
  }
  if (!steps_.empty()) {
    failures.push_back("step " + std::to_string(stepsRun + 1) + " never came: its window did not open");
    steps_.clear();
  }
  pumpSome(20);
  KillTimer(nullptr, timer);
  activeScript = previous;
  // Whatever the product left open is named and dismissed, so that the next case starts clean.
  std::string left = openModalWindows();
  if (!left.empty()) {
    failures.push_back("left open after the script: " + left);
    for (int round = 0; round < 5 && !openModalWindows().empty(); ++round) {
      dismissModalWindows();
      pumpMessages();
    }
  }
}

// --- Windows and input ------------------------------------------------------------------------

HWND openMenuWindow() { return findOnThread("#32768", false); }
HWND topDialog() { return findOnThread("#32770", true); }

HWND topModalWindow() {
  HWND menu = openMenuWindow();
  return menu ? menu : topDialog();
}

void dismissLikeUser(HWND window) {
  if (!window) return;
  if (hasClass(window, "#32768")) {
    postKey(window, VK_ESCAPE);
  } else if (GetDlgItem(window, IDNO)) {
    clickDialogButton(window, IDNO);
  } else if (GetDlgItem(window, IDCANCEL)) {
    clickDialogButton(window, IDCANCEL);
  } else if (GetDlgItem(window, IDOK) && !GetDlgItem(window, kPresetTreeId)) {
    clickDialogButton(window, IDOK);
  } else {
    pressEscape(window);
  }
}

std::string openModalWindows() {
  std::string text;
  EnumThreadWindows(GetCurrentThreadId(), describeThreadWindow, reinterpret_cast<LPARAM>(&text));
  return text;
}

void dismissModalWindows() {
  if (openMenuWindow()) EndMenu();
  if (HWND dialog = topDialog()) EndDialog(dialog, IDCANCEL);
}

void postKey(HWND window, UINT key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

void pressEscape(HWND window) {
  HWND focus = GetFocus();
  bool inside = focus && (focus == window || IsChild(window, focus));
  postKey(inside ? focus : window, VK_ESCAPE);
}

void clickDialogButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button)
    PostMessageA(button, BM_CLICK, 0, 0);
  else
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

int menuEntryCount(HWND menuWindow) {
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, kGetMenuHandle, 0, 0));
  return menu ? GetMenuItemCount(menu) : 0;
}

int chooseMenuEntry(HWND menuWindow, const std::string& text) {
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, kGetMenuHandle, 0, 0));
  int count = menu ? GetMenuItemCount(menu) : 0;
  int downs = 1;  // the menu opens with nothing selected
  for (int i = 0; i < count; ++i) {
    char entry[256] = "";
    GetMenuStringA(menu, i, entry, sizeof entry, MF_BYPOSITION);
    if (text == entry) {
      for (int k = 0; k < downs; ++k) postKey(menuWindow, VK_DOWN);
      postKey(menuWindow, VK_RETURN);
      return count;
    }
    if (!(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR)) ++downs;
  }
  postKey(menuWindow, VK_ESCAPE);
  return count;
}

// --- Watchdog ---------------------------------------------------------------------------------

Watchdog::Watchdog(const std::atomic<int64_t>* counters[], const char* const names[], int count, int stallSeconds)
    : count_(count < 4 ? count : 4), stallSeconds_(stallSeconds) {
  for (int i = 0; i < count_; ++i) {
    counters_[i] = counters[i];
    names_[i] = names[i];
  }
  done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
}

Watchdog::~Watchdog() {
  SetEvent(done_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  CloseHandle(done_);
}

DWORD WINAPI Watchdog::watch(void* self) {
  auto& dog = *static_cast<Watchdog*>(self);
  int64_t last[4] = {-1, -1, -1, -1};
  DWORD progress[4];
  for (DWORD& p : progress) p = GetTickCount();
  while (WaitForSingleObject(dog.done_, 200) == WAIT_TIMEOUT) {
    for (int i = 0; i < dog.count_; ++i) {
      int64_t now = dog.counters_[i]->load();
      if (now != last[i]) {
        last[i] = now;
        progress[i] = GetTickCount();
      } else if (GetTickCount() - progress[i] > static_cast<DWORD>(dog.stallSeconds_) * 1000u) {
        CHECK(false, "watchdog: the %s thread made no progress for %d s (at %lld) during \"%s\": deadlock",
              dog.names_[i], dog.stallSeconds_, static_cast<long long>(now), report::currentStep());
        report::flush();
        ExitProcess(4);
      }
    }
  }
  return 0;
}
