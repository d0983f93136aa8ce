/*
 * Mirrors every parameter twice: steps is what the editor shows, portSteps what the host's input
 * ports are believed to hold. Host events enter through portEvent and refresh both; edits leave
 * through write, which updates portSteps and calls the host. The two may differ for the delays,
 * whose shown steps follow the plug-in's reports while a tempo mode is on. The editor's state
 * travels separately as text in atom messages: sync, called after each idle, asks for it once and
 * later sends changes, while sentText and shadow keep a received state from being sent straight
 * back.
 */
#include "ui_effect.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "editor/editor_state_text.h"
#include "editor/level_logic.h"
#include "lv2_uri.h"
#include "port_table.h"

using namespace params;
using namespace lv2ports;

// The map is kept by reference and used again by each sendMessage, so it must outlive this object.
// The touch pointer may be null; touchIndex then does nothing.
UiEffect::UiEffect(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2_URID_Map& map,
                   const LV2UI_Touch* touch)
    : writeFunction(write), controller(controller), map(map), touch(touch) {
  auto urid = [&](const char* uri) { return map.map(map.handle, uri); };
  eventTransfer = urid(LV2_ATOM__eventTransfer);
  atomObject = urid(LV2_ATOM__Object);
  atomString = urid(LV2_ATOM__String);
  atomUrid = urid(LV2_ATOM__URID);
  patchSet = urid(LV2_PATCH__Set);
  patchGet = urid(LV2_PATCH__Get);
  patchProperty = urid(LV2_PATCH__property);
  patchValue = urid(LV2_PATCH__value);
  editorStateKey = urid(kEditorStateUri);
  // Both arrays start at the defaults and hold them until the host's first port events arrive.
  for (int i = 0; i < kNumParams; ++i) steps[i] = portSteps[i] = kTable[i].defaultStep;
  peakDb[0] = peakDb[1] = kPeakFloorDb;
}

// The delays show what the plug-in uses while a tempo mode sets them (it cannot write its own
// input ports), else what their ports hold.
void UiEffect::showDelaysInUse() {
  // With a port at 5000 and a reported 2500, a tempo mode shows 2500. If the host then turns the
  // mode off, the port's 5000 is shown again. Until a side's first report, its port value is shown
  // even in a tempo mode.
  const bool tempo = portSteps[kUseTempo] != 0;
  for (int side = 0; side < 2; ++side) {
    const int32_t index = side == 0 ? kDelayL : kDelayR;
    const int32_t shown = tempo && inUseKnown[side] ? inUse[side] : portSteps[index];
    if (steps[index] != shown) {
      steps[index] = shown;
      if (tempo) hostTempoNews = true;
    }
  }
}

bool UiEffect::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  if (port == kEditorOut && format == eventTransfer) {
    std::string text;
    if (!readMessage(size, buffer, text)) return false;
    // Any well-formed answer ends the wait, even an empty one, so sync may send from here on.
    if (!synced) synced = true;
    // An empty state: the plug-in keeps none yet, and the UI's own is the one to keep.
    if (text.empty() || text == sentText) return false;
    adopt(text);
    return false;
  }
  // Format 0 marks a plain float control value; other formats and sizes are ignored.
  if (format != 0 || size != sizeof(float) || !buffer) return false;
  const float value = *static_cast<const float*>(buffer);
  if (port >= kFirstControl && port < kFirstControl + kNumParams) {
    const int32_t index = static_cast<int32_t>(port - kFirstControl);
    const int32_t step = stepFromPort(index, value);
    portSteps[index] = step;
    // The shown delays are compared before and after, because an event for UseTempo can change
    // them as well as an event for a delay itself.
    const int32_t before[2] = {steps[kDelayL], steps[kDelayR]};
    const bool changed = steps[index] != step && index != kDelayL && index != kDelayR;
    // A delay's event updates only portSteps here; showDelaysInUse decides whether it is shown, so
    // a tempo mode's delay is not overwritten.
    if (index != kDelayL && index != kDelayR) steps[index] = step;
    showDelaysInUse();
    return changed || steps[kDelayL] != before[0] || steps[kDelayR] != before[1];
  }
  switch (port) {
    case kDelayLeftInUse:
    case kDelayRightInUse: {
      const int side = port == kDelayLeftInUse ? 0 : 1;
      inUse[side] = stepFromPort(side == 0 ? kDelayL : kDelayR, value);
      inUseKnown[side] = true;
      const int32_t before = steps[side == 0 ? kDelayL : kDelayR];
      showDelaysInUse();
      return steps[side == 0 ? kDelayL : kDelayR] != before;
    }
    case kPeakLeft:
    case kPeakRight: peakDb[port - kPeakLeft] = value; return false;
    case kClipLeft:
    case kClipRight:
      // A lit clip output is a clip: the lamp is bright for the ticks of a clip hold after it.
      if (value > 0.5f) clipHolds[port - kClipLeft] = 6;
      return false;
    case kEnabled: {
      // The port says enabled, the editor keeps bypassed: 1.0 gives 0 and 0.0 gives 1. NaN counts
      // as enabled.
      const int32_t bypass = !(value <= 0.0f) ? 0 : 1;
      // Recorded before the comparison, so that sync finds nothing to write back to the host.
      shownBypass = bypass;
      if (editorState.bypassed.load() == bypass) return false;
      editorState.bypassed.store(bypass);
      editorStateNews = true;
      return false;
    }
    default: return false;
  }
}

