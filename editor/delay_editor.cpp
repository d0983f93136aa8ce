#include "delay_editor.h"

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
#include "controls/value_edit_math.h"
#include "editor_ids.h"
#include "engine/delay_engine.h"
#include "help_logic.h"
#include "help_viewer.h"
#include "level_logic.h"
#include "plugin_module.h"
#include "presets/data_line.h"
#include "presets/preset_store.h"

using namespace editor_ids;

namespace {

const char kWindowClass[] = "qzDelayWindowClass";
const char kStoreFileName[] = "qzDelayVST.ini";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriod = 75;  // milliseconds
constexpr int kLabelFontHeight = 11;  // the peak text's Arial

// Editor windows open in this process: the classes live while it is above 0.
int openEditorCount = 0;

// The skin images, looked up once per opening in this order.
const int kImageIds[] = {118, 138, 119, 125, 121, 130, 134, 135, 137, 122, 123, 124, 120, 129, 128};

const int kClipLampBitmaps[3] = {111, 112, 113};
constexpr int kSkinBandBitmapId = 104;

HINSTANCE moduleInstance() { return static_cast<HINSTANCE>(pluginModule()); }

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

// What refreshControls redraws, in its order: a group runs when asked for by either id.
enum class Redraw { BoxAndSlider, Box, TempoMode, Link, Mute };
struct RedrawGroup {
  int box;
  int slider;  // 0 none
  Redraw kind;
};
// clang-format off
const RedrawGroup kRedrawGroups[] = {
  {kDelayBoxL, kDelaySliderL, Redraw::BoxAndSlider},
  {kDelayBoxR, kDelaySliderR, Redraw::BoxAndSlider},
  {kFactorBoxL, 0, Redraw::Box},
  {kFactorBoxR, 0, Redraw::Box},
  {kFeedbkBoxL, kFeedbkSliderL, Redraw::BoxAndSlider},
  {kFeedbkBoxR, kFeedbkSliderR, Redraw::BoxAndSlider},
  {kXfeedBoxL, kXfeedSliderL, Redraw::BoxAndSlider},
  {kXfeedBoxR, kXfeedSliderR, Redraw::BoxAndSlider},
  {kMixBoxL, kMixSliderL, Redraw::BoxAndSlider},
  {kMixBoxR, kMixSliderR, Redraw::BoxAndSlider},
  {kTempoModeButton, 0, Redraw::TempoMode},
  {kTempoBox, 0, Redraw::Box},
  {kDiffTimeBox, 0, Redraw::Box},
  {kDiffAmntBox, 0, Redraw::Box},
  {kLowFreqBox, kLowFreqSlider, Redraw::BoxAndSlider},
  {kLowQBox, 0, Redraw::Box},
  {kHighFreqBox, kHighFreqSlider, Redraw::BoxAndSlider},
  {kHighQBox, 0, Redraw::Box},
  {kOutputBox, 0, Redraw::Box},
  {kLinkButton, 0, Redraw::Link},
  {kMuteButton, 0, Redraw::Mute},
};
// clang-format on

bool isTypedTextBox(int id) {
  switch (id) {
    case kDelayBoxL: case kDelayBoxR: case kFactorBoxL: case kFactorBoxR:
    case kFeedbkBoxL: case kFeedbkBoxR: case kXfeedBoxL: case kXfeedBoxR:
    case kMixBoxL: case kMixBoxR: case kDiffTimeBox: case kDiffAmntBox:
    case kLowFreqBox: case kHighFreqBox: case kLowQBox: case kHighQBox:
    case kOutputBox: case kTempoBox:
      return true;
    default:
      return false;
  }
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
  if (openEditorCount++ == 0) {
    InitCommonControls();
    registerWindowClass(&DelayEditor::windowProc);
    RegisterControlClasses(moduleInstance());
  }
  editorWindow = CreateWindowExA(0, kWindowClass, "Window", WS_CHILD | WS_VISIBLE, 0, 0, kWidth,
                                 kHeight, static_cast<HWND>(parentWindow), nullptr,
                                 moduleInstance(), nullptr);
  if (!editorWindow) return true;  // nothing to show; close() still balances the count
  SetWindowLongPtrA(editorWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  // One size below 12: two values of up to five characters and a blank fit the 52-pixel text.
  labelFont = CreateFontA(kLabelFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  labelFontCreated = labelFont != nullptr;
  if (!labelFont) labelFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  skinBitmap = LoadSkinBitmap(moduleInstance(), kSkinBitmapId, &skinPalette);
  skinBand = LoadBitmapA(moduleInstance(), MAKEINTRESOURCEA(kSkinBandBitmapId));
  findSkinImages();
  createControls();
  refreshControls(0);

  for (int i = 0; i < 3; ++i)
    clipLampImages[i] = LoadBitmapA(moduleInstance(), MAKEINTRESOURCEA(kClipLampBitmaps[i]));
  for (int lamp : {kClipLampL, kClipLampR})
    SendMessageA(control(lamp), STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(clipLampImages[0]));
  delayEffect->levels().clipShownL = 0;
  delayEffect->levels().clipShownR = 0;

  createPresetStore();
  setSliderRanges();
  captureLinkRefs();
  refreshControls(0);
  updateMeters();
  SetTimer(editorWindow, kTimerId, kTimerPeriod, nullptr);
  eraseCheckPending = 1;
  return true;
}

// The editor opens without presets when the store cannot be made.
void DelayEditor::createPresetStore() {
  try {
    presetStore.reset(new presets::PresetStore(moduleInstance(), editorWindow, presets::kPluginName));
    presetStore->load(presets::kIdentifier, kStoreFileName);
    presetStore->setCurrentId(delayEffect->editorState.currentPresetId);
  } catch (...) {
    presetStore.reset();
  }
}

void DelayEditor::close() {
  if (editorWindow) DestroyWindow(editorWindow);
  editorWindow = nullptr;
  if (openEditorCount > 0 && --openEditorCount == 0) {
    UnregisterClassA(kWindowClass, moduleInstance());
    UnregisterControlClasses(moduleInstance());
  }
  systemWindow = nullptr;
}

void DelayEditor::idle() {
  if (!editorWindow || !updateFlag) return;
  updateFlag = 0;
  update();
}

void DelayEditor::update() { refreshControls(0); }

// --- Layout ---------------------------------------------------------------------------------

void DelayEditor::findSkinImages() {
  for (int i = 0; i < kImageCount; ++i) images[i] = FindSkinImage(moduleInstance(), kImageIds[i]);
}

SkinImage DelayEditor::skinImage(int id) const {
  for (int i = 0; i < kImageCount; ++i)
    if (kImageIds[i] == id) return images[i];
  return nullptr;
}

void DelayEditor::createControls() {
  for (const LayoutRow& row : kLayout) createControl(row);
}

void DelayEditor::createControl(const LayoutRow& row) {
  DWORD style = WS_CHILD | WS_VISIBLE | row.style | (takesTabStop(row.kind) ? WS_TABSTOP : 0);
  const char* text = row.kind == ControlKind::StaticText ? row.caption : nullptr;
  void* creation = takesSkin(row.kind) ? skinBitmap : nullptr;
  HWND window = CreateWindowExA(0, controlClassName(row.kind), text, style, row.x, row.y,
                                row.width, row.height, editorWindow,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)),
                                moduleInstance(), creation);
  if (!window) return;

  switch (row.kind) {
    case ControlKind::PushButton: {
      SendMessageA(window, PUSHBTNM_SETIMAGES, reinterpret_cast<WPARAM>(skinImage(row.image)),
                   reinterpret_cast<LPARAM>(skinImage(row.pressedImage)));
      const char* caption = row.caption;
      if (row.setup == ControlSetup::SetupCaption)
        caption = delayEffect->editorState.activeSetup == 1 ? "Setup B" : "Setup A";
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
      SendMessageA(window, METERM_SETDECAY, 20, 0);
      break;
    case ControlSetup::PeakText:
      SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont), 0);
      break;
  }
}

