// "qz:Edit": the value box and its in-place text editor.
#include "controls/value_edit.h"

#include <cstdlib>
#include <cstring>

#include "controls/control_classes.h"
#include "controls/control_window.h"
#include "controls/skin.h"
#include "controls/value_edit_math.h"

namespace {

constexpr COLORREF kShadowColour = RGB(197, 199, 203);
constexpr COLORREF kTextColour = RGB(64, 65, 69);
constexpr COLORREF kDisabledTextColour = RGB(144, 144, 144);
constexpr int kTextLimit = 256;      // window texts are read up to 255 characters
constexpr int kCompareLimit = 127;   // WM_SETTEXT compares this many

struct ValueBoxState {
  int32_t dragging;
  int32_t accelerated;
  int32_t reversed;
  ValueBoxDrag drag;  // last pointer position and the axis, kept from drag to drag
  int32_t lastWheelTime;
  HBITMAP skin;  // borrowed
  SkinImage faceImage;
};

// The one open in-place editor of the process. Each editor keeps its standard EDIT procedure
// and its own font in a record of its own, so that an editor closing while a new one opens
// never deletes the new one's font.
HWND openValueEditor = nullptr;

struct InPlaceEditor {
  WNDPROC standardProc;
  HFONT font;
};

ValueBoxState* stateOf(HWND window) {
  return static_cast<ValueBoxState*>(controlState(window));
}

void postToParent(HWND box, UINT message, WPARAM wParam) {
  PostMessageA(GetParent(box), message, wParam, reinterpret_cast<LPARAM>(box));
}

void postStep(HWND box, int step) {
  postToParent(box, VALBOXN_STEP, valueBoxNotifyWord(GetDlgCtrlID(box), step));
}

void repaintNow(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

// ---- in-place text editor

LRESULT CALLBACK inPlaceEditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);

InPlaceEditor* editorRecordOf(HWND editor) {
  return reinterpret_cast<InPlaceEditor*>(GetWindowLongPtrA(editor, GWLP_USERDATA));
}

void commitEntry(HWND editor) {
  char text[kTextLimit];
  GetWindowTextA(editor, text, sizeof text);
  HWND box = GetParent(editor);
  SetWindowTextA(box, text);
  postToParent(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), EN_CHANGE));
  postStep(box, 0);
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
    case WM_KILLFOCUS:
      DestroyWindow(editor);
      return 0;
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

void openEditor(HWND box) {
  InPlaceEditor* record = static_cast<InPlaceEditor*>(std::calloc(1, sizeof(InPlaceEditor)));
  if (!record) return;
  RECT client;
  GetClientRect(box, &client);
  PixelRect place = valueBoxEditorRect(client.right, client.bottom);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(box, GWLP_HINSTANCE));
  // A single-line entry: a right-aligned multi-line EDIT loses ES_AUTOHSCROLL (Wine drops it),
  // wraps at its narrow width and refuses every character that would start a second line, so
  // "1000" could not be typed into a 40-pixel box.
  HWND editor = CreateWindowExA(
      0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT,
      place.left, place.top, place.width(), place.height(), box,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kValueEditorId)), instance, nullptr);
  if (!editor) {
    std::free(record);
    return;
  }
  if (HDC dc = GetDC(editor)) {
    record->font = CreateControlFont(dc);
    ReleaseDC(editor, dc);
  }
  SendMessageA(editor, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), FALSE);
  char text[kTextLimit];
  GetWindowTextA(box, text, sizeof text);
  SetWindowTextA(editor, text);
  SetFocus(editor);  // an editor open elsewhere loses the focus and closes
  SendMessageA(editor, EM_SETSEL, 0, -1);
  SetWindowLongPtrA(editor, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  record->standardProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inPlaceEditorProc)));
  openValueEditor = editor;
}

// ---- the box

void paint(HWND window, const ValueBoxState* s) {
  SkinPaint paint;
  if (!BeginSkinPaint(window, s->skin, &paint)) return;
  const bool enabled = IsWindowEnabled(window) != 0;
  if (s->faceImage)
    CompositeImage(paint.dc, 0, 0, paint.width, paint.height, s->faceImage,
                   enabled ? kOpaqueAsStored : kFadedButton, kNoTint, kTintEverywhere);
  if (GetFocus() == window) {
    RECT frame = paint.client;
    InflateRect(&frame, -2, -2);
    DrawValueFocusFrame(paint.dc, frame);
  }
  PixelRect t = valueBoxTextRect(paint.width, paint.height);
  HFONT font = CreateControlFont(paint.dc);
  HGDIOBJ previousFont = SelectObject(paint.dc, font);
  SetBkMode(paint.dc, TRANSPARENT);
  char text[kTextLimit];
  int length = GetWindowTextA(window, text, sizeof text);
  UINT flags = DT_END_ELLIPSIS | DT_VCENTER |
               ((GetWindowLongA(window, GWL_STYLE) & VALBOXS_RIGHT) ? DT_RIGHT : DT_LEFT);
  RECT shadow{t.left + 1, t.top + 1, t.right + 1, t.bottom + 1};
  SetTextColor(paint.dc, kShadowColour);
  DrawTextA(paint.dc, text, length, &shadow, flags);
  RECT area{t.left, t.top, t.right, t.bottom};
  SetTextColor(paint.dc, enabled ? kTextColour : kDisabledTextColour);
  DrawTextA(paint.dc, text, length, &area, flags);
  SelectObject(paint.dc, previousFont);
  ReleaseControlFont(font);
  EndSkinPaint(&paint);
  // The buffer was copied over an open in-place editor too: let it draw itself again.
  if (HWND editor = GetDlgItem(window, kValueEditorId)) InvalidateRect(editor, nullptr, TRUE);
}

