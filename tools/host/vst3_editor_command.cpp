// The harness's `editor` command on every system: the view opened in a window of ours, the
// window thread run for a while with a tone playing, the editor captured to a PNG if asked.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "png_writer.h"
#include "vst3_editor_window.h"

using namespace vst3host;

// Runs the editor command: it creates and starts the plug-in, opens its view, then alternates
// playTone with the window loop until the time is up. Both run on the same thread, one after the
// other. A capture, if asked for, comes before the view is closed and the plug-in stopped.
void playTone(Instance& plugin, int blocks) {
  constexpr int kFrames = 512;
  std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  // Static, so the sine goes on where the last call left it instead of jumping.
  static double phase = 0.0;
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < kFrames; ++i, phase += 2.0 * 3.14159265358979 * 440.0 / 44100.0)
      inL[i] = inR[i] = 0.25f * static_cast<float>(std::sin(phase));
    plugin.process(in, out, kFrames, nullptr, 120.0);
  }
}

int runEditorWindow(Module& module, int argc, char** argv) {
  std::string png, error;
  double seconds = 1.0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "error: unknown editor option '%s'\n", argv[i]);
      return 2;
    }
  }
  Instance plugin;
  Vst3EditorWindow window;
  // The rate and block size must match those playTone uses.
  if (!plugin.create(module, error) || !plugin.start(44100.0, 512, error) ||
      !openVst3Editor(plugin, window, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  std::printf("view %dx%d, attached: %s\n", window.size.right - window.size.left,
              window.size.bottom - window.size.top, window.attachResult == V3_OK ? "yes" : "no");
  // Four blocks of 512 frames are about 46 ms of sound for each 50 ms of window time; one second
  // makes 20 passes.
  for (int elapsed = 0; elapsed < seconds * 1000; elapsed += 50) {
    playTone(plugin, 4);
    runWindowThread(window, 50);
  }
  int status = 0;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!png.empty()) {
    if (captureEditor(window, pixels, width, height) && writePng(png, pixels, width, height)) {
      std::printf("captured %dx%d to %s\n", width, height, png.c_str());
    } else {
      std::fprintf(stderr, "error: cannot capture to '%s'\n", png.c_str());
      // Only recorded, so that the view is still closed and the plug-in stopped.
      status = 2;
    }
  }
  closeVst3Editor(window);
  plugin.stop();
  return status;
}