void UiEffect::writePortValue(uint32_t port, float value) {
  writeFunction(controller, port, sizeof value, 0, &value);
}

void UiEffect::write(int32_t index, int32_t step) {
  // Recorded first, so that the check for leaving a tempo mode and later edits compare against the
  // value being sent.
  portSteps[index] = step;
  writePortValue(kFirstControl + index, portValue(index, step));
  // Leaving the tempo modes keeps the delays as they were last shown, as the Windows editor
  // keeps the steps the tempo gave them.
  if (index == kUseTempo && step == 0) {
    // A port at 5000 under a shown 2500 is written 2500 here, otherwise the sound would jump back
    // to the old port value. Equal sides are not written.
    for (int32_t delay : {kDelayL, kDelayR})
      if (portSteps[delay] != steps[delay]) {
        portSteps[delay] = steps[delay];
        writePortValue(kFirstControl + delay, portValue(delay, steps[delay]));
      }
  }
}

void UiEffect::setParameterStep(int32_t index, int32_t step) {
  steps[index] = step;
  if (portSteps[index] != step) write(index, step);
}

// Writes even when the port already holds the step, unlike setParameterStep.
void UiEffect::setParameterStepAutomated(int32_t index, int32_t step) {
  steps[index] = step;
  write(index, step);
}

void UiEffect::touchIndex(uint32_t port, bool grabbed) {
  if (touch) touch->touch(touch->handle, port, grabbed);
}

void UiEffect::touchPort(int32_t index, bool grabbed) {
  // The check keeps an index outside the parameters from being turned into some other port's
  // number.
  if (index >= 0 && index < kNumParams)
    touchIndex(kFirstControl + static_cast<uint32_t>(index), grabbed);
}

// Levels are tenths of a decibel, cut toward zero: -12.34 dB gives -123. The negated comparison
// also turns NaN into silence, and reading leaves the peaks in place.
void UiEffect::takeLevels(int32_t& left, int32_t& right) {
  int32_t levels[2];
  for (int c = 0; c < 2; ++c)
    levels[c] = !(peakDb[c] > kPeakFloorDb) ? kSilenceLevel
                                            : static_cast<int32_t>(peakDb[c] * 10.0f);
  left = levels[0];
  right = levels[1];
}

bool UiEffect::takeHostTempoChange() {
  const bool news = hostTempoNews;
  hostTempoNews = false;
  return news;
}

bool UiEffect::takeEditorStateNews() {
  const bool news = editorStateNews;
  editorStateNews = false;
  return news;
}

void UiEffect::adopt(const std::string& text) {
  // A text that cannot be read leaves sentText and the shadow alone and raises no news.
  if (!readEditorStateText(text.c_str(), editorState)) return;
  editorState.setupsTaken = true;
  // sentText and the shadow both take the received state, so the next sync sees no change to send.
  sentText = text;
  takeShadow();
  editorStateNews = true;
}

