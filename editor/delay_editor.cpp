#include "delay_editor.h"

#include <commctrl.h>

#include <cstdio>
#include <new>
#include <string>

#include "controls/control_classes.h"
#include "controls/control_window.h"
#include "controls/meter.h"
#include "controls/push_button.h"
#include "controls/skin.h"
#include "controls/slider.h"
#include "controls/value_edit.h"
#include "controls/value_edit_math.h"
#include "editor_ids.h"
#include "engine/delay_engine.h"
#include "help_logic.h"
#include "help_viewer.h"
#include "level_logic.h"
#include "plugin_module.h"
#include "presets/data_line.h"
#include "presets/preset_store.h"
#include "resources/resource_ids.h"

using namespace editor_ids;

namespace {

const char kWindowClass[] = "qzDelayWindowClass";
const char kStoreFileName[] = "qzDelayVST.ini";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriod = kEditorTickMs;
constexpr int kLabelFontHeight = 11;  // the peak text's Arial

// Editor windows open in this process: the classes live while it is above 0.
int openEditorCount = 0;

void registerWindowClass(WNDPROC procedure) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = procedure;
  wc.hInstance = moduleInstance();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kWindowClass;
  RegisterClassA(&wc);
}

bool hasToolWindowStyle(HWND window) {
  return window && (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

}  // namespace

PluginEditor* newDelayEditor(EditorEffect& effect) {
  return new (std::nothrow) DelayEditor(&effect);
}

DelayEditor::DelayEditor(EditorEffect* effect)
    : delayEffect(effect), binding(effect, this), commands(effect, &binding, this) {}

DelayEditor::~DelayEditor() {
  // A host that deletes the effect with the window still open must not leave a window
  // procedure pointing at a deleted editor.
  if (editorWindow) close();
}

// --- Opening and closing --------------------------------------------------------------------

bool DelayEditor::open(void* parentWindow) {
  if (editorWindow) close();  // a second open without a close: start afresh
  systemWindow = parentWindow;
  countedOpen = true;
  if (openEditorCount++ == 0) {
    InitCommonControls();
    registerWindowClass(&DelayEditor::windowProc);
    RegisterControlClasses(moduleInstance());
  }
  // Created hidden and shown once everything in it exists: a window created visible in a parent
  // that is on the screen is erased at once, before it knows its editor and skin. It clips its
  // children, so painting the skin never draws over a control.
  editorWindow = CreateWindowExA(0, kWindowClass, "Window", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                                 kWidth, kHeight, static_cast<HWND>(parentWindow), nullptr,
                                 moduleInstance(), nullptr);
  if (!editorWindow) {
    releaseClasses();
    systemWindow = nullptr;
    return false;
  }
  SetWindowLongPtrA(editorWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  // One size below 12: two values of up to five characters and a blank fit the 52-pixel text.
  labelFont = CreateFontA(kLabelFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  labelFontCreated = labelFont != nullptr;
  if (!labelFont) labelFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  skinBitmap = LoadSkinBitmap(moduleInstance(), IDB_SKIN, &skinPalette);
  skinBand = LoadBitmapA(moduleInstance(), MAKEINTRESOURCEA(IDB_SKIN_BAND));
  if (HDC dc = GetDC(editorWindow)) {
    KeepSkinPaintResources(skinBitmap, dc);
    ReleaseDC(editorWindow, dc);
  }
  for (ShownState& shown : shownRows) shown = ShownState();
  nextRow = 0;
  rowsLeft = false;
  hostRefresh = RefreshAllowance();
  shownPeakText[0] = '\0';
  createControls();
  refreshControls(0);

  loadClipLamps(moduleInstance());

  createPresetStore();
  setSliderRanges();
  binding.captureLinkRefs();
  refreshControls(0);
  updateMeters();
  SetTimer(editorWindow, kTimerId, kTimerPeriod, nullptr);
  eraseCheckPending = 1;
  ShowWindow(editorWindow, SW_SHOW);
  return true;
}

// The editor opens without presets when the store cannot be made.
void DelayEditor::createPresetStore() {
  try {
    presetStore.reset(new presets::PresetStore(moduleInstance(), editorWindow, presets::kPluginName));
    presetStore->load(presets::kIdentifier, kStoreFileName);
    presetStore->restoreCurrent(delayEffect->editorState.currentPresetId, delayEffect->editorState.currentPresetKey);
  } catch (...) {
    presetStore.reset();
  }
}

void DelayEditor::close() {
  if (editorWindow) DestroyWindow(editorWindow);
  editorWindow = nullptr;
  releaseClasses();
  systemWindow = nullptr;
}

// This editor's share of the open-window count; the last one out unregisters the classes. A
// close without an open (a host closing twice) takes no other editor's share.
void DelayEditor::releaseClasses() {
  if (!countedOpen) return;
  countedOpen = false;
  if (--openEditorCount == 0) {
    UnregisterClassA(kWindowClass, moduleInstance());
    UnregisterControlClasses(moduleInstance());
  }
}

// --- Layout ---------------------------------------------------------------------------------

// A control image of the table, 0 for none.
SkinImage DelayEditor::skinImage(int id) const {
  return id != 0 ? FindSkinImage(moduleInstance(), id) : nullptr;
}

void DelayEditor::createControls() {
  for (const LayoutRow& row : kLayout) createControl(row);
  giveOverlapsToLaterControls();
}

// A few controls overlap by a column or two (a factor box and its menu arrow). Whichever
// painted last would own those pixels; instead each control leaves the pixels that a control
// created after it covers to that one (the look of a whole repaint), whatever paints when.
void DelayEditor::giveOverlapsToLaterControls() {
  for (int i = 0; i < kLayoutRows; ++i) {
    const LayoutRow& a = kLayout[i];
    const RECT ra = {a.x, a.y, a.x + a.width, a.y + a.height};
    HRGN shape = nullptr;
    for (int j = i + 1; j < kLayoutRows; ++j) {
      const LayoutRow& b = kLayout[j];
      const RECT rb = {b.x, b.y, b.x + b.width, b.y + b.height};
      RECT common;
      if (!IntersectRect(&common, &ra, &rb)) continue;
      if (!shape) shape = CreateRectRgn(0, 0, a.width, a.height);
      HRGN cut = CreateRectRgn(common.left - a.x, common.top - a.y, common.right - a.x,
                               common.bottom - a.y);
      if (shape && cut) CombineRgn(shape, shape, cut, RGN_DIFF);
      if (cut) DeleteObject(cut);
    }
    if (!shape) continue;
    HWND window = controlWindows[i];
    if (!window || !SetWindowRgn(window, shape, FALSE)) {
      DeleteObject(shape);
      continue;
    }
    // The window region clips what the control draws only through a DC of its own, not the
    // parent's clipping that its class's CS_PARENTDC lends it otherwise.
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | WS_CLIPSIBLINGS);
  }
}

// The portable table names the standard static styles itself.
static_assert(kStaticCenter == SS_CENTER && kStaticBitmap == SS_BITMAP &&
                  kStaticNotify == SS_NOTIFY,
              "the layout's static styles");

void DelayEditor::createControl(const LayoutRow& row) {
  DWORD style = WS_CHILD | WS_VISIBLE | row.style | (takesTabStop(row.kind) ? WS_TABSTOP : 0);
  const char* text = row.kind == ControlKind::StaticText ? row.caption : nullptr;
  void* creation = takesSkin(row.kind) ? skinBitmap : nullptr;
  HWND window = CreateWindowExA(0, controlClassName(row.kind), text, style, row.x, row.y,
                                row.width, row.height, editorWindow,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)),
                                moduleInstance(), creation);
  if (!window) return;
  controlWindows[&row - kLayout] = window;

  switch (row.kind) {
    case ControlKind::PushButton: {
      SendMessageA(window, PUSHBTNM_SETIMAGES, reinterpret_cast<WPARAM>(skinImage(row.image)),
                   reinterpret_cast<LPARAM>(skinImage(row.pressedImage)));
      const char* caption = row.caption;
      if (row.setup == ControlSetup::SetupCaption)
        caption = setupCaption(delayEffect->editorState.activeSetup);
      SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption ? caption : ""));
      break;
    }
    case ControlKind::ValueBox:
      SendMessageA(window, VALBOXM_SETIMAGE, reinterpret_cast<WPARAM>(skinImage(row.image)), 0);
      break;
    case ControlKind::Slider:
      SendMessageA(window, SLIDERM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(skinImage(row.image)), 0);
      break;
    case ControlKind::Meter:
      SendMessageA(window, METERM_SETIMAGES, reinterpret_cast<WPARAM>(skinImage(row.image)),
                   reinterpret_cast<LPARAM>(skinImage(row.pressedImage)));
      break;
    case ControlKind::StaticText:
    case ControlKind::ClipLamp:
      break;
  }

  RECT insets = {0, 0, 0, 0};
  switch (row.setup) {
    case ControlSetup::None:
      break;
    case ControlSetup::BypassLatch:
      SendMessageA(window, PUSHBTNM_SETLATCH, delayEffect->editorState.bypassed.load() ? 1 : 0, 0);
      break;
    case ControlSetup::SetupCaption:
      insets = {0, 0, 1, 0};
      SendMessageA(window, PUSHBTNM_SETFOCUSINSETS, reinterpret_cast<WPARAM>(&insets), 0);
      break;
    case ControlSetup::ArrowFocusInsets:
      insets = {-2, 0, 0, 0};
      SendMessageA(window, PUSHBTNM_SETFOCUSINSETS, reinterpret_cast<WPARAM>(&insets), 0);
      break;
    case ControlSetup::DelaySlider:
      SendMessageA(window, SLIDERM_SETACCEL, 1, 0);
      SendMessageA(window, SLIDERM_SETPAGESTEP, 1000, 0);
      SendMessageA(window, SLIDERM_SETTICKSTEP, 1000, 0);
      break;
    case ControlSetup::PercentSlider:
      SendMessageA(window, SLIDERM_SETTICKSTEP, 5, 0);
      break;
    case ControlSetup::FilterSlider:
      SendMessageA(window, SLIDERM_SETTICKSTEP, 20, 0);
      break;
    case ControlSetup::LevelMeter:
      SendMessageA(window, METERM_SETRANGE, static_cast<WPARAM>(-600), 0);
      SendMessageA(window, METERM_SETDECAY, kMeterDecay, 0);
      break;
    case ControlSetup::PeakText:
      SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont), 0);
      break;
  }
}

