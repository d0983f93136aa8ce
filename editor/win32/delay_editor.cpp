#include "editor/win32/delay_editor.h"

#include <commctrl.h>

#include <cstdio>
#include <new>
#include <string>

#include "controls/control_classes.h"
#include "controls/meter.h"
#include "controls/push_button.h"
#include "controls/skin.h"
#include "controls/slider.h"
#include "controls/value_edit.h"
#include "editor/editor_ids.h"
#include "editor/help_logic.h"
#include "editor/presets_ui/presets_ui.h"
#include "editor/win32/help_viewer.h"
#include "editor/win32/popup_menu.h"
#include "editor/win32/wine_browser.h"
#include "presets/preset_store.h"
#include "resources/resource_ids.h"

using namespace editor_ids;

namespace {

const char kWindowClass[] = "qzDelayWindowClass";
constexpr UINT_PTR kTimerId = 1;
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

// The lamp's images for off, dim and lit.
const int kClipLampBitmaps[3] = {IDB_CLIP_LAMP_OFF, IDB_CLIP_LAMP_DIM, IDB_CLIP_LAMP_LIT};

}  // namespace

PluginEditor* newDelayEditor(EditorEffect& effect) {
  return new (std::nothrow) DelayEditor(&effect);
}

DelayEditor::DelayEditor(EditorEffect* effect) : delayEffect(effect), core(*effect, *this) {}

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

  loadLabelFont();
  skinBitmap = LoadSkinBitmap(moduleInstance(), IDB_SKIN, &skinPalette);
  skinBand = LoadBitmapA(moduleInstance(), MAKEINTRESOURCEA(IDB_SKIN_BAND));
  if (HDC dc = GetDC(editorWindow)) {
    KeepSkinPaintResources(skinBitmap, dc);
    ReleaseDC(editorWindow, dc);
  }
  for (int i = 0; i < 3; ++i)
    clipLampImages[i] = LoadBitmapA(moduleInstance(), MAKEINTRESOURCEA(kClipLampBitmaps[i]));
  core.open();
  eraseCheckPending = 1;
  ShowWindow(editorWindow, SW_SHOW);
  return true;
}

// The peak text's font, and a memory DC of the window's kind that measures in it for the
// window's life: the meter tick measures two texts every 75 ms, and taking the window's DC and
// selecting the font afresh each time costs far more than the measuring.
void DelayEditor::loadLabelFont() {
  // One size below 12: two values of up to five characters and a blank fit the 52-pixel text.
  labelFont = CreateFontA(kLabelFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  labelFontCreated = labelFont != nullptr;
  if (!labelFont) labelFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (HDC windowDC = GetDC(editorWindow)) {
    labelDC = CreateCompatibleDC(windowDC);
    ReleaseDC(editorWindow, windowDC);
  }
  labelPainter.reset(new GdiTextPainter(labelDC));
  labelPainter->setRoleFont(FontRole::PeakText, labelFont);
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

void DelayEditor::onDestroy() {
  core.close();
  for (HWND& window : controlWindows) window = nullptr;  // destroyed with the editor window
  for (Lamp& lamp : lamps) lamp = Lamp();
  ReleaseSkinPaintResources(skinBitmap);
  if (skinBitmap) DeleteObject(skinBitmap);
  if (skinPalette) DeleteObject(skinPalette);
  if (skinBand) DeleteObject(skinBand);
  skinBand = nullptr;
  for (HBITMAP& image : clipLampImages) {
    if (image) DeleteObject(image);
    image = nullptr;
  }
  labelPainter.reset();  // selects the DC's own font back
  if (labelDC) DeleteDC(labelDC);
  labelDC = nullptr;
  if (labelFont && labelFontCreated) DeleteObject(labelFont);
  skinBitmap = nullptr;
  skinPalette = nullptr;
  labelFont = nullptr;
  labelFontCreated = false;
}

// --- The controls ---------------------------------------------------------------------------

// A control image of the module.
SkinImage DelayEditor::skinImage(int id) { return FindSkinImage(moduleInstance(), id); }

// The portable table names the standard static styles itself.
static_assert(kStaticCenter == SS_CENTER && kStaticBitmap == SS_BITMAP &&
                  kStaticNotify == SS_NOTIFY,
              "the layout's static styles");

Control* DelayEditor::createControl(const LayoutRow& row) {
  DWORD style = WS_CHILD | WS_VISIBLE | row.style | (takesTabStop(row.kind) ? WS_TABSTOP : 0);
  const char* text = row.kind == ControlKind::StaticText ? row.caption : nullptr;
  void* creation = takesSkin(row.kind) ? skinBitmap : nullptr;
  HWND window = CreateWindowExA(0, controlClassName(row.kind), text, style, row.x, row.y, row.width,
                                row.height, editorWindow,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)),
                                moduleInstance(), creation);
  if (!window) return nullptr;
  controlWindows[&row - kLayout] = window;
  if (row.setup == ControlSetup::PeakText)
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont), 0);
  if (row.kind != ControlKind::ClipLamp) return controlOfWindow(window);
  Lamp& lamp = lamps[row.id == kClipLampL ? 0 : 1];
  lamp.control.reset(new (std::nothrow) StaticImageControl(true));
  if (!lamp.control) return nullptr;
  lamp.site.reset(new (std::nothrow) LampSite(window, *lamp.control, clipLampImages));
  if (!lamp.site) return nullptr;
  lamp.control->attach(lamp.site.get());
  return lamp.control.get();
}

