#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor_host.h"
#include "vst3_editor_window.h"

using namespace vst3host;

namespace {

const char kTopClass[] = "qzVst3HostTop";
const char kFrameClass[] = "qzVst3HostFrame";

void registerClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc = {};
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kTopClass;
  RegisterClassA(&wc);
  wc.lpszClassName = kFrameClass;
  RegisterClassA(&wc);
}

// A few blocks of a 440 Hz tone, so that the meters have a level to show.
void playTone(Instance& plugin, int blocks) {
  constexpr int kFrames = 512;
  std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  static double phase = 0.0;
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < kFrames; ++i, phase += 2.0 * 3.14159265358979 * 440.0 / 44100.0)
      inL[i] = inR[i] = 0.25f * static_cast<float>(std::sin(phase));
    plugin.process(in, out, kFrames, nullptr, 120.0);
  }
}

}  // namespace

bool openVst3Editor(Instance& plugin, Vst3EditorWindow& window, std::string& error) {
  registerClasses();
  window.view = v3_cpp_obj(plugin.controller)->create_view(plugin.controller, "editor");
  if (!window.view) {
    error = "the plug-in makes no view";
    return false;
  }
  v3_plugin_view* calls = v3_cpp_obj(window.view);
  if (calls->is_platform_type_supported(window.view, V3_VIEW_PLATFORM_TYPE_HWND) != V3_TRUE) {
    error = "the view does not take an HWND";
    return false;
  }
  calls->get_size(window.view, &window.size);
  const int width = window.size.right - window.size.left, height = window.size.bottom - window.size.top;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  RECT outer = {0, 0, width, height};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  window.top = CreateWindowExA(0, kTopClass, "qz VST 3 host", style, 20, 20, outer.right - outer.left,
                               outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  window.frame = CreateWindowExA(0, kFrameClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                 window.top, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window.top || !window.frame) {
    error = "cannot create the host window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  window.attachResult = calls->attached(window.view, window.frame, V3_VIEW_PLATFORM_TYPE_HWND);
  window.editor = GetWindow(window.frame, GW_CHILD);
  UpdateWindow(window.top);
  return true;
}

void closeVst3Editor(Vst3EditorWindow& window) {
  if (window.view) {
    v3_cpp_obj(window.view)->removed(window.view);
    v3_cpp_obj_unref(window.view);
  }
  if (window.top) DestroyWindow(window.top);
  window = Vst3EditorWindow();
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
  if (!plugin.create(module, error) || !plugin.start(44100.0, 512, error) || !openVst3Editor(plugin, window, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  std::printf("view %dx%d, attached: %s\n", window.size.right - window.size.left, window.size.bottom - window.size.top,
              window.attachResult == V3_OK ? "yes" : "no");
  for (int elapsed = 0; elapsed < seconds * 1000; elapsed += 50) {
    playTone(plugin, 4);
    pumpMessages(50);
  }
  int status = 0;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!png.empty()) {
    if (captureWindow(window.editor, pixels, width, height) && writePng(png, pixels, width, height)) {
      std::printf("captured %dx%d to %s\n", width, height, png.c_str());
    } else {
      std::fprintf(stderr, "error: cannot capture to '%s'\n", png.c_str());
      status = 2;
    }
  }
  closeVst3Editor(window);
  plugin.stop();
  return status;
}
