// What the Linux editor costs its host's UI thread: the LV2 UI's effect (fed as a host feeds it,
// through port events) and the X11 editor in a window of its own on the display, measured as
// the Windows editor's benchmark measures it: a full repaint of the editor (the reference), an
// idle with nothing changed (and the X requests it makes), an idle after one host change with
// the paints it makes, a meter tick with a tone playing, and every parameter automated at 60 Hz;
// the pixels put on the screen per change. Figures, not pass or fail.
//   editor_x11_bench [seconds]     (on a display: tests/lv2/private_display.sh gives one)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "editor/x11/x11_editor.h"
#include "lv2/port_table.h"
#include "lv2/ui_effect.h"

using namespace params;
using namespace lv2ports;

namespace {

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::vector<std::string> uris;
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
  for (size_t k = 0; k < uris.size(); ++k)
    if (uris[k] == uri) return static_cast<LV2_URID>(k + 1);
  uris.push_back(uri);
  return static_cast<LV2_URID>(uris.size());
}
LV2_URID_Map uridMap = {nullptr, mapUri};

// The host's side of the ports: what the UI writes is taken as written.
void writeFromUi(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

struct Bench {
  Bench() : effect(writeFromUi, nullptr, uridMap, nullptr), editor(effect, X11EditorFiles{}) {}
  void port(uint32_t index, float value) {
    if (effect.portEvent(index, sizeof value, 0, &value)) editor.postUpdate();
  }
  void idle() {
    editor.idle();
    effect.sync(0);
  }
  // Idles until `ms` passed, the way a host's UI timer would call them.
  void settle(int ms) {
    const double end = nowMs() + ms;
    while (nowMs() < end) {
      idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  UiEffect effect;
  X11Editor editor;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  Bench b;
  for (int32_t i = 0; i < kNumParams; ++i) b.port(kFirstControl + i, portValue(i, kTable[i].defaultStep));
  if (!b.editor.open(0)) {
    std::fprintf(stderr, "editor_x11_bench: no display\n");
    return 1;
  }
  b.settle(1200);  // past the plug-in's silence: the editor keeps its own state
  b.editor.takePaintedPixels();

  std::vector<double> full;
  for (int i = 0; i < 50; ++i) {
    b.editor.repaintAll();
    const double t0 = nowMs();
    b.idle();
    full.push_back(nowMs() - t0);
  }
  const double fullMs = median(full);
  const int64_t fullPixels = b.editor.takePaintedPixels() / 50;
  std::printf("full repaint of the editor:         %8.3f ms  (%lld pixels)\n", fullMs,
              static_cast<long long>(fullPixels));

  b.settle(200);
  std::vector<double> quiet;
  const unsigned long requestsBefore = b.editor.xRequests();
  for (int i = 0; i < 2000; ++i) {
    const double t0 = nowMs();
    b.idle();
    quiet.push_back(nowMs() - t0);
    // Between two timer ticks: a tick reads the levels, which stand still in silence.
    if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const unsigned long quietRequests = b.editor.xRequests() - requestsBefore;
  const double quietMs = median(quiet);
  std::printf("idle, nothing changed:              %8.4f ms  %6.3f %% of a full repaint, %lu X requests in 2000\n",
              quietMs, 100.0 * quietMs / fullMs, quietRequests);

  std::vector<double> change;
  int64_t changePixels = 0;
  for (int i = 0; i < 210; ++i) {
    const int32_t index = i % kNumParams;
    const ParamInfo& info = kTable[index];
    const int32_t step = (i / kNumParams) % 2 ? info.minStep + (info.maxStep - info.minStep) / 3
                                              : info.minStep + 2 * (info.maxStep - info.minStep) / 3;
    b.port(kFirstControl + index, portValue(index, step));
    const double t0 = nowMs();
    b.idle();
    change.push_back(nowMs() - t0);
    changePixels += b.editor.takePaintedPixels();
    b.settle(20);
    b.editor.takePaintedPixels();
  }
  const double changeMs = median(change);
  std::printf("idle after one host change:         %8.3f ms  %6.1f %% of a full repaint, %lld pixels per change\n",
              changeMs, 100.0 * changeMs / fullMs, static_cast<long long>(changePixels / 210));

  // A tone on the meters: the peak outputs of a 440 Hz sine at -6 dB, falling and rising as the
  // plug-in's ballistics give them, tick by tick.
  for (int32_t i = 0; i < kNumParams; ++i) b.port(kFirstControl + i, portValue(i, kTable[i].defaultStep));
  b.settle(300);
  std::vector<double> ticks;
  int64_t tickPixels = 0;
  for (int t = 0; t < 60; ++t) {
    const float db = -6.0f - 3.0f * static_cast<float>(std::fabs(std::sin(t * 0.4)));
    b.port(kPeakLeft, db);
    b.port(kPeakRight, db - 1.5f);
    // The idle that runs the tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(76));
    b.editor.takePaintedPixels();
    const double t0 = nowMs();
    b.idle();
    ticks.push_back(nowMs() - t0);
    tickPixels += b.editor.takePaintedPixels();
  }
  const double tickMs = median(ticks);
  std::printf("meter tick with a tone playing:     %8.3f ms  %6.1f %% of a full repaint, %lld pixels per tick\n",
              tickMs, 100.0 * tickMs / fullMs, static_cast<long long>(tickPixels / 60));

  // Every parameter automated at 60 Hz: each frame the host changes all 21 ports, then idles.
  std::vector<double> frames;
  int64_t framePixels = 0;
  const int frameCount = static_cast<int>(seconds * 60);
  double busy = 0.0;
  const double start = nowMs();
  for (int f = 0; f < frameCount; ++f) {
    const double due = start + f * (1000.0 / 60.0);
    while (nowMs() < due) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double t0 = nowMs();
    for (int32_t i = 0; i < kNumParams; ++i) {
      const ParamInfo& info = kTable[i];
      const double phase = 0.5 + 0.5 * std::sin(f * 0.05 + i);
      b.port(kFirstControl + i, portValue(i, info.minStep + static_cast<int32_t>(phase * (info.maxStep - info.minStep))));
    }
    b.idle();
    const double took = nowMs() - t0;
    frames.push_back(took);
    busy += took;
    framePixels += b.editor.takePaintedPixels();
  }
  const double wall = nowMs() - start;
  std::printf("automation of all parameters, 60 Hz: median frame %6.3f ms  %6.1f %% of a full repaint, "
              "UI thread busy %5.1f %%, %lld pixels per frame\n",
              median(frames), 100.0 * median(frames) / fullMs, 100.0 * busy / wall,
              static_cast<long long>(framePixels / std::max(frameCount, 1)));
  b.editor.close();
  return 0;
}