void DelayEditor::LampSite::invalidate() {
  for (int i = 0; i < 3; ++i)
    if (kClipLampBitmaps[i] == lamp.bitmapId())
      SendMessageA(handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(images[i]));
}

void DelayEditor::controlsCreated() { giveOverlapsToLaterControls(); }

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

// The windows are kept as they are created: looking a child up by id asks the window manager
// each time.
HWND DelayEditor::controlWindow(int controlId) const {
  const LayoutRow* row = layoutRow(controlId);
  return editorWindow && row ? controlWindows[row - kLayout] : nullptr;
}

// The id of a notifying child, or 0 when the window is none of ours.
int DelayEditor::childId(LPARAM childWindow) const {
  HWND child = reinterpret_cast<HWND>(childWindow);
  if (!child || GetParent(child) != editorWindow) return 0;
  return GetDlgCtrlID(child);
}

// The system's dialog-item reader, as for any edit text.
uint32_t DelayEditor::readUnsignedNumber(int boxId, const char*) {
  return GetDlgItemInt(editorWindow, boxId, nullptr, FALSE);
}

void DelayEditor::startTimer(int periodMs) {
  SetTimer(editorWindow, kTimerId, static_cast<UINT>(periodMs), nullptr);
}

void DelayEditor::stopTimer() { KillTimer(editorWindow, kTimerId); }

// The preset store asks for the current steps: wParam is the address of a text pointer that
// receives a new[] buffer with the data line, which the store then owns. The answer writes
// through that pointer, so it is given only to a caller on this thread, never to a message
// sent from another thread or process.
void DelayEditor::onDataRequest(WPARAM target) {
  if (InSendMessage() || !target) return;
  const std::string line = core.currentDataLine();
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

LRESULT CALLBACK DelayEditor::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* editor = reinterpret_cast<DelayEditor*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!editor) return DefWindowProcA(window, message, wParam, lParam);
  return editor->handleMessage(window, message, wParam, lParam);
}

