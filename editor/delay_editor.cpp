#include "delay_editor.h"

#include "../core/delay_effect.h"
#include "../core/module.h"

namespace {

const char kWindowClass[] = "qzDelayWindowClass";
const ERect kEditorRect = {0, 0, DelayEditor::kHeight, DelayEditor::kWidth};
int openEditorCount = 0;  // editor windows open in this process

HINSTANCE moduleInstance() { return static_cast<HINSTANCE>(pluginModule()); }

void registerWindowClass() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = reinterpret_cast<WNDPROC>(&DefWindowProcA);
  wc.hInstance = moduleInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);
}

}  // namespace

AEffEditor* createDelayEditor(DelayEffect* effect) { return new DelayEditor(effect); }

DelayEditor::DelayEditor(DelayEffect* effect) : AEffEditor(effect), delayEffect(effect) {
  effect->setEditor(this);
}

bool DelayEditor::getRect(ERect** rect) {
  *rect = const_cast<ERect*>(&kEditorRect);
  return true;
}

bool DelayEditor::open(void* parentWindow) {
  systemWindow = parentWindow;
  if (openEditorCount++ == 0) registerWindowClass();
  editorWindow = CreateWindowExA(0, kWindowClass, "Window", WS_CHILD | WS_VISIBLE, 0, 0, kWidth,
                                 kHeight, static_cast<HWND>(parentWindow), nullptr,
                                 moduleInstance(), nullptr);
  if (editorWindow) SetWindowLongPtrA(editorWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void DelayEditor::close() {
  if (editorWindow) DestroyWindow(editorWindow);
  editorWindow = nullptr;
  if (--openEditorCount == 0) UnregisterClassA(kWindowClass, moduleInstance());
  systemWindow = nullptr;
}

void DelayEditor::idle() {
  if (updateFlag) {
    updateFlag = 0;
    update();
  }
}

void DelayEditor::update() {}

LRESULT CALLBACK DelayEditor::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}
