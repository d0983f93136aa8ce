// The LV2 plug-in: descriptor, instance, run(). The host's control ports become the engine's
// steps at the start of each run; the tempo modes, which the Windows plug-in's editor applies,
// are applied here, since an LV2 plug-in has no editor and cannot write its own input ports.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstring>
#include <new>

#include "controls/meter_math.h"
#include "editor/level_logic.h"
#include "editor_state_keeper.h"
#include "engine/delay_engine.h"
#include "lv2_uri.h"
#include "port_table.h"

using namespace params;
using namespace lv2ports;

namespace {

constexpr double kClipLampSeconds = 0.45;  // as long as the editor's lamp holds a clip

struct Urids {
  LV2_URID atomSequence, atomBlank, atomObject, atomFloat, atomDouble, atomInt, atomLong;
  LV2_URID timePosition, timeBeatsPerMinute;
};

struct QzDelayLv2 {
  QzDelayLv2() : engine(steps, &gainsDirty), editorState(editorUrids) {
    for (int i = 0; i < kNumParams; ++i) {
      steps[i].store(kTable[i].defaultStep, std::memory_order_relaxed);
      lastStep[i] = kTable[i].defaultStep;
      lastValueBits[i] = valueBits(portValue(i, kTable[i].defaultStep));
    }
  }

  static uint32_t valueBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }

  std::atomic<int32_t> steps[kNumParams];
  std::atomic<bool> gainsDirty{true};
  DelayEngine engine;
  float sampleRate = 0.0f;

  const float* audioIn[2] = {};
  float* audioOut[2] = {};
  const float* controls[kNumParams] = {};
  // Each control's value at the last run and its step: a value that stays costs no conversion.
  uint32_t lastValueBits[kNumParams] = {};
  int32_t lastStep[kNumParams] = {};
  float* peakOut[2] = {};
  float* peakHoldOut[2] = {};
  float* clipOut[2] = {};
  float* delayInUse[2] = {};
  const LV2_Atom_Sequence* timePort = nullptr;
  const float* enabled = nullptr;  // unconnected: processing
  const LV2_Atom_Sequence* editorIn = nullptr;
  LV2_Atom_Sequence* editorOut = nullptr;
  EditorStateUrids editorUrids;
  EditorStateKeeper editorState;

  bool haveUrids = false;
  Urids urid = {};
  // The last tempo the host sent, as a Tempo step; a position without a tempo, or with 0 BPM,
  // leaves it as it was.
  bool hostTempoKnown = false;
  int32_t hostTempo = 0;
  int64_t clipLampFrames[2] = {};
  // The editor's meters, left and right, as the peak outputs show them.
  MeterTrace meters[2];
};

// The host's atoms are read with every size checked first: a number against its type, an event
// or an object's body against what holds it, and what does not fit is skipped, never read past.

// Bytes an atom body of `size` takes with the padding to the next atom.
uint64_t paddedSize(uint32_t size) { return (uint64_t{size} + 7) & ~uint64_t{7}; }

// A number atom as a double; false for any other type, or a body too short for its type.
bool readNumber(const Urids& u, const LV2_Atom& atom, double& value) {
  const uint32_t size = atom.size;
  if (atom.type == u.atomFloat && size >= sizeof(float))
    value = reinterpret_cast<const LV2_Atom_Float&>(atom).body;
  else if (atom.type == u.atomDouble && size >= sizeof(double))
    value = reinterpret_cast<const LV2_Atom_Double&>(atom).body;
  else if (atom.type == u.atomInt && size >= sizeof(int32_t))
    value = reinterpret_cast<const LV2_Atom_Int&>(atom).body;
  else if (atom.type == u.atomLong && size >= sizeof(int64_t))
    value = static_cast<double>(reinterpret_cast<const LV2_Atom_Long&>(atom).body);
  else
    return false;
  return true;
}

