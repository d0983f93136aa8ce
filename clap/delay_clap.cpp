#include "delay_clap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "effect/effect_state.h"

using params::kNumParams;

namespace {

// --- Thin static callbacks: recover the object and forward -----------------------------------

bool CLAPCALL pluginInit(const clap::Plugin* p) { return DelayClap::of(p).init(); }
void CLAPCALL pluginDestroy(const clap::Plugin* p) { delete &DelayClap::of(p); }
bool CLAPCALL pluginActivate(const clap::Plugin* p, double rate, uint32_t, uint32_t) {
  return DelayClap::of(p).activate(rate);
}
void CLAPCALL pluginDeactivate(const clap::Plugin* p) { DelayClap::of(p).deactivate(); }
bool CLAPCALL pluginStartProcessing(const clap::Plugin*) { return true; }
void CLAPCALL pluginStopProcessing(const clap::Plugin* p) { DelayClap::of(p).stopProcessing(); }
void CLAPCALL pluginReset(const clap::Plugin* p) { DelayClap::of(p).reset(); }
int32_t CLAPCALL pluginProcess(const clap::Plugin* p, const clap::Process* process) {
  return process ? DelayClap::of(p).process(*process) : clap::kProcessError;
}
const void* CLAPCALL pluginExtension(const clap::Plugin* p, const char* id) {
  return id ? DelayClap::of(p).extension(id) : nullptr;
}
void CLAPCALL pluginOnMainThread(const clap::Plugin*) {}

uint32_t CLAPCALL paramsCount(const clap::Plugin*) { return clap_params::kCount; }
bool CLAPCALL paramsInfo(const clap::Plugin*, uint32_t index, clap::ParamInfo* info) {
  if (!info || !clap_params::isValidId(index)) return false;
  clap_params::describe(index, *info);
  return true;
}
bool CLAPCALL paramsValue(const clap::Plugin* p, clap::Id id, double* value) {
  return value && DelayClap::of(p).paramValue(id, *value);
}
bool CLAPCALL paramsValueToText(const clap::Plugin*, clap::Id id, double value, char* text,
                                uint32_t capacity) {
  return clap_params::valueToText(id, value, text, capacity);
}
bool CLAPCALL paramsTextToValue(const clap::Plugin*, clap::Id id, const char* text, double* value) {
  return value && clap_params::textToValue(id, text, *value);
}
void CLAPCALL paramsFlush(const clap::Plugin* p, const clap::InputEvents* in,
                          const clap::OutputEvents* out) {
  DelayClap::of(p).flush(in, out);
}
const clap::PluginParams kParams = {paramsCount,       paramsInfo,        paramsValue,
                                    paramsValueToText, paramsTextToValue, paramsFlush};

uint32_t CLAPCALL portsCount(const clap::Plugin*, bool) { return 1; }
bool CLAPCALL portsGet(const clap::Plugin*, uint32_t index, bool isInput,
                       clap::AudioPortInfo* info) {
  if (index != 0 || !info) return false;
  std::memset(info, 0, sizeof *info);
  info->id = 0;
  std::strcpy(info->name, isInput ? "Stereo In" : "Stereo Out");
  info->flags = clap::kPortIsMain;
  info->channelCount = 2;
  info->portType = clap::kPortStereo;
  info->inPlacePair = 0;  // the engine runs in place: the output may be the input's buffers
  return true;
}
const clap::PluginAudioPorts kAudioPorts = {portsCount, portsGet};

bool CLAPCALL stateSave(const clap::Plugin* p, const clap::OutputStream* stream) {
  return stream && DelayClap::of(p).save(*stream);
}
bool CLAPCALL stateLoad(const clap::Plugin* p, const clap::InputStream* stream) {
  return stream && DelayClap::of(p).load(*stream);
}
const clap::PluginState kState = {stateSave, stateLoad};

uint32_t CLAPCALL latencyGet(const clap::Plugin*) { return 0; }
const clap::PluginLatency kLatency = {latencyGet};

uint32_t CLAPCALL tailGet(const clap::Plugin* p) { return DelayClap::of(p).tail(); }
const clap::PluginTail kTail = {tailGet};

// The block's audio, when the host gives what the ports declare.
bool blockAudio(const clap::Process& p, float* in[2], float* out[2]) {
  if (p.audioInputsCount < 1 || p.audioOutputsCount < 1 || !p.audioInputs || !p.audioOutputs)
    return false;
  const clap::AudioBuffer& input = p.audioInputs[0];
  const clap::AudioBuffer& output = p.audioOutputs[0];
  if (input.channelCount < 2 || output.channelCount < 2 || !input.data32 || !output.data32)
    return false;
  for (int c = 0; c < 2; ++c) {
    in[c] = input.data32[c];
    out[c] = output.data32[c];
    if (!in[c] || !out[c]) return false;
  }
  return true;
}

}  // namespace