void DelayEditor::setSliderRanges() {
  for (const SliderRange& r : kSliderRangeTable)
    SendMessageA(control(r.id), SLIDERM_SETRANGE, static_cast<WPARAM>(r.minimum), r.maximum);
}

HWND DelayEditor::control(int controlId) const {
  return editorWindow ? GetDlgItem(editorWindow, controlId) : nullptr;
}

// The id of a notifying child, or 0 when the window is none of ours.
int DelayEditor::childId(LPARAM childWindow) const {
  HWND child = reinterpret_cast<HWND>(childWindow);
  if (!child || GetParent(child) != editorWindow) return 0;
  return GetDlgCtrlID(child);
}

// --- Binding --------------------------------------------------------------------------------

void DelayEditor::setControlValue(int controlId, int32_t step) { binding.setControlValue(controlId, step); }
int32_t DelayEditor::getControlValue(int controlId) const { return binding.getControlValue(controlId); }
void DelayEditor::takeUndoSnapshot() { binding.takeUndoSnapshot(); }
void DelayEditor::noteControlChange(int controlId) { binding.noteControlChange(controlId); }
void DelayEditor::applyControlChange(int controlId, int32_t step) { binding.applyControlChange(controlId, step); }
void DelayEditor::captureLinkRefs() { binding.captureLinkRefs(); }
void DelayEditor::applyTempoToDelays() { binding.applyTempoToDelays(); }
void DelayEditor::applyFactorLink(Side side) { binding.applyFactorLink(side); }