bool UiEffect::readMessage(uint32_t size, const void* buffer, std::string& text) const {
  if (!buffer || size < sizeof(LV2_Atom_Object)) return false;
  const LV2_Atom_Object* object = static_cast<const LV2_Atom_Object*>(buffer);
  // The size the atom states must fit in the bytes delivered, because the property search below
  // walks the object by that size.
  if (object->atom.type != atomObject || object->atom.size + sizeof(LV2_Atom) > size ||
      object->body.otype != patchSet)
    return false;
  const LV2_Atom* property = nullptr;
  const LV2_Atom* value = nullptr;
  lv2_atom_object_get(object, patchProperty, &property, patchValue, &value, 0);
  if (!property || property->type != atomUrid ||
      reinterpret_cast<const LV2_Atom_URID*>(property)->body != editorStateKey)
    return false;
  if (!value || value->type != atomString || value->size == 0) return false;
  const char* chars = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
  // An atom string's size counts its terminator, so strnlen drops it and still stays inside the
  // atom if there is none. A lone terminator yields the empty text that portEvent takes as no kept
  // state.
  text.assign(chars, strnlen(chars, value->size));
  return true;
}

void UiEffect::sendMessage(const std::string* text) {
  // The 256 bytes hold the object header, the keys and the property atoms; the text is added on
  // top because the forge cannot grow a fixed buffer.
  std::vector<uint8_t> buffer(256 + (text ? text->size() : 0));
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&map));
  lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
  LV2_Atom_Forge_Frame frame;
  LV2_Atom* message = reinterpret_cast<LV2_Atom*>(
      lv2_atom_forge_object(&forge, &frame, 0, text ? patchSet : patchGet));
  lv2_atom_forge_key(&forge, patchProperty);
  lv2_atom_forge_urid(&forge, editorStateKey);
  if (text) {
    lv2_atom_forge_key(&forge, patchValue);
    lv2_atom_forge_string(&forge, text->c_str(), static_cast<uint32_t>(text->size()));
  }
  lv2_atom_forge_pop(&forge, &frame);
  writeFunction(controller, kEditorIn, lv2_atom_total_size(message), eventTransfer, message);
}

// Must compare the same fields that takeShadow copies. A field missing here could change without
// sync ever sending it. The bypass is left out because it travels by its own port.
bool UiEffect::sameAsShadow() const {
  const EditorState& s = editorState;
  return shadowValid && std::memcmp(s.otherSetupSteps, shadow.other, sizeof shadow.other) == 0 &&
         std::memcmp(s.undoSteps, shadow.undo, sizeof shadow.undo) == 0 &&
         s.undoControlId == shadow.undoControl && s.activeSetup == shadow.activeSetup &&
         s.currentPresetId == shadow.presetId && s.currentPresetKey.valid == shadow.key.valid &&
         s.currentPresetKey.name == shadow.key.name && s.currentPresetKey.bank == shadow.key.bank &&
         s.currentPresetKey.data == shadow.key.data;
}

void UiEffect::takeShadow() {
  const EditorState& s = editorState;
  std::memcpy(shadow.other, s.otherSetupSteps, sizeof shadow.other);
  std::memcpy(shadow.undo, s.undoSteps, sizeof shadow.undo);
  shadow.undoControl = s.undoControlId;
  shadow.activeSetup = s.activeSetup;
  shadow.presetId = s.currentPresetId;
  shadow.key = s.currentPresetKey;
  shadowValid = true;
}

void UiEffect::sync(uint32_t nowMs) {
  if (!asked) {
    asked = true;
    askedAtMs = nowMs;
    sendMessage(nullptr);
  }
  // Unsigned subtraction survives the clock's wrap: asked at 4294967000 and now at 704, the
  // difference is 1000 and the wait is over.
  if (!synced && nowMs - askedAtMs >= kStateWaitMs) synced = true;
  const int32_t bypass = editorState.bypassed.load();
  if (bypass != shownBypass) {
    shownBypass = bypass;
    // The host's bypass is on when its enabled port is 0: the button writes the inverse.
    touchIndex(kEnabled, true);
    writePortValue(kEnabled, bypass ? 0.0f : 1.0f);
    touchIndex(kEnabled, false);
  }
  // Nothing the editor keeps is sent before its first tick took the setups, nor before the
  // plug-in said what it keeps.
  if (!synced || !editorState.setupsTaken || sameAsShadow()) return;
  // Taken before the text is compared, so that a change which leaves the text equal is not rebuilt
  // on each idle.
  takeShadow();
  const std::string text = editorStateText(editorState);
  if (text == sentText) return;
  // Set before sending, so that portEvent recognises the same text coming back and drops it.
  sentText = text;
  sendMessage(&text);
}