extern const clap::PluginDescriptor kDelayClapDescriptor;

// clang-format off
DelayClap::DelayClap(const clap::Host* host, EditorFactory makeEditor) : host(host), makeEditor(makeEditor) {
  object = {&kDelayClapDescriptor, this, pluginInit, pluginDestroy, pluginActivate, pluginDeactivate,
            pluginStartProcessing, pluginStopProcessing, pluginReset, pluginProcess, pluginExtension,
            pluginOnMainThread};
  for (int i = 0; i < kNumParams; ++i) {
    writeStep(i, params::kTable[i].defaultStep);
    hostSteps[i].store(params::kTable[i].defaultStep, std::memory_order_relaxed);
  }
  resetPeaks();
}
// clang-format on

DelayClap::~DelayClap() {
  guiDestroy();
  delete editor.exchange(nullptr);
  engine.releaseLines();
}

bool DelayClap::init() {
  if (host && host->getExtension) {
    hostParams = static_cast<const clap::HostParams*>(
        host->getExtension(host, clap::kParamsExtension));
    hostTail = static_cast<const clap::HostTail*>(host->getExtension(host, clap::kTailExtension));
    hostState = static_cast<const clap::HostState*>(
        host->getExtension(host, clap::kStateExtension));
    hostTimers = static_cast<const clap::HostTimerSupport*>(
        host->getExtension(host, clap::kTimerSupportExtension));
    hostFds = static_cast<const clap::HostPosixFdSupport*>(
        host->getExtension(host, clap::kPosixFdSupportExtension));
  }
  updateTail(false);
  return true;
}

// Main thread, inactive: the lines for the longest delay at the host's rate, once.
bool DelayClap::activate(double rate) {
  if (!(rate >= 1.0 && rate <= 1.0e7)) return false;
  sampleRate = static_cast<float>(rate);
  resetPeaks();
  active = prepareAudio(sampleRate);
  updateTail(false);
  return active;
}

void DelayClap::reset() {
  engine.clearLines();
  resetPeaks();
}

const void* DelayClap::extension(const char* id) const {
  if (std::strcmp(id, clap::kParamsExtension) == 0) return &kParams;
  if (std::strcmp(id, clap::kAudioPortsExtension) == 0) return &kAudioPorts;
  if (std::strcmp(id, clap::kStateExtension) == 0) return &kState;
  if (std::strcmp(id, clap::kLatencyExtension) == 0) return &kLatency;
  if (std::strcmp(id, clap::kTailExtension) == 0) return &kTail;
  if (std::strcmp(id, clap::kGuiExtension) == 0 && makeEditor) return guiExtension();
  return makeEditor ? guiIdleExtension(id) : nullptr;  // what the editor's idle takes from the host
}

// --- Audio thread --------------------------------------------------------------------------