// A time:Position's tempo, when the object is one and holds a real tempo. The atom's body lies
// inside the sequence (the caller checked its size).
void readPosition(QzDelayLv2& self, const LV2_Atom& atom) {
  const Urids& u = self.urid;
  if (atom.type != u.atomObject && atom.type != u.atomBlank) return;
  if (atom.size < sizeof(LV2_Atom_Object_Body)) return;
  const LV2_Atom_Object& object = reinterpret_cast<const LV2_Atom_Object&>(atom);
  if (object.body.otype != u.timePosition) return;
  const uint8_t* body = reinterpret_cast<const uint8_t*>(&object.body);
  const uint32_t size = atom.size;
  for (uint64_t at = sizeof(LV2_Atom_Object_Body);
       size >= at && size - at >= sizeof(LV2_Atom_Property_Body);) {
    const auto& property = *reinterpret_cast<const LV2_Atom_Property_Body*>(body + at);
    at += sizeof(LV2_Atom_Property_Body);
    if (property.value.size > size - at) return;  // the rest of the object cannot be found
    double bpm = 0.0;
    if (property.key == u.timeBeatsPerMinute && readNumber(u, property.value, bpm) &&
        hostTempoStep(bpm, self.hostTempo))
      self.hostTempoKnown = true;
    at += paddedSize(property.value.size);
  }
}

// The last tempo of the time positions the host sent for this run. The engine takes its values
// once per block, so a tempo change within the run counts from the run's start. The sequence's
// own size is the host's word for how much its port buffer holds.
void readHostTempo(QzDelayLv2& self) {
  if (!self.timePort || !self.haveUrids) return;
  if (self.timePort->atom.type != self.urid.atomSequence) return;
  const uint32_t size = self.timePort->atom.size;
  const uint8_t* body = reinterpret_cast<const uint8_t*>(&self.timePort->body);
  for (uint64_t at = sizeof(LV2_Atom_Sequence_Body);
       size >= at && size - at >= sizeof(LV2_Atom_Event);) {
    const LV2_Atom_Event& event = *reinterpret_cast<const LV2_Atom_Event*>(body + at);
    at += sizeof(LV2_Atom_Event);
    if (event.body.size > size - at) return;  // no event after it can be found
    readPosition(self, event.body);
    at += paddedSize(event.body.size);
  }
}

// The steps for this run: the control ports, then the tempo rule of the UseTempo mode.
void readSteps(QzDelayLv2& self, int32_t wanted[kNumParams]) {
  for (int i = 0; i < kNumParams; ++i) {
    const float* port = self.controls[i];
    // An unconnected control keeps its last step.
    if (port && QzDelayLv2::valueBits(*port) != self.lastValueBits[i]) {
      self.lastValueBits[i] = QzDelayLv2::valueBits(*port);
      self.lastStep[i] = stepFromPort(i, *port);
    }
    wanted[i] = self.lastStep[i];
  }
  const int32_t mode = wanted[kUseTempo];
  if (mode == stepOf(TempoMode::Manual)) {
    wanted[kDelayL] = manualTempoDelayStep(wanted[kTempo], wanted[kFactorL]);
    wanted[kDelayR] = manualTempoDelayStep(wanted[kTempo], wanted[kFactorR]);
  } else if (mode == stepOf(TempoMode::Host) && self.hostTempoKnown) {
    wanted[kTempo] = self.hostTempo;
    wanted[kDelayL] = hostTempoDelayStep(self.hostTempo, wanted[kFactorL]);
    wanted[kDelayR] = hostTempoDelayStep(self.hostTempo, wanted[kFactorR]);
  }
}

void storeSteps(QzDelayLv2& self, const int32_t wanted[kNumParams]) {
  bool changed = false;
  for (int i = 0; i < kNumParams; ++i) {
    if (self.steps[i].load(std::memory_order_relaxed) == wanted[i]) continue;
    self.steps[i].store(wanted[i], std::memory_order_relaxed);
    changed = true;
  }
  if (changed) self.gainsDirty.store(true, std::memory_order_release);
}

void setOutput(float* port, float value) {
  if (port) *port = value;
}