void DelayEditor::setSliderRanges() {
  for (const LayoutRow& row : kLayout) {
    if (row.kind != ControlKind::Slider) continue;
    const SliderRange r = sliderRange(row);
    SendMessageA(control(row.id), SLIDERM_SETRANGE, static_cast<WPARAM>(r.minimum), r.maximum);
  }
}

// The windows are kept as they are created: looking a child up by id asks the window manager
// each time, and the idle and the meter tick ask for dozens.
HWND DelayEditor::control(int controlId) const {
  const LayoutRow* row = layoutRow(controlId);
  return editorWindow && row ? controlWindows[row - kLayout] : nullptr;
}

// The id of a notifying child, or 0 when the window is none of ours.
int DelayEditor::childId(LPARAM childWindow) const {
  HWND child = reinterpret_cast<HWND>(childWindow);
  if (!child || GetParent(child) != editorWindow) return 0;
  return GetDlgCtrlID(child);
}

// --- Binding --------------------------------------------------------------------------------

// The system's dialog-item reader, as for any edit text.
uint32_t DelayEditor::readUnsignedNumber(int controlId) {
  return GetDlgItemInt(editorWindow, controlId, nullptr, FALSE);
}

void DelayEditor::onTypedText(int boxId) {
  char text[30] = {};
  GetWindowTextA(control(boxId), text, sizeof text);
  binding.textTyped(boxId, text);
}