int32_t DelayClap::process(const clap::Process& p) {
  sendEdits(p.outEvents);
  transportTempo = {false, 0.0};
  if (p.transport && (p.transport->flags & clap::kTransportHasTempo))
    transportTempo = {true, p.transport->tempo};
  float* in[2];
  float* out[2];
  const bool audio = blockAudio(p, in, out);
  const uint32_t frames = p.framesCount;
  const uint32_t count = p.inEvents && p.inEvents->size ? p.inEvents->size(p.inEvents) : 0;
  // Each event takes effect at its frame: the block runs in pieces between them.
  uint32_t done = 0;
  auto runTo = [&](uint32_t end) {
    if (!audio || end <= done) return;
    float* pieceIn[2] = {in[0] + done, in[1] + done};
    float* pieceOut[2] = {out[0] + done, out[1] + done};
    processBlock(pieceIn, pieceOut, static_cast<int32_t>(end - done), sampleRate,
                 OutputMode::Replace);
    done = end;
  };
  for (uint32_t k = 0; k < count; ++k) {
    const clap::EventHeader* event = p.inEvents->get(p.inEvents, k);
    if (!event) continue;
    runTo(std::min(event->time, frames));
    applyEvent(*event);
  }
  runTo(frames);
  const bool tempoMoved = transportTempo.valid != tailTempo.valid ||
                          transportTempo.bpm != tailTempo.bpm;
  if (tailDue.exchange(false, std::memory_order_relaxed) || tempoMoved) {
    tailTempo = transportTempo;
    updateTail(true);
  }
  return audio ? clap::kProcessTail : clap::kProcessError;
}

void DelayClap::applyEvent(const clap::EventHeader& event) {
  if (event.spaceId != clap::kCoreEventSpace) return;
  if (event.type == clap::kEventParamValue && event.size >= sizeof(clap::EventParamValue)) {
    const auto& change = reinterpret_cast<const clap::EventParamValue&>(event);
    int32_t step = 0;
    if (!clap_params::stepOfValue(change.paramId, change.value, step)) return;
    if (change.paramId == clap_params::kBypassId) {
      editorState.bypassed.store(step, std::memory_order_relaxed);
      notifyEditor();
    } else {
      hostSteps[change.paramId].store(step, std::memory_order_relaxed);
      writeStep(static_cast<int32_t>(change.paramId), step);
    }
  } else if (event.type == clap::kEventTransport && event.size >= sizeof(clap::EventTransport)) {
    const auto& transport = reinterpret_cast<const clap::EventTransport&>(event);
    transportTempo = {(transport.flags & clap::kTransportHasTempo) != 0, transport.tempo};
  }
}

void DelayClap::flush(const clap::InputEvents* in, const clap::OutputEvents* out) {
  const uint32_t count = in && in->size ? in->size(in) : 0;
  for (uint32_t k = 0; k < count; ++k)
    if (const clap::EventHeader* event = in->get(in, k)) applyEvent(*event);
  sendEdits(out);
  if (tailDue.exchange(false, std::memory_order_relaxed)) updateTail(active);
}

// The editor's edits, in the order it made them, at the block's first frame.
void DelayClap::sendEdits(const clap::OutputEvents* out) {
  if (!out || !out->tryPush) return;
  HostEdit edit;
  while (edits.front(edit)) {
    bool taken;
    if (edit.type == clap::kEventParamValue) {
      clap::EventParamValue event = {};
      event.header = {sizeof event, 0, clap::kCoreEventSpace, edit.type, 0};
      event.paramId = edit.paramId;
      event.noteId = -1;
      event.portIndex = event.channel = event.key = -1;
      event.value = edit.value;
      taken = out->tryPush(out, &event.header);
    } else {
      clap::EventParamGesture event = {{sizeof event, 0, clap::kCoreEventSpace, edit.type, 0},
                                       edit.paramId};
      taken = out->tryPush(out, &event.header);
    }
    if (!taken) return;  // offered again next time
    edits.pop();
  }
}

// The tail follows the steps; on the audio thread the host hears when it changes (its tail
// extension is called there alone), elsewhere it asks the tail when it needs it.
void DelayClap::updateTail(bool tellHost) {
  const int64_t frames = tailFrames(sampleRate);
  const uint32_t length = static_cast<uint32_t>(std::min<int64_t>(frames, kInfiniteTail));
  if (tailLength.exchange(length, std::memory_order_relaxed) != length && tellHost && hostTail &&
      hostTail->changed)
    hostTail->changed(host);
}

