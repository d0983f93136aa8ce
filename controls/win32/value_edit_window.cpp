// "qz:Edit": the window of a ValueBoxControl and its in-place text entry, a standard EDIT child.
#include "controls/value_edit.h"

#include <cstdlib>

#include "controls/skin.h"
#include "controls/value_box_control.h"
#include "controls/win32/control_window.h"

namespace {

constexpr int kTextLimit = 256;  // window texts are read up to 255 characters

// The one open in-place editor of the process. Each editor keeps its standard EDIT procedure
// and its own font in a record of its own, so that an editor closing while a new one opens
// never deletes the new one's font.
HWND openValueEditor = nullptr;

struct InPlaceEditor {
  WNDPROC standardProc;
  HFONT font;
};

ValueBoxControl* boxOf(HWND window) {
  ControlWindowState* state = controlState(window);
  return state ? static_cast<ValueBoxControl*>(state->control.get()) : nullptr;
}

// ---- in-place text editor

InPlaceEditor* editorRecordOf(HWND editor) {
  return reinterpret_cast<InPlaceEditor*>(GetWindowLongPtrA(editor, GWLP_USERDATA));
}

void commitEntry(HWND editor) {
  char text[kTextLimit];
  GetWindowTextA(editor, text, sizeof text);
  if (ValueBoxControl* box = boxOf(GetParent(editor))) box->commitTypedText(text);
  DestroyWindow(editor);
}

LRESULT CALLBACK inPlaceEditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
  InPlaceEditor* record = editorRecordOf(editor);
  WNDPROC standard = record->standardProc;
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        commitEntry(editor);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        DestroyWindow(editor);
        return 0;
      }
      break;
    case WM_KILLFOCUS: DestroyWindow(editor); return 0;
    case WM_NCDESTROY: {
      if (openValueEditor == editor) openValueEditor = nullptr;
      LRESULT result = CallWindowProcA(standard, editor, message, wParam, lParam);
      ReleaseControlFont(record->font);
      std::free(record);
      return result;
    }
  }
  return CallWindowProcA(standard, editor, message, wParam, lParam);
}

// ---- the box

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  auto box = std::make_unique<ValueBoxControl>((create->style & VALBOXS_LINEAR) != 0,
                                               (create->style & VALBOXS_RIGHT) != 0);
  ControlWindowState* state = makeControlState(window, create, std::move(box));
  if (!state) return -1;
  state->site->keepEntryOnTop();
  initialText(*state, create);
  return DefWindowProcA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(create));
}

LRESULT CALLBACK valueEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  ControlWindowState* state = controlState(window);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  ValueBoxControl& box = static_cast<ValueBoxControl&>(*state->control);
  LRESULT result;
  if (handleCommonMessage(window, state, message, wParam, lParam, &result)) return result;

  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (box.keyDown(controlKeyOf(wParam))) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: box.pointerDown(pointOf(lParam), message == WM_LBUTTONDBLCLK); break;
    case WM_MOUSEMOVE:
      if (!box.dragging()) break;
      box.pointerMove(pointOf(lParam));
      return 0;
    case WM_LBUTTONUP: box.pointerUp(pointOf(lParam)); break;
    case WM_RBUTTONDOWN:
      if (box.dragging()) return 0;
      break;
    case WM_MOUSEWHEEL:
      box.wheel(GET_WHEEL_DELTA_WPARAM(wParam), uint32_t(GetMessageTime()));
      return 0;
    case WM_SETTEXT:
      // The control stores the window text when it takes a new one (its site's textChanged).
      return box.setText(reinterpret_cast<const char*>(lParam)) ? TRUE : 0;
    case VALBOXM_SETACCEL: box.setAccelerated(wParam != 0); return 0;
    case VALBOXM_SETFLAGS: box.setReversed((wParam & VALBOXF_REVERSED) != 0); break;
    case VALBOXM_SETIMAGE: box.setFaceImage(reinterpret_cast<SkinImage>(wParam)); break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void openValueEditorOf(HWND box, const char* text, PixelRect place) {
  InPlaceEditor* record = static_cast<InPlaceEditor*>(std::calloc(1, sizeof(InPlaceEditor)));
  if (!record) return;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(box, GWLP_HINSTANCE));
  // A single-line entry: a right-aligned multi-line EDIT loses ES_AUTOHSCROLL (Wine drops it),
  // wraps at its narrow width and refuses every character that would start a second line, so
  // "1000" could not be typed into a 40-pixel box.
  HWND editor = CreateWindowExA(0, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT,
                                place.left, place.top, place.width(), place.height(), box,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kValueEditorId)),
                                instance, nullptr);
  if (!editor) {
    std::free(record);
    return;
  }
  if (HDC dc = GetDC(editor)) {
    record->font = CreateControlFont(dc);
    ReleaseDC(editor, dc);
  }
  SendMessageA(editor, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), FALSE);
  SetWindowTextA(editor, text);
  SetFocus(editor);  // an editor open elsewhere loses the focus and closes
  SendMessageA(editor, EM_SETSEL, 0, -1);
  SetWindowLongPtrA(editor, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  record->standardProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inPlaceEditorProc)));
  openValueEditor = editor;
}

void CloseValueEditor() {
  if (openValueEditor) DestroyWindow(openValueEditor);
}

bool IsValueEditorOpen() { return openValueEditor != nullptr; }

bool registerValueEditClass(HINSTANCE instance) {
  return RegisterControlClass(instance, kValueEditClassName, valueEditProc);
}

void unregisterValueEditClass(HINSTANCE instance) {
  UnregisterClassA(kValueEditClassName, instance);
}