void DelayEditor::refreshControls(int controlId) {
  if (!editorWindow) return;
  updateEnabling();
  char text[32];
  for (const RedrawGroup& g : kRedrawGroups) {
    if (controlId != 0 && controlId != g.box && (g.slider == 0 || controlId != g.slider)) continue;
    const int32_t s = getControlValue(g.box);
    switch (g.kind) {
      case Redraw::BoxAndSlider:
        SendMessageA(control(g.slider), SLIDERM_SETPOS, static_cast<WPARAM>(s), 1);
        [[fallthrough]];
      case Redraw::Box:
        formatBoxText(g.box, s, text, sizeof text);
        SendMessageA(control(g.box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        break;
      case Redraw::TempoMode:
        SendMessageA(control(g.box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tempoModeCaption(s)));
        break;
      case Redraw::Link:
        SendMessageA(control(g.box), PUSHBTNM_SETLATCH, s != 0, 1);
        break;
      case Redraw::Mute:
        SendMessageA(control(g.box), PUSHBTNM_SETLATCH, s != 0, 1);
        SendMessageA(control(g.box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s != 0 ? "Delay" : "Mix"));
        break;
    }
  }
}

void DelayEditor::updateEnabling() {
  const bool tempo = getControlValue(kTempoModeButton) != 0;
  const bool link = getControlValue(kLinkButton) != 0;
  struct Rule {
    int id;
    bool enabled;
  } rules[] = {
      {kTempoBox, tempo},           {kFactorBoxL, tempo || link}, {kFactorArrowL, tempo || link},
      {kFactorBoxR, tempo || link}, {kFactorArrowR, tempo || link}, {kDelayBoxL, !tempo},
      {kDelaySliderL, !tempo},      {kDelayBoxR, !tempo},           {kDelaySliderR, !tempo},
  };
  for (const Rule& r : rules) {
    HWND window = control(r.id);
    if (!window) continue;
    EnableWindow(window, r.enabled);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
}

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
  for (int i = 0; i < params::kNumParams; ++i) steps[i] = getControlValue(kParameterControls[i]);
  const std::string line = presets::formatDataLine(steps);
  constexpr size_t kBufferChars = 1024;
  char* text = new (std::nothrow) char[kBufferChars];
  if (!text) return;
  std::snprintf(text, kBufferChars, "%s", line.c_str());
  *reinterpret_cast<char**>(target) = text;
}

// --- Level display --------------------------------------------------------------------------

void DelayEditor::updateMeters() {
  DelayEngine& engine = delayEffect->levels();
  const float peakL = engine.peakL;
  const float peakR = engine.peakR;
  engine.peakRestart = 1;
  SendMessageA(control(kMeterL), METERM_SETLEVELS, static_cast<WPARAM>(peakToLevel(peakL)), 0);
  SendMessageA(control(kMeterR), METERM_SETLEVELS, static_cast<WPARAM>(peakToLevel(peakR)), 0);
  int32_t maxL = kSilenceLevel, maxR = kSilenceLevel;
  SendMessageA(control(kMeterL), METERM_GETMAX, reinterpret_cast<WPARAM>(&maxL), 0);
  SendMessageA(control(kMeterR), METERM_GETMAX, reinterpret_cast<WPARAM>(&maxR), 0);
  char text[64];
  formatPeakText(maxL, maxR, text, sizeof text);
  SetWindowTextA(control(kPeakText), text);
}

void DelayEditor::formatPeakText(int32_t left, int32_t right, char* text, size_t size) {
  char a[16], b[16];
  formatPeakValue(left, a, sizeof a);
  formatPeakValue(right, b, sizeof b);
  SIZE widthA = {0, 0}, widthB = {0, 0};
  if (HDC dc = GetDC(editorWindow)) {
    HGDIOBJ previous = SelectObject(dc, labelFont);
    GetTextExtentPoint32A(dc, a, static_cast<int>(strlen(a)), &widthA);
    GetTextExtentPoint32A(dc, b, static_cast<int>(strlen(b)), &widthB);
    SelectObject(dc, previous);
    ReleaseDC(editorWindow, dc);
  }
  composePeakText(a, peakTextBlanks(widthA.cx, widthB.cx), b, text, size);
}

void DelayEditor::updateClipLamps() {
  DelayEngine& engine = delayEffect->levels();
  struct Side {
    std::atomic<int32_t>& hold;
    std::atomic<int32_t>& shown;
    int lamp;
  } sides[] = {{engine.clipHoldL, engine.clipShownL, kClipLampL},
               {engine.clipHoldR, engine.clipShownR, kClipLampR}};
  for (Side& side : sides) {
    ClipLampTick tick = clipLampTick(side.hold, side.shown);
    if (tick.changeImage) {
      SendMessageA(control(side.lamp), STM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(clipLampImages[tick.image]));
      side.shown = tick.shown;
    }
    if (tick.hold != side.hold) side.hold = tick.hold;
  }
}

void DelayEditor::resetPeaks() {
  SendMessageA(control(kMeterL), METERM_RESETMAX, 0, 0);
  SendMessageA(control(kMeterR), METERM_RESETMAX, 0, 0);
}

void DelayEditor::resetClipHolds() {
  delayEffect->levels().clipHoldL = 0;
  delayEffect->levels().clipHoldR = 0;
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
      InvalidateRect(editorWindow, nullptr, FALSE);
  }
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ previous = SelectObject(memory, skinBitmap);
  BitBlt(dc, 0, 0, kSkinWidth, kSkinHeight, memory, 0, 0, SRCCOPY);
  // The window is taller than the skin: the band below carries its frame and footer on.
  if (skinBand) {
    SelectObject(memory, skinBand);
    BitBlt(dc, 0, kSkinHeight, kWidth, kHeight - kSkinHeight, memory, 0, 0, SRCCOPY);
  } else {
    RECT strip = {0, kSkinHeight, kWidth, kHeight};
    FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
}

void DelayEditor::onTimer() {
  updateClipLamps();
  if (firstTickPending) {
    firstTickPending = 0;
    takeUndoSnapshot();
    for (int i = 0; i < params::kNumParams; ++i)
      delayEffect->editorState.otherSetupSteps[i] = delayEffect->getParameterStep(i);
    if (GetFocus() && GetFocus() == control(kBypassButton)) SetFocus(control(kFeedbkSliderL));
  }
  updateMeters();
  if (delayEffect->levels().hostTempoUpdated.exchange(0) != 0) {
    binding.refs.linkDelayL = delayEffect->getParameterStep(params::kDelayL);
    binding.refs.linkDelayR = delayEffect->getParameterStep(params::kDelayR);
    refreshControls(0);
  }
}

void DelayEditor::onDestroy() {
  KillTimer(editorWindow, kTimerId);
  if (skinBitmap) DeleteObject(skinBitmap);
  if (skinPalette) DeleteObject(skinPalette);
  if (skinBand) DeleteObject(skinBand);
  skinBand = nullptr;
  for (HBITMAP& image : clipLampImages) {
    if (image) DeleteObject(image);
    image = nullptr;
  }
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
    if (modalDepth > 0)
      retiredStores.push_back(std::move(presetStore));  // a dialog still works on it
    presetStore.reset();
  }
}

DelayEditor::ModalScope::~ModalScope() {
  if (--editor.modalDepth > 0) return;
  for (const auto& store : editor.retiredStores)
    editor.delayEffect->editorState.currentPresetId = store->currentId();
  editor.retiredStores.clear();
}

void DelayEditor::onCommand(int id, int code, HWND from) {
  switch (id) {
    case kClipLampL:
    case kClipLampR:
      resetClipHolds();
      return;
    case kPeakText:
      resetPeaks();
      return;
    case kFactorArrowL:
    case kFactorArrowR:
      if (code == PUSHBTNN_PRESSED) onFactorMenu(id);
      return;
    case kTempoModeButton:
      if (code == PUSHBTNN_CLICKED) onTempoModeClicked();
      return;
    case kLinkButton:
      if (code == PUSHBTNN_CLICKED) onLinkClicked();
      return;
    case kMuteButton:
      if (code == PUSHBTNN_CLICKED) onMuteClicked();
      return;
    case kBypassButton:
      if (code == PUSHBTNN_CLICKED) onBypassClicked();
      return;
    case kUndoButton:
      if (code == PUSHBTNN_CLICKED) onUndoClicked();
      return;
    case kSetupButton:
      if (code == PUSHBTNN_CLICKED) onSetupClicked();
      return;
    case kSetupArrow:
      if (code == PUSHBTNN_PRESSED) onSetupMenu();
      return;
    case kResetButton:
      if (code == PUSHBTNN_CLICKED) onResetClicked();
      return;
    case kPresetsButton:
      if (code == PUSHBTNN_PRESSED) onPresetsMenu();
      return;
    case kHelpButton:
      if (code == PUSHBTNN_CLICKED) onHelpClicked();
      return;
    default:
      if (code == EN_CHANGE && isTypedTextBox(id) && from == control(id)) onTypedText(id);
      return;
  }
}

// --- Commands -------------------------------------------------------------------------------

namespace {

constexpr int kFactorCommandBase = 1000;
constexpr int kPresetManagerCommand = 10500;
constexpr int kAddPresetCommand = 10501;

struct SetupMenuEntry {
  UINT command;
  const char* whenA;  // text with Setup A active
  const char* whenB;  // text with Setup B active
};
// clang-format off
const SetupMenuEntry kSetupMenu[] = {
  {10502, "Setup A", "Setup A"},
  {10503, "Setup B", "Setup B"},
  {0, nullptr, nullptr},  // separator
  {10504, "Copy to B", "Copy to A"},
  {10505, "Copy from B", "Copy from A"},
};
// clang-format on
constexpr int kSetupACommand = 10502;
constexpr int kSetupBCommand = 10503;
constexpr int kCopyToCommand = 10504;
constexpr int kCopyFromCommand = 10505;

}  // namespace

void DelayEditor::reapplySteps() { ::reapplySteps(*delayEffect); }

// Tracks a popup menu with its top-left corner just inside the anchor control's bottom-left
// corner; returns the chosen command, 0 for none.
int DelayEditor::trackMenu(HMENU menu, int anchorId) {
  RECT anchor = {0, 0, 0, 0};
  GetWindowRect(control(anchorId), &anchor);
  return static_cast<int>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON |
                                                   TPM_RETURNCMD,
                                         anchor.left + 1, anchor.bottom - 1, 0, editorWindow,
                                         nullptr));
}