// --- Main thread ---------------------------------------------------------------------------

bool DelayClap::paramValue(clap::Id id, double& value) const {
  if (!clap_params::isValidId(id)) return false;
  const int32_t step = id == clap_params::kBypassId ? (bypassed() ? 1 : 0)
                                                    : hostSteps[id].load(std::memory_order_relaxed);
  value = clap_params::valueOfStep(id, step);
  return true;
}

void DelayClap::tellHost(uint16_t type, clap::Id id, double value) {
  if (!edits.push({type, id, value})) {
    // Dropped: the host reads every value again instead.
    if (hostParams && hostParams->rescan) hostParams->rescan(host, clap::kRescanValues);
    return;
  }
  if (hostParams && hostParams->requestFlush) hostParams->requestFlush(host);
}

void DelayClap::setParameterStep(int32_t index, int32_t step) {
  writeStep(index, step);
  if (!params::isValidIndex(index) ||
      hostSteps[index].exchange(step, std::memory_order_relaxed) == step)
    return;
  tellHost(clap::kEventParamValue, static_cast<clap::Id>(index),
           clap_params::valueOfStep(index, step));
}

void DelayClap::setParameterStepAutomated(int32_t index, int32_t step) {
  writeStep(index, step);
  if (!params::isValidIndex(index)) return;
  hostSteps[index].store(step, std::memory_order_relaxed);
  tellHost(clap::kEventParamValue, static_cast<clap::Id>(index),
           clap_params::valueOfStep(index, step));
}

void DelayClap::beginEdit(int32_t index) {
  if (params::isValidIndex(index))
    tellHost(clap::kEventParamGestureBegin, static_cast<clap::Id>(index), 0.0);
}

void DelayClap::endEdit(int32_t index) {
  if (params::isValidIndex(index))
    tellHost(clap::kEventParamGestureEnd, static_cast<clap::Id>(index), 0.0);
}

void DelayClap::setBypassed(int32_t state) {
  DelayCore::setBypassed(state);
  tellHost(clap::kEventParamGestureBegin, clap_params::kBypassId, 0.0);
  tellHost(clap::kEventParamValue, clap_params::kBypassId, state ? 1.0 : 0.0);
  tellHost(clap::kEventParamGestureEnd, clap_params::kBypassId, 0.0);
}

void DelayClap::markEditorChanges() {
  std::vector<uint8_t> now = editorShare(saveState());
  if (now == shownEditorState) return;
  const bool first = shownEditorState.empty();
  shownEditorState.swap(now);
  if (!first && hostState && hostState->markDirty) hostState->markDirty(host);
}

void DelayClap::notifyEditor() {
  if (PluginEditor* shown = editor.load(std::memory_order_acquire)) shown->postUpdate();
}

bool DelayClap::save(const clap::OutputStream& stream) {
  if (!stream.write) return false;
  const EffectState state = saveState();
  const std::vector<uint8_t> bytes = encodeState(state);
  shownEditorState = editorShare(state);  // what the host saves is what it knows
  for (size_t done = 0; done < bytes.size();) {
    const int64_t n = stream.write(&stream, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Everything the stream holds, up to one byte more than any state, then read whole; a state
// that does not read changes nothing.
bool DelayClap::load(const clap::InputStream& stream) {
  if (!stream.read) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  while (bytes.size() <= kStateMaxSize) {
    const int64_t n = stream.read(&stream, chunk, sizeof chunk);
    if (n < 0) return false;
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + std::min<int64_t>(n, sizeof chunk));
  }
  EffectState state;
  if (decodeState(bytes.data(), bytes.size(), state) != StateRead::Read) return false;
  restoreState(state);
  shownEditorState = editorShare(state);
  for (int i = 0; i < kNumParams; ++i)
    hostSteps[i].store(getParameterStep(i), std::memory_order_relaxed);
  if (hostParams && hostParams->rescan) hostParams->rescan(host, clap::kRescanValues);
  return true;  // the steps restored raised tailDue: the next block works the tail out
}