// The meters take each run's peaks with the editor's ballistics over the run's length in time:
// a host polling the outputs reads what the editor's meter would show at that moment.
void reportLevels(QzDelayLv2& self, uint32_t frames) {
  DelayEngine& engine = self.engine;
  const float peaks[2] = {engine.peakL.load(std::memory_order_relaxed),
                          engine.peakR.load(std::memory_order_relaxed)};
  const double ticks = frames * 1000.0 / (self.sampleRate * kEditorTickMs);  // the run's length
  std::atomic<int32_t>* holds[2] = {&engine.clipHoldL, &engine.clipHoldR};
  for (int c = 0; c < 2; ++c) {
    if (holds[c]->exchange(0, std::memory_order_relaxed) != 0)
      self.clipLampFrames[c] = static_cast<int64_t>(kClipLampSeconds * self.sampleRate);
    else
      self.clipLampFrames[c] -= frames;
    if (self.clipLampFrames[c] < 0) self.clipLampFrames[c] = 0;
    MeterTrace& meter = self.meters[c];
    meterBallisticsAdvance(meter, peakToLevel(peaks[c]), kMeterDecay, ticks);
    setOutput(self.peakOut[c], levelDb(meter.level));
    setOutput(self.peakHoldOut[c], levelDb(meter.hold));
    setOutput(self.clipOut[c], self.clipLampFrames[c] > 0 ? 1.0f : 0.0f);
  }
  // The engine's next peaks are the next run's.
  engine.peakRestart.store(1, std::memory_order_relaxed);
  setOutput(self.delayInUse[0],
            portValue(kDelayL, self.steps[kDelayL].load(std::memory_order_relaxed)));
  setOutput(self.delayInUse[1],
            portValue(kDelayR, self.steps[kDelayR].load(std::memory_order_relaxed)));
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
  if (!(rate >= 1.0 && rate <= 1.0e8)) return nullptr;
  QzDelayLv2* self = new (std::nothrow) QzDelayLv2;
  if (!self) return nullptr;
  self->sampleRate = static_cast<float>(rate);
  // The lines for the longest delay at the host's rate, once: run() never allocates.
  if (!self->engine.allocateLines(self->sampleRate)) {
    delete self;
    return nullptr;
  }
  // The bundle requires the map (the editor's state and the host's tempo come as atoms); a host
  // that gives none all the same (lv2apply) gets the plug-in without them.
  for (int i = 0; features && features[i]; ++i) {
    if (std::strcmp(features[i]->URI, LV2_URID__map) != 0 || !features[i]->data) continue;
    const LV2_URID_Map* map = static_cast<const LV2_URID_Map*>(features[i]->data);
    Urids& u = self->urid;
    u.atomSequence = map->map(map->handle, LV2_ATOM__Sequence);
    u.atomBlank = map->map(map->handle, LV2_ATOM__Blank);
    u.atomObject = map->map(map->handle, LV2_ATOM__Object);
    u.atomFloat = map->map(map->handle, LV2_ATOM__Float);
    u.atomDouble = map->map(map->handle, LV2_ATOM__Double);
    u.atomInt = map->map(map->handle, LV2_ATOM__Int);
    u.atomLong = map->map(map->handle, LV2_ATOM__Long);
    u.timePosition = map->map(map->handle, LV2_TIME__Position);
    u.timeBeatsPerMinute = map->map(map->handle, LV2_TIME__beatsPerMinute);
    self->haveUrids = true;
    self->editorUrids.map(*map);
  }
  return self;
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
  QzDelayLv2& self = *static_cast<QzDelayLv2*>(instance);
  if (port >= kFirstControl && port < kFirstControl + kNumParams) {
    self.controls[port - kFirstControl] = static_cast<const float*>(data);
    return;
  }
  switch (port) {
    case kInLeft: self.audioIn[0] = static_cast<const float*>(data); break;
    case kInRight: self.audioIn[1] = static_cast<const float*>(data); break;
    case kOutLeft: self.audioOut[0] = static_cast<float*>(data); break;
    case kOutRight: self.audioOut[1] = static_cast<float*>(data); break;
    case kPeakLeft: self.peakOut[0] = static_cast<float*>(data); break;
    case kPeakRight: self.peakOut[1] = static_cast<float*>(data); break;
    case kClipLeft: self.clipOut[0] = static_cast<float*>(data); break;
    case kClipRight: self.clipOut[1] = static_cast<float*>(data); break;
    case kDelayLeftInUse: self.delayInUse[0] = static_cast<float*>(data); break;
    case kDelayRightInUse: self.delayInUse[1] = static_cast<float*>(data); break;
    case kTimePosition: self.timePort = static_cast<const LV2_Atom_Sequence*>(data); break;
    case kPeakHoldLeft: self.peakHoldOut[0] = static_cast<float*>(data); break;
    case kPeakHoldRight: self.peakHoldOut[1] = static_cast<float*>(data); break;
    case kEnabled: self.enabled = static_cast<const float*>(data); break;
    case kEditorIn: self.editorIn = static_cast<const LV2_Atom_Sequence*>(data); break;
    case kEditorOut: self.editorOut = static_cast<LV2_Atom_Sequence*>(data); break;
    default: break;
  }
}