void DelayEditor::setSetupCaption() {
  SetWindowTextA(control(kSetupButton), delayEffect->editorState.activeSetup == 1 ? "Setup B" : "Setup A");
}

void DelayEditor::onBypassClicked() {
  const int32_t state = commands.toggleBypass();
  SendMessageA(control(kBypassButton), PUSHBTNM_SETLATCH, static_cast<WPARAM>(state), 0);
}

void DelayEditor::onUndoClicked() { commands.undo(); }

void DelayEditor::onSetupClicked() {
  commands.switchSetups();
  setSetupCaption();
  refreshControls(0);
}

void DelayEditor::onSetupMenu() {
  ModalScope modal(*this);
  if (HMENU menu = CreatePopupMenu()) {
    const bool setupB = delayEffect->editorState.activeSetup == 1;
    for (const SetupMenuEntry& e : kSetupMenu) {
      if (e.command == 0)
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      else
        AppendMenuA(menu, MF_STRING, e.command, setupB ? e.whenB : e.whenA);
    }
    CheckMenuRadioItem(menu, 0, 1, setupB ? 1 : 0, MF_BYPOSITION);
    const int command = trackMenu(menu, kSetupButton);
    if (command == kSetupACommand || command == kSetupBCommand) {
      commands.selectSetup(command == kSetupBCommand ? 1 : 0);
      setSetupCaption();
      refreshControls(0);
    } else if (command == kCopyToCommand) {
      commands.copyToOtherSetup();
    } else if (command == kCopyFromCommand) {
      commands.copyFromOtherSetup();
    }
    DestroyMenu(menu);
  }
  releaseButton(kSetupArrow);
}

