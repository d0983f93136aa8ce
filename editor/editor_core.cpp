// The editor's life cycle and its controls: made from the layout through the platform, given
// their images and set-up, routed to the binding and the commands. Window thread.
#include "editor/editor_core.h"

#include <cstdio>
#include <cstring>

#include "controls/meter_control.h"
#include "controls/push_button_control.h"
#include "controls/slider_control.h"
#include "controls/static_controls.h"
#include "controls/value_box_control.h"
#include "editor/editor_ids.h"
#include "editor/level_logic.h"
#include "editor/level_source.h"
#include "presets/data_line.h"
#include "presets/preset_store.h"

using namespace editor_ids;

namespace {

// Levels that fall already need no fall of the meter's own: it drops to each new level at once.
constexpr int32_t kFallToEachLevel = 2000000000;
constexpr int32_t kMeterFloorLevel = -600;

}  // namespace

std::unique_ptr<Control> newSurfaceControl(const LayoutRow& row) {
  switch (row.kind) {
    case ControlKind::PushButton:
      return std::make_unique<PushButtonControl>((row.style & PUSHBTNS_MENUARROW) != 0,
                                                 (row.style & PUSHBTNS_CYCLEGLYPH) != 0);
    case ControlKind::Slider:
      return std::make_unique<SliderControl>((row.style & SLIDERS_VERTICAL) != 0,
                                             (row.style & SLIDERS_BITMAP) != 0);
    case ControlKind::ValueBox:
      return std::make_unique<ValueBoxControl>((row.style & VALBOXS_LINEAR) != 0,
                                               (row.style & VALBOXS_RIGHT) != 0);
    case ControlKind::Meter:
      return std::make_unique<MeterControl>((row.style & METERS_BALLISTICS) != 0);
    case ControlKind::StaticText: return std::make_unique<StaticTextControl>();
    case ControlKind::ClipLamp: return std::make_unique<StaticImageControl>(true);
  }
  return nullptr;
}

EditorCore::EditorCore(EditorEffect& effect, EditorPlatform& platform)
    : delayEffect(effect),
      platform(platform),
      binding(&effect, this),
      commands(&effect, &binding, this) {}

EditorCore::~EditorCore() {
  if (opened) close();
}

// --- Opening and closing --------------------------------------------------------------------

void EditorCore::open() {
  if (opened) close();
  opened = true;
  for (ShownState& shown : shownRows) shown = ShownState();
  nextRow = 0;
  rowsLeft = false;
  hostRefresh = RefreshAllowance();
  shownPeakText[0] = '\0';
  createControls();
  refreshControls(0);

  loadClipLamps();

  createPresetStore();
  setSliderRanges();
  binding.captureLinkRefs();
  refreshControls(0);
  updateMeters();
  platform.startTimer(kTimerPeriodMs);
}

// The editor opens without presets when the store cannot be made.
void EditorCore::createPresetStore() {
  try {
    store.reset(new presets::PresetStore(platform.presetModule(), platform.presetOwner(),
                                         presets::kPluginName, platform.presetPlatform()));
    store->load(presets::kIdentifier, kStoreFileName);
    store->restoreCurrent(delayEffect.editorState.currentPresetId,
                          delayEffect.editorState.currentPresetKey);
  } catch (...) {
    store.reset();
  }
}

void EditorCore::close() {
  if (!opened) return;
  platform.stopTimer();
  binding.released();  // a drag that the window's end cuts short ends with it
  // Closed from inside a loop of its own: a menu ends with the editor; a dialog or message box
  // runs on until it is answered (nothing of the window is left for it to use).
  if (modalDepth > 0) platform.cancelMenus();
  if (store) {
    delayEffect.editorState.currentPresetId = store->currentId();
    delayEffect.editorState.currentPresetKey = store->currentKey();
    if (modalDepth > 0) retiredStores.push_back(std::move(store));  // a dialog still works on it
    store.reset();
  }
  for (Control*& c : controls) c = nullptr;  // the platform destroys them
  opened = false;
}

EditorCore::ModalScope::~ModalScope() {
  if (--core.modalDepth > 0) return;
  for (const auto& retired : core.retiredStores) {
    core.delayEffect.editorState.currentPresetId = retired->currentId();
    core.delayEffect.editorState.currentPresetKey = retired->currentKey();
  }
  core.retiredStores.clear();
}

// --- The controls ---------------------------------------------------------------------------

void EditorCore::createControls() {
  for (int i = 0; i < kLayoutRows; ++i) {
    controls[i] = platform.createControl(kLayout[i]);
    if (controls[i]) setUpControl(kLayout[i], *controls[i]);
  }
  platform.controlsCreated();
}