// Fresh echoes and filter memory, as the Windows plug-in's resume gives; no allocation.
void activate(LV2_Handle instance) {
  QzDelayLv2& self = *static_cast<QzDelayLv2*>(instance);
  self.engine.clearLines();
  self.engine.peakL.store(0.0f, std::memory_order_relaxed);
  self.engine.peakR.store(0.0f, std::memory_order_relaxed);
  self.clipLampFrames[0] = self.clipLampFrames[1] = 0;
  self.meters[0] = self.meters[1] = MeterTrace{};
}

// The host's bypass (lv2:enabled, a toggle: off at 0 and below) is the editor's Bypass.
bool bypassed(const QzDelayLv2& self) { return self.enabled && *self.enabled <= 0.0f; }

void run(LV2_Handle instance, uint32_t frames) {
  QzDelayLv2& self = *static_cast<QzDelayLv2*>(instance);
  if (!self.audioIn[0] || !self.audioIn[1] || !self.audioOut[0] || !self.audioOut[1]) return;
  self.editorState.readMessages(self.editorIn);
  readHostTempo(self);
  int32_t wanted[kNumParams];
  readSteps(self, wanted);
  storeSteps(self, wanted);
  DelayEngine& engine = self.engine;
  // Bypassed, the input passes through untouched, as the Windows plug-in's bypass gives it.
  const bool through = bypassed(self);
  if (!through && self.gainsDirty.load(std::memory_order_acquire)) engine.recomputeGains();
  float* inputs[2] = {const_cast<float*>(self.audioIn[0]), const_cast<float*>(self.audioIn[1])};
  // The engine counts frames in 32 bits; a longer run goes through in pieces.
  constexpr uint32_t kLongestPiece = 1u << 30;
  uint32_t done = 0;
  do {
    const uint32_t n = frames - done > kLongestPiece ? kLongestPiece : frames - done;
    float* in[2] = {inputs[0] + done, inputs[1] + done};
    float* out[2] = {self.audioOut[0] + done, self.audioOut[1] + done};
    if (through)
      engine.passThrough(in, out, static_cast<int32_t>(n), OutputMode::Replace);
    else
      engine.runBlock(in, out, static_cast<int32_t>(n), self.sampleRate, OutputMode::Replace);
    done += n;
  } while (done < frames);
  reportLevels(self, frames);
  self.editorState.writeReplies(self.editorOut);
}

// Nothing to stop; given all the same, for hosts that call it without looking.
void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance) { delete static_cast<QzDelayLv2*>(instance); }

LV2_State_Status saveState(LV2_Handle instance, LV2_State_Store_Function store,
                           LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
  return static_cast<QzDelayLv2*>(instance)->editorState.save(store, handle);
}

LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
  return static_cast<QzDelayLv2*>(instance)->editorState.restore(retrieve, handle);
}

const LV2_State_Interface kStateInterface = {saveState, restoreState};

const void* extensionData(const char* uri) {
  return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptor = {kQzDelayUri, instantiate, connectPort, activate,
                                    run,         deactivate,  cleanup,     extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