void DelayEditor::onResetClicked() { commands.reset(); }

void DelayEditor::onFactorMenu(int arrowId) {
  ModalScope modal(*this);
  const int boxId = arrowId - 1;
  if (HMENU menu = CreatePopupMenu()) {
    char text[16];
    for (int32_t row = 0; row < params::kNumTempoFactors; ++row) {
      formatFactor(text, sizeof text, row);
      AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(kFactorCommandBase + row), text);
    }
    const int32_t current = getControlValue(boxId);
    if (current >= 0 && current < params::kNumTempoFactors)
      CheckMenuRadioItem(menu, 0, params::kNumTempoFactors - 1, static_cast<UINT>(current),
                         MF_BYPOSITION);
    const int command = trackMenu(menu, boxId);
    if (command >= kFactorCommandBase && command < kFactorCommandBase + params::kNumTempoFactors)
      commands.chooseFactor(boxId, command - kFactorCommandBase);
    DestroyMenu(menu);
  }
  releaseButton(arrowId);
}

void DelayEditor::onTempoModeClicked() { commands.nextTempoMode(); }
void DelayEditor::onLinkClicked() { commands.toggleLink(); }
void DelayEditor::onMuteClicked() { commands.toggleMute(); }
void DelayEditor::onSliderDefault(int sliderId) { commands.sliderDefault(sliderId); }