void EditorCore::setUpControl(const LayoutRow& row, Control& made) {
  auto image = [this](int id) { return id != 0 ? platform.skinImage(id) : nullptr; };
  switch (row.kind) {
    case ControlKind::PushButton:
      if (auto* button = dynamic_cast<PushButtonControl*>(&made)) {
        button->setImages(image(row.image), image(row.pressedImage));
        const char* caption = row.caption;
        if (row.setup == ControlSetup::SetupCaption)
          caption = setupCaption(delayEffect.editorState.activeSetup);
        button->setCaption(caption ? caption : "");
      }
      break;
    case ControlKind::ValueBox:
      if (auto* box = dynamic_cast<ValueBoxControl*>(&made)) box->setFaceImage(image(row.image));
      break;
    case ControlKind::Slider:
      if (auto* slider = dynamic_cast<SliderControl*>(&made))
        slider->setThumbImage(image(row.image));
      break;
    case ControlKind::Meter:
      if (auto* meter = dynamic_cast<MeterControl*>(&made))
        meter->setImages(image(row.image), image(row.pressedImage));
      break;
    case ControlKind::StaticText:
      if (auto* text = dynamic_cast<StaticTextControl*>(&made)) text->setText(row.caption);
      break;
    case ControlKind::ClipLamp: break;
  }

  auto* button = dynamic_cast<PushButtonControl*>(&made);
  auto* slider = dynamic_cast<SliderControl*>(&made);
  auto* meter = dynamic_cast<MeterControl*>(&made);
  switch (row.setup) {
    case ControlSetup::None: break;
    case ControlSetup::BypassLatch:
      if (button) button->setLatch(delayEffect.editorState.bypassed.load() != 0);
      break;
    case ControlSetup::SetupCaption:
      if (button) button->setFocusInsets({0, 0, 1, 0});
      break;
    case ControlSetup::ArrowFocusInsets:
      if (button) button->setFocusInsets({-2, 0, 0, 0});
      break;
    case ControlSetup::DelaySlider:
      if (slider) {
        slider->setAccelerated(true);
        slider->setPageStep(1000);
        slider->setTickStep(1000);
      }
      break;
    case ControlSetup::PercentSlider:
      if (slider) slider->setTickStep(5);
      break;
    case ControlSetup::FilterSlider:
      if (slider) slider->setTickStep(20);
      break;
    case ControlSetup::LevelMeter:
      if (meter) {
        meter->setRange(kMeterFloorLevel, 0);
        meter->setDecay(delayEffect.levels().levelsFallAlready() ? kFallToEachLevel : kMeterDecay);
      }
      break;
    case ControlSetup::PeakText:
      if (auto* text = dynamic_cast<StaticTextControl*>(&made)) text->setFont(FontRole::PeakText);
      break;
  }
}

void EditorCore::setSliderRanges() {
  for (const LayoutRow& row : kLayout) {
    if (row.kind != ControlKind::Slider) continue;
    const SliderRange r = sliderRange(row);
    if (SliderControl* s = slider(row.id)) s->setRange(r.minimum, r.maximum);
  }
}

Control* EditorCore::control(int controlId) const {
  const LayoutRow* row = layoutRow(controlId);
  return opened && row ? controls[row - kLayout] : nullptr;
}

SliderControl* EditorCore::slider(int id) const {
  return dynamic_cast<SliderControl*>(control(id));
}
ValueBoxControl* EditorCore::valueBox(int id) const {
  return dynamic_cast<ValueBoxControl*>(control(id));
}
PushButtonControl* EditorCore::pushButton(int id) const {
  return dynamic_cast<PushButtonControl*>(control(id));
}
MeterControl* EditorCore::meter(int id) const { return dynamic_cast<MeterControl*>(control(id)); }
StaticTextControl* EditorCore::staticText(int id) const {
  return dynamic_cast<StaticTextControl*>(control(id));
}
StaticImageControl* EditorCore::clipLamp(int id) const {
  return dynamic_cast<StaticImageControl*>(control(id));
}

// --- What the controls tell -----------------------------------------------------------------

intptr_t EditorCore::controlEvent(int controlId, ControlEvent event, int32_t value) {
  if (!opened) return 0;
  if (event == ControlEvent::SliderDragEnded || event == ControlEvent::ValueDragEnded) {
    binding.released();  // whichever control tells it
    return 0;
  }
  const LayoutRow* row = layoutRow(controlId);
  if (!row) return 0;
  switch (event) {
    case ControlEvent::SliderChanged: binding.sliderMoved(controlId, value); return 0;
    case ControlEvent::SliderDoubleClicked: commands.sliderDefault(controlId); return 0;
    case ControlEvent::SliderDragBegan:
    case ControlEvent::ValueDragBegan: binding.pressed(controlId); return 0;
    case ControlEvent::ValueStepped: binding.valueBoxStepped(controlId, value); return 0;
    case ControlEvent::ValueJumped:
      binding.valueBoxStepped(controlId, value < 0 ? -kValueBoxJumpStep : kValueBoxJumpStep);
      return 0;
    case ControlEvent::TextTyped:
      if (row->command == Command::None && isTypedTextBox(controlId)) onTypedText(controlId);
      return 0;
    case ControlEvent::SliderChangeEnded:
    case ControlEvent::RightPressed: return 0;
    default: runCommand(*row, event); return 0;
  }
}

void EditorCore::onTypedText(int boxId) {
  char text[30] = {};  // as much as the readers look at: the rest is cut, on purpose
  if (ValueBoxControl* box = valueBox(boxId))
    std::memcpy(text, box->text(), strnlen(box->text(), sizeof text - 1));
  binding.textTyped(boxId, text);
}

uint32_t EditorCore::readUnsignedNumber(int controlId) {
  ValueBoxControl* box = valueBox(controlId);
  return platform.readUnsignedNumber(controlId, box ? box->text() : "");
}

std::string EditorCore::currentDataLine() const {
  int32_t steps[params::kNumParams];
  for (int i = 0; i < params::kNumParams; ++i)
    steps[i] = binding.getControlValue(parameterControl(i));
  return presets::formatDataLine(steps);
}

uint32_t EditorPlatform::readUnsignedNumber(int, const char* text) {
  return params::readUnsignedDecimal(text);
}