LRESULT onCreate(HWND window, const CREATESTRUCTA* create) {
  ValueBoxState* s = static_cast<ValueBoxState*>(std::calloc(1, sizeof(ValueBoxState)));
  if (!s) return -1;
  s->accelerated = (create->style & VALBOXS_LINEAR) == 0;
  s->skin = static_cast<HBITMAP>(create->lpCreateParams);
  setControlState(window, s);
  return DefWindowProcA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(create));
}

void onPaintMessage(HWND window, const ValueBoxState* s) {
  PaintScope scope(window);
  paint(window, s);
}

void endDrag(HWND window, ValueBoxState* s) {
  if (releasePointer(s->dragging)) repaintNow(window);
}

void onButtonDown(HWND window, ValueBoxState* s, LPARAM lParam) {
  s->drag.lastX = signedLowWord(uint32_t(lParam));
  s->drag.lastY = signedHighWord(uint32_t(lParam));
  holdPointer(window, s->dragging);
  SetFocus(window);
  repaintNow(window);
}

void onMouseMove(HWND window, ValueBoxState* s, LPARAM lParam) {
  int step = valueBoxDragMove(&s->drag, signedLowWord(uint32_t(lParam)),
                              signedHighWord(uint32_t(lParam)));
  postStep(window, valueBoxShapeStep(step, s->reversed != 0, s->accelerated != 0));
}

void onWheel(HWND window, ValueBoxState* s, WPARAM wParam) {
  if (openValueEditor) return;
  int32_t now = int32_t(GetMessageTime());
  int32_t dt = int32_t(uint32_t(now) - uint32_t(s->lastWheelTime));
  s->lastWheelTime = now;
  postStep(window, valueBoxWheelStep(GET_WHEEL_DELTA_WPARAM(wParam), s->reversed != 0, dt));
}

// Returns true when the key is fully handled (no default processing).
bool onKeyDown(HWND window, WPARAM key) {
  switch (key) {
    case VK_SPACE: openEditor(window); return true;
    case VK_UP:
    case VK_RIGHT: postStep(window, 1); return true;
    case VK_DOWN:
    case VK_LEFT: postStep(window, -1); return true;
    case VK_PRIOR: postStep(window, 10); return false;
    case VK_NEXT: postStep(window, -10); return false;
    case VK_HOME:
      postToParent(window, VALBOXN_JUMP, valueBoxNotifyWord(GetDlgCtrlID(window), +1));
      return false;
    case VK_END:
      postToParent(window, VALBOXN_JUMP, valueBoxNotifyWord(GetDlgCtrlID(window), -1));
      return false;
  }
  return false;
}

void onKillFocus(HWND window, ValueBoxState* s) {
  postStep(window, 0);  // the parent shows the current value again
  if (s->dragging) endDrag(window, s);
  else repaintNow(window);
}

// Returns true when the text is unchanged and the message is done.
bool sameText(HWND window, const char* newText) {
  char current[kTextLimit];
  GetWindowTextA(window, current, sizeof current);
  return std::strncmp(current, newText ? newText : "", kCompareLimit) == 0;
}

LRESULT CALLBACK valueEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  ValueBoxState* s = stateOf(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);

  switch (message) {
    case WM_NCDESTROY:
      std::free(s);
      setControlState(window, nullptr);
      break;
    case WM_PAINT:
      onPaintMessage(window, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
      repaintNow(window);
      break;
    case WM_KILLFOCUS:
      onKillFocus(window, s);
      break;
    case WM_KEYDOWN:
      if (onKeyDown(window, wParam)) return 0;
      break;
    case WM_LBUTTONDOWN:
      onButtonDown(window, s, lParam);
      break;
    case WM_MOUSEMOVE:
      if (!s->dragging) break;
      onMouseMove(window, s, lParam);
      return 0;
    case WM_LBUTTONUP:
      endDrag(window, s);
      break;
    case WM_RBUTTONDOWN:
      if (s->dragging) return 0;
      break;
    case WM_LBUTTONDBLCLK:
      openEditor(window);
      break;
    case WM_MOUSEWHEEL:
      onWheel(window, s, wParam);
      return 0;
    case WM_SETTEXT:
      if (sameText(window, reinterpret_cast<const char*>(lParam))) return 0;
      InvalidateRect(window, nullptr, FALSE);
      break;
    case VALBOXM_SETACCEL:
      s->accelerated = wParam != 0;
      return 0;
    case VALBOXM_SETFLAGS:
      s->reversed = (wParam & VALBOXF_REVERSED) != 0;
      break;
    case VALBOXM_SETIMAGE:
      s->faceImage = reinterpret_cast<SkinImage>(wParam);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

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