// The presets menu: the store adds its entries to the two fixed ones and acts on the choice;
// a preset's data line that comes back is applied as one undoable change.
void DelayEditor::onPresetsMenu() {
  ModalScope modal(*this);
  if (!presetStore) {
    releaseButton(kPresetsButton);
    return;
  }
  int command = 0;
  if (HMENU menu = CreatePopupMenu()) {
    AppendMenuA(menu, MF_STRING, kAddPresetCommand, "Add Preset...");
    AppendMenuA(menu, MF_STRING, kPresetManagerCommand, "Preset Manager...");
    presetStore->buildPresetsMenu(menu);
    command = trackMenu(menu, kPresetsButton);
    DestroyMenu(menu);
  }
  if (command != 0) applyPresetCommand(command);
  releaseButton(kPresetsButton);
}

void DelayEditor::applyPresetCommand(int command) {
  presets::PresetStore* store = presetStore.get();
  if (command == kPresetManagerCommand) command = store->presetManager();
  else if (command == kAddPresetCommand) store->addPresetFromEditor();
  // A choice made in a dialog that outlived the editor is not applied.
  if (store != presetStore.get()) return;
  std::string data;
  if (command != 0 && store->choosePreset(command, data)) commands.applyDataLine(data.c_str());
}

void DelayEditor::onHelpClicked() { showHelp(); }

// --- Help -----------------------------------------------------------------------------------

// The help file is the one beside the plug-in, found as the store file is. The viewer runs on
// a thread of its own (help_viewer.h); what it cannot show comes back as kHelpFailedMessage.
void DelayEditor::showHelp() {
  const std::string path = helpFilePath(
      presets::systemPresetPlatform().storeLocation(presets::kIdentifier, moduleInstance()));
  // A path longer than the buffer is never cut to a different file's name: it is reported.
  const DWORD attributes = helpPathFits(path) ? GetFileAttributesA(path.c_str())
                                              : INVALID_FILE_ATTRIBUTES;
  const bool isFile =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!isFile || !startHelpViewer(editorWindow, path)) showHelpError(path);
}

void DelayEditor::showHelpError(const std::string& path) {
  ModalScope modal(*this);
  MessageBoxA(editorWindow, helpErrorText(path).c_str(), "Error", MB_OK | MB_ICONEXCLAMATION);
}

void DelayEditor::releaseButton(int buttonId) {
  SendMessageA(control(buttonId), PUSHBTNM_RELEASE, 0, 0);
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
    case WM_DESTROY:
      onDestroy();
      break;
    case kHelpFailedMessage: {
      const std::string path = takeHelpFailure();
      if (!path.empty()) showHelpError(path);
      return 0;
    }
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
      if (int id = childId(lParam)) onSliderDefault(id);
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
