// What an open editor costs its host's window thread: a host of our own opens the plug-in's
// editor in a window of its own and measures, in one run, a full repaint of the editor (the
// reference), an idle with nothing pending, an idle after one host parameter change with the
// paints it leaves queued, a meter tick with a tone playing, two threads automating every
// parameter against a 60 Hz idle timer, and the process's CPU with the editor open and closed.
// Figures, not pass or fail. Windows (under Wine here): editor_bench <plugin.dll> [seconds].
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tools/host/editor_host.h"
#include "tools/host/host_core.h"

namespace {

typedef AEffect*(VSTCALL* PluginMain)(audioMasterCallback);

constexpr UINT_PTR kEditorTimerId = 1;  // the editor's own meter timer
constexpr double kIdlePeriodMs = 1000.0 / 60.0;

double nowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

AEffect* loadPlugin(const char* path) {
  HMODULE module = LoadLibraryA(path);
  if (!module) return nullptr;
  auto entry = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  AEffect* effect = entry ? entry(hostCallback) : nullptr;
  return effect && effect->magic == kEffectMagic ? effect : nullptr;
}

void idle(AEffect* effect) { effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f); }

// Paints that are queued for the editor or any of its children, served now.
void servePaints(HWND editor) {
  RedrawWindow(editor, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
}

// The reference: the whole editor with all its children invalidated, erased and painted at once.
void fullRepaint(HWND editor) {
  RedrawWindow(editor, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
}

// Dispatches what is queued; returns the time it took.
double pumpOnce() {
  const double t0 = nowMs();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return nowMs() - t0;
}

void settle(int milliseconds) { pumpMessages(milliseconds); }

double measureFullRepaint(HWND editor, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const double t0 = nowMs();
    fullRepaint(editor);
    times.push_back(nowMs() - t0);
  }
  return median(times);
}

double measureIdleNothingPending(AEffect* effect, HWND editor, int rounds) {
  idle(effect);
  servePaints(editor);
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const double t0 = nowMs();
    idle(effect);
    servePaints(editor);
    times.push_back(nowMs() - t0);
  }
  return median(times);
}

// One host change of one parameter (each parameter in turn, to and fro), then the next idle and
// the paints it leaves queued.
double measureIdleAfterOneChange(AEffect* effect, HWND editor, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const int index = i % effect->numParams;
    const float value = (i / effect->numParams) % 2 ? 0.3f : 0.7f;
    effect->setParameter(effect, index, value);
    const double t0 = nowMs();
    idle(effect);
    servePaints(editor);
    times.push_back(nowMs() - t0);
    // Deferred work of the change (the editor's own timer) is not part of this figure.
    idle(effect);
    servePaints(editor);
  }
  return median(times);
}

// The settings the effect opened with, given back (the idle figures leave every parameter at
// 0.3, the output 23.5 dB down among them, and the meters falling towards it for seconds).
void restoreSettings(AEffect* effect, const std::vector<float>& values) {
  for (int i = 0; i < effect->numParams; ++i) effect->setParameter(effect, i, values[i]);
  idle(effect);
}

// The editor's meter tick with the audio thread playing between ticks: a steady tone, or, when
// `moving`, a tone whose level changes at every tick (a louder and a quieter one in turn).
double measureMeterTick(EditorSession& session, int rounds, bool moving) {
  HWND editor = session.editor;
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    if (moving) session.signal = i % 2 ? TestSignal::Loud : TestSignal::Tone;
    Sleep(30);  // audio blocks at the new level
    const double t0 = nowMs();
    SendMessageA(editor, WM_TIMER, kEditorTimerId, 0);
    servePaints(editor);
    times.push_back(nowMs() - t0);
  }
  session.signal = TestSignal::Tone;
  return median(times);
}

struct AutomationFigures {
  int slots = 0;
  int onTime = 0;
  int idles = 0;
  double medianIdleMs = 0.0;      // the idle and the paints it leaves, served at once
  double medianIdleCallMs = 0.0;  // the idle call alone
  double busyMsPerSecond = 0.0;
  long long hostChanges = 0;
};

// Two threads set every parameter as fast as they can while the window thread calls idle on a
// 60 Hz schedule and dispatches its messages in between. An idle is on time when it starts
// before the next one is due; a slot that passes without an idle is a missed one.
AutomationFigures measureAutomation(AEffect* effect, HWND editor, double seconds) {
  std::atomic<bool> running{true};
  std::atomic<long long> changes{0};
  auto automate = [&](unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    while (running.load(std::memory_order_relaxed)) {
      for (int i = 0; i < effect->numParams; ++i) effect->setParameter(effect, i, value(random));
      changes.fetch_add(effect->numParams, std::memory_order_relaxed);
    }
  };
  std::thread first(automate, 11u), second(automate, 23u);

  AutomationFigures f;
  std::vector<double> idleTimes, callTimes;
  double busy = 0.0;
  const double start = nowMs();
  const int slots = static_cast<int>(seconds * 60.0 + 0.5);
  int slot = 0;
  while (slot < slots) {
    const double due = start + slot * kIdlePeriodMs;
    for (;;) {
      busy += pumpOnce();
      const double left = due - nowMs();
      if (left <= 0.0) break;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left < 1.0 ? 1.0 : left),
                                QS_ALLINPUT);
    }
    const double t0 = nowMs();
    if (t0 - due < kIdlePeriodMs) ++f.onTime;
    idle(effect);
    callTimes.push_back(nowMs() - t0);
    servePaints(editor);
    const double spent = nowMs() - t0;
    idleTimes.push_back(spent);
    busy += spent;
    ++f.idles;
    // Slots that passed while this idle ran are missed, as a host's timer would coalesce them.
    slot = std::max(slot + 1, static_cast<int>((nowMs() - start) / kIdlePeriodMs));
  }
  const double elapsed = nowMs() - start;
  running = false;
  first.join();
  second.join();
  f.slots = slots;
  f.medianIdleMs = median(idleTimes);
  f.medianIdleCallMs = median(callTimes);
  f.busyMsPerSecond = busy * 1000.0 / elapsed;
  f.hostChanges = changes.load();
  return f;
}

double processCpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return static_cast<double>(v.QuadPart) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// The process's CPU over `seconds` as a share of one core, the window thread idling at 60 Hz
// (when the editor is open) and dispatching its messages, the audio thread playing.
double cpuShare(AEffect* effect, bool editorOpen, double seconds) {
  const double cpu0 = processCpuMs();
  const double start = nowMs();
  int slot = 0;
  while (nowMs() - start < seconds * 1000.0) {
    const double due = start + ++slot * kIdlePeriodMs;
    for (;;) {
      pumpOnce();
      const double left = due - nowMs();
      if (left <= 0.0) break;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left < 1.0 ? 1.0 : left),
                                QS_ALLINPUT);
    }
    if (editorOpen) idle(effect);
  }
  return (processCpuMs() - cpu0) / (nowMs() - start);
}

// A 440 Hz tone at 44.1 kHz in 512-frame blocks at about the pace of real time, as the editor
// host's own audio thread plays it.
void playTone(AEffect* effect, std::atomic<bool>& playing) {
  std::vector<float> inL(512), inR(512), outL(512), outR(512);
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {outL.data(), outR.data()};
  double phase = 0.0;
  const double increment = 2.0 * 3.14159265358979 * 440.0 / 44100.0;
  while (playing.load()) {
    for (size_t i = 0; i < inL.size(); ++i) {
      inL[i] = 0.25f * static_cast<float>(std::sin(phase));
      inR[i] = 0.5f * inL[i];
      phase += increment;
    }
    effect->processReplacing(effect, inputs, outputs, static_cast<int32_t>(inL.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(11));
  }
}

void printRatio(const char* what, double ms, double reference, const char* goal) {
  std::printf("%-44s %8.3f ms  %6.1f %% of a full repaint   (goal: %s)\n", what, ms,
              100.0 * ms / reference, goal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: editor_bench <plugin.dll> [automation seconds]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
  AEffect* effect = loadPlugin(argv[1]);
  if (!effect) {
    std::fprintf(stderr, "error: cannot load a VST 2 effect from '%s'\n", argv[1]);
    return 3;
  }
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  std::vector<float> openingValues;
  for (int i = 0; i < effect->numParams; ++i) openingValues.push_back(effect->getParameter(effect, i));
  EditorSession session;
  EditorHostOptions options;
  options.signal = TestSignal::Tone;
  std::string error;
  if (!openEditorSession(session, effect, options, error) || !session.editor) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 4;
  }
  // This program calls idle itself, on its own schedule.
  KillTimer(session.top, 1);
  settle(500);

  const double reference = measureFullRepaint(session.editor, 40);
  const double nothing = measureIdleNothingPending(effect, session.editor, 200);
  const double oneChange = measureIdleAfterOneChange(effect, session.editor, 4 * effect->numParams);
  // The tone at its level through the opening settings, the meters settled on it.
  restoreSettings(effect, openingValues);
  settle(1500);
  const double tick = measureMeterTick(session, 60, false);
  const double movingTick = measureMeterTick(session, 60, true);
  settle(200);
  const AutomationFigures a = measureAutomation(effect, session.editor, seconds);
  settle(200);
  const double cpuOpen = cpuShare(effect, true, 3.0);

  std::printf("full repaint of the editor (reference)     %8.3f ms\n", reference);
  printRatio("idle, nothing pending", nothing, reference, "<= 1 %, no drawing");
  printRatio("idle after one host setParameter", oneChange, reference, "<= 10 %");
  printRatio("meter tick, tone playing", tick, reference, "<= 2 %");
  printRatio("meter tick, level moving at every tick", movingTick, reference, "(none)");
  std::printf("automation, 2 threads x 21 parameters, %.0f s, 60 Hz idle:\n", seconds);
  std::printf("  idles on time        %4d of %d slots (%.1f %%; goal >= 95 %%), %d idles run\n",
              a.onTime, a.slots, 100.0 * a.onTime / a.slots, a.idles);
  printRatio("  median idle with its paints", a.medianIdleMs, reference, "<= 10 %");
  printRatio("  median idle call alone", a.medianIdleCallMs, reference, "(none)");
  std::printf("  window thread busy   %.0f ms of each second; %lld host changes\n",
              a.busyMsPerSecond, a.hostChanges);

  closeEditorSession(session);
  // The same process and tone with the editor closed: the audio thread alone.
  dispatch(effect, effMainsChanged, 0, 1);
  std::atomic<bool> playing{true};
  std::thread audio(playTone, effect, std::ref(playing));
  const double cpuClosed = cpuShare(effect, false, 3.0);
  playing = false;
  audio.join();
  std::printf("host process CPU, tone playing: editor open %.1f %% of one core, closed %.1f %%\n",
              100.0 * cpuOpen, 100.0 * cpuClosed);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  return 0;
}
