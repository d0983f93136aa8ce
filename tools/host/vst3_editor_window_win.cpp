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

void runWindowThread(Vst3EditorWindow&, int milliseconds) { pumpMessages(milliseconds); }

bool captureEditor(Vst3EditorWindow& window, std::vector<uint32_t>& pixels, int& width, int& height) {
  return captureWindow(window.editor, pixels, width, height);
}