// The preset store asks for the current steps: wParam is the address of a text pointer that
// receives a new[] buffer with the data line, which the store then owns. The answer writes
// through that pointer, so it is given only to a caller on this thread, never to a message
// sent from another thread or process.
void DelayEditor::onDataRequest(WPARAM target) {
  if (InSendMessage() || !target) return;
  int32_t steps[params::kNumParams];
  for (int i = 0; i < params::kNumParams; ++i) steps[i] = binding.getControlValue(parameterControl(i));
  const std::string line = presets::formatDataLine(steps);
  constexpr size_t kBufferChars = 1024;
  char* text = new (std::nothrow) char[kBufferChars];
  if (!text) return;
  std::snprintf(text, kBufferChars, "%s", line.c_str());
  *reinterpret_cast<char**>(target) = text;
}

// --- Window ---------------------------------------------------------------------------------

void DelayEditor::eraseBackground(HDC dc) {
  if (eraseCheckPending) {
    eraseCheckPending = 0;
    // Some hosts and bridges put the editor inside a tool window, where the first erase comes
    // before the window is shown: paint once more.
    HWND parent = static_cast<HWND>(systemWindow);
    HWND grandParent = parent ? GetParent(parent) : nullptr;
    HWND greatGrandParent = grandParent ? GetParent(grandParent) : nullptr;
    if (hasToolWindowStyle(parent) || hasToolWindowStyle(grandParent) ||
        hasToolWindowStyle(greatGrandParent))
      RedrawWindow(editorWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  paintSkin(dc);
}

// The skin and the band below it, wherever the DC lets it draw.
void DelayEditor::paintSkin(HDC dc) {
  CopySkinRect(dc, skinBitmap, 0, 0, kSkinWidth, kSkinHeight);
  // The window is taller than the skin: the band below carries its frame and footer on.
  HDC memory = skinBand ? CreateCompatibleDC(dc) : nullptr;
  if (!memory) {
    RECT strip = {0, kSkinHeight, kWidth, kHeight};
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  HGDIOBJ previous = SelectObject(memory, skinBand);
  BitBlt(dc, 0, kSkinHeight, kWidth, kHeight - kSkinHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

void DelayEditor::onTimer() {
  updateClipLamps();
  if (firstTickPending) {
    firstTickPending = 0;
    binding.takeUndoSnapshot();
    for (int i = 0; i < params::kNumParams; ++i)
      delayEffect->editorState.otherSetupSteps[i] = delayEffect->getParameterStep(i);
    if (GetFocus() && GetFocus() == control(kBypassButton)) SetFocus(control(kFeedbkSliderL));
  }
  updateMeters();
  if (delayEffect->levels().hostTempoUpdated.exchange(0) != 0) {
    binding.setReference(params::kDelayL, delayEffect->getParameterStep(params::kDelayL));
    binding.setReference(params::kDelayR, delayEffect->getParameterStep(params::kDelayR));
    refreshDelays();
  }
}

void DelayEditor::onDestroy() {
  KillTimer(editorWindow, kTimerId);
  binding.released();  // a drag that the window's end cuts short ends with it
  for (HWND& window : controlWindows) window = nullptr;  // destroyed with the editor window
  ReleaseSkinPaintResources(skinBitmap);
  if (skinBitmap) DeleteObject(skinBitmap);
  if (skinPalette) DeleteObject(skinPalette);
  if (skinBand) DeleteObject(skinBand);
  skinBand = nullptr;
  for (HBITMAP& image : clipLampImages) {
    if (image) DeleteObject(image);
    image = nullptr;
  }
  if (labelDC) {
    SelectObject(labelDC, labelDCFont);
    DeleteDC(labelDC);
  }
  labelDC = nullptr;
  labelDCFont = nullptr;
  if (labelFont && labelFontCreated) DeleteObject(labelFont);
  skinBitmap = nullptr;
  skinPalette = nullptr;
  labelFont = nullptr;
  labelFontCreated = false;
  // Closed from inside a loop of our own: a menu ends with the editor; a dialog or message box
  // runs on until it is answered (nothing of the window is left for it to use).
  if (modalDepth > 0) EndMenu();
  if (presetStore) {
    delayEffect->editorState.currentPresetId = presetStore->currentId();
    delayEffect->editorState.currentPresetKey = presetStore->currentKey();
    if (modalDepth > 0)
      retiredStores.push_back(std::move(presetStore));  // a dialog still works on it
    presetStore.reset();
  }
}

DelayEditor::ModalScope::~ModalScope() {
  if (--editor.modalDepth > 0) return;
  for (const auto& store : editor.retiredStores) {
    editor.delayEffect->editorState.currentPresetId = store->currentId();
    editor.delayEffect->editorState.currentPresetKey = store->currentKey();
  }
  editor.retiredStores.clear();
}

LRESULT CALLBACK DelayEditor::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* editor = reinterpret_cast<DelayEditor*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!editor) return DefWindowProcA(window, message, wParam, lParam);
  return editor->handleMessage(window, message, wParam, lParam);
}

LRESULT DelayEditor::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      eraseBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PAINT: {
      // Whatever was uncovered is painted, erased or not (a closing menu or dialog may leave
      // the window invalid without an erase): the skin, clipped to it and to the background.
      PaintScope scope(window);
      if (scope.dc) paintSkin(scope.dc);
      return 0;
    }
    case WM_DESTROY:
      onDestroy();
      break;
    case kHelpFailedMessage:
      showHelpFailure(takeHelpFailure());
      return 0;
    case WM_TIMER:
      if (wParam != kTimerId) break;
      onTimer();
      return 0;
    case WM_LBUTTONDOWN:
      CloseValueEditor();
      break;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      break;
    case SLIDERN_CHANGED:
      if (int id = childId(lParam)) binding.sliderMoved(id, static_cast<int32_t>(wParam));
      return 1;
    case SLIDERN_DBLCLK:
      if (int id = childId(lParam)) commands.sliderDefault(id);
      return 1;
    case SLIDERN_BEGINDRAG:
    case VALBOXN_BEGINDRAG:
      if (int id = childId(lParam)) binding.pressed(id);
      return 1;
    case SLIDERN_ENDDRAG:
    case VALBOXN_ENDDRAG:
      binding.released();
      return 1;
    case VALBOXN_STEP:
      if (int id = childId(lParam))
        binding.valueBoxStepped(id, static_cast<int16_t>(HIWORD(wParam)));
      return 1;
    case VALBOXN_JUMP:
      if (int id = childId(lParam))
        binding.valueBoxStepped(id, static_cast<int16_t>(HIWORD(wParam)) < 0 ? -kValueBoxJumpStep
                                                                               : kValueBoxJumpStep);
      return 1;
    default:
      if (message == presets::kEditorGetDataMessage) onDataRequest(wParam);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