// The controls' notifications as the classes send them, each given to the core as the event
// it stands for.
LRESULT DelayEditor::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto tell = [this, lParam](ControlEvent event, int32_t value) {
    if (int id = childId(lParam)) core.controlEvent(id, event, value);
    return 1;
  };
  switch (message) {
    case WM_ERASEBKGND: eraseBackground(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_PAINT: {
      // Whatever was uncovered is painted, erased or not (a closing menu or dialog may leave
      // the window invalid without an erase): the skin, clipped to it and to the background.
      PaintScope scope(window);
      if (scope.dc) paintSkin(scope.dc);
      return 0;
    }
    case WM_DESTROY: onDestroy(); break;
    case kHelpFailedMessage: showHelpFailure(takeHelpFailure()); return 0;
    case WM_TIMER:
      if (wParam != kTimerId) break;
      core.tick();
      return 0;
    case WM_LBUTTONDOWN: CloseValueEditor(); break;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      break;
    case SLIDERN_CHANGED: return tell(ControlEvent::SliderChanged, static_cast<int32_t>(wParam));
    case SLIDERN_DBLCLK: return tell(ControlEvent::SliderDoubleClicked, 0);
    case SLIDERN_BEGINDRAG: return tell(ControlEvent::SliderDragBegan, 0);
    case VALBOXN_BEGINDRAG: return tell(ControlEvent::ValueDragBegan, 0);
    case SLIDERN_ENDDRAG:
    case VALBOXN_ENDDRAG:  // ends whatever drag there is, whoever tells it
      core.controlEvent(0, ControlEvent::SliderDragEnded, 0);
      return 1;
    case VALBOXN_STEP:
      return tell(ControlEvent::ValueStepped, static_cast<int16_t>(HIWORD(wParam)));
    case VALBOXN_JUMP:
      return tell(ControlEvent::ValueJumped, static_cast<int16_t>(HIWORD(wParam)) < 0 ? -1 : 1);
    default:
      if (message == presets::kEditorGetDataMessage) onDataRequest(wParam);
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// WM_COMMAND: a push button's notification code, a value box's typed text (from the box
// itself), any word from the peak text or a clip lamp.
void DelayEditor::onCommand(int id, int code, HWND from) {
  const LayoutRow* row = layoutRow(id);
  if (!row) return;
  static const ControlEvent kButtonEvents[] = {ControlEvent::Clicked, ControlEvent::Pressed,
                                               ControlEvent::DoubleClicked,
                                               ControlEvent::PointerEntered,
                                               ControlEvent::PointerLeft};
  switch (row->kind) {
    case ControlKind::PushButton:
      if (code >= 0 && code <= PUSHBTNN_LEAVE) core.controlEvent(id, kButtonEvents[code], 0);
      break;
    case ControlKind::ValueBox:
      if (code == EN_CHANGE && from == controlWindow(id))
        core.controlEvent(id, ControlEvent::TextTyped, 0);
      break;
    case ControlKind::StaticText:
    case ControlKind::ClipLamp: core.controlEvent(id, ControlEvent::StaticClicked, 0); break;
    default: break;
  }
}

// --- Menus, questions, dialogs and help -----------------------------------------------------

// Tracks the menu and returns the chosen command, 0 for none.
void DelayEditor::popupMenu(const MenuModel& model, PixelPoint at,
                            std::function<void(int command)> chosen) {
  HMENU menu = CreatePopupMenu();
  if (!menu) {
    chosen(0);
    return;
  }
  appendMenuEntries(menu, model.entries);
  POINT corner = {at.x, at.y};
  ClientToScreen(editorWindow, &corner);
  const int command = static_cast<int>(
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, corner.x,
                     corner.y, 0, editorWindow, nullptr));
  DestroyMenu(menu);
  chosen(command);
}

// The presets' own message boxes (the store's caption, their icons and buttons).
void DelayEditor::ask(const std::string& text, const std::string& title, presets::MessageKind kind,
                      std::function<void(presets::Reply)> answered) {
  answered(
      presets::systemPresetPlatform().showMessage(editorWindow, text.c_str(), title.c_str(), kind));
}

void DelayEditor::runPresetManager(presets::PresetStore& store,
                                   std::function<void(int32_t presetId)> done) {
  done(presets::presetManager(store));
}

void DelayEditor::runAddPreset(presets::PresetStore& store, std::function<void()> done) {
  presets::addPresetFromEditor(store);
  done();
}

// The help file is the one beside the plug-in, found as the store file is. The viewer runs on
// a thread of its own (help_viewer.h); what it cannot show comes back as kHelpFailedMessage.
void DelayEditor::showHelp() {
  const std::string path = helpFilePath(
      presets::systemPresetPlatform().storeLocation(presets::kIdentifier, moduleInstance()));
  // A path longer than the buffer is never cut to a different file's name: it is reported.
  const DWORD attributes = helpPathFits(path) ? GetFileAttributesA(path.c_str())
                                              : INVALID_FILE_ATTRIBUTES;
  const bool isFile = attributes != INVALID_FILE_ATTRIBUTES &&
                      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!isFile) {
    showHelpError(helpErrorText(path));
    return;
  }
  // Under Wine the help viewer shows empty pages unless Wine's HTML engine is installed, which
  // it seldom is: the plain pages go to the Linux desktop's browser instead.
  const std::string page = runningUnderWine() ? helpPagePath(path) : "";
  const bool pageThere = !page.empty() &&
                         GetFileAttributesA(page.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!startHelpViewer(editorWindow, path, pageThere ? page : ""))
    showHelpError(helpViewerErrorText(path));
}

bool DelayEditor::runningUnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine's launcher found no browser: the page is named in the Linux form a browser there takes.
void DelayEditor::showHelpFailure(const HelpFailure& failure) {
  if (failure.path.empty()) return;
  if (!failure.noBrowser) {
    showHelpError(helpViewerErrorText(failure.path));
    return;
  }
  const std::string unixPage = unixPathOf(failure.path);
  const std::string& shown = unixPage.empty() ? failure.path : unixPage;
  showHelpError(helpNoBrowserText(shown, wineLauncherPrograms()));
}

void DelayEditor::showHelpError(const std::string& text) {
  EditorCore::ModalScope modal(core);
  MessageBoxA(editorWindow, text.c_str(), "Error", MB_OK | MB_ICONEXCLAMATION);
}
