#include "plugin.h"

#include <cstdio>
#include <cstring>

#include "fp_state.h"
#include "report.h"

namespace {

std::atomic<int64_t> fpFaults{0};
std::atomic<int64_t> fpChecks{0};

const char* opcodeName(int32_t opcode) {
  static char buffer[32];
  std::snprintf(buffer, sizeof buffer, "dispatcher(%d)", opcode);
  return buffer;
}

}  // namespace

FpCheck::FpCheck(const char* what) : what_(what), before_(readFpState()) {}

FpCheck::~FpCheck() {
  FpState after = readFpState();
  ++fpChecks;
  if (after != before_) {
    ++fpFaults;
    CHECK(false, "%s changed the FP control state: MXCSR %08x -> %08x, x87 CW %04x -> %04x", what_,
          before_.mxcsr, after.mxcsr, before_.x87, after.x87);
    writeFpState(before_);  // so that one fault is not reported by every later call
  }
}

int64_t fpStateFaults() { return fpFaults.load(); }
int64_t fpStateChecks() { return fpChecks.load(); }

std::string windowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string result = "Z:" + path;
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

bool PluginLibrary::load() {
  if (module_) return true;
  module_ = LoadLibraryA(windowsPath(path_).c_str());
  if (!module_) return false;
  // As hosts do: the newer entry name first, then the old one.
  FARPROC found = GetProcAddress(module_, "VSTPluginMain");
  if (!found) found = GetProcAddress(module_, "main");
  entry_ = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(found));
  return entry_ != nullptr;
}

void PluginLibrary::unload() {
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
  entry_ = nullptr;
}

intptr_t VSTCALL validatorHostCallback(AEffect* effect, int32_t opcode, int32_t index,
                                       intptr_t value, void* ptr, float opt) {
  HostContext* host = effect ? static_cast<HostContext*>(effect->user) : nullptr;
  if (host) {
    if (opcode >= 0 && opcode < 64)
      ++host->calls[opcode];
    else
      ++host->unknownCalls;
  }
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterAutomate:
      if (host) host->lastAutomateIndex.store(index);
      return 0;
    case audioMasterGetTime: {
      if (!host || host->timeAnswer.load() == static_cast<int>(TimeAnswer::None)) return 0;
      VstTimeInfo& t = host->timeInfo;
      std::memset(&t, 0, sizeof t);
      t.sampleRate = host->sampleRate;
      t.tempo = host->tempo;
      t.timeSigNumerator = 4;
      t.timeSigDenominator = 4;
      t.flags = host->timeFlags;
      return reinterpret_cast<intptr_t>(&t);
    }
    case audioMasterGetSampleRate:
      return host ? static_cast<intptr_t>(host->sampleRate) : 44100;
    case audioMasterGetCurrentProcessLevel:
      return 0;
    default:
      return 0;
  }
}

bool Instance::create(const PluginLibrary& library) {
  close();
  if (!library.entry()) return CHECK(false, "the library is not loaded or has no main");
  {
    FpCheck fp("main");
    effect = library.entry()(validatorHostCallback);
  }
  if (!CHECK(effect != nullptr, "main returned no effect")) return false;
  effect->user = &host;
  return CHECK(effect->magic == kEffectMagic, "descriptor magic is %08x", effect->magic);
}

bool Instance::start(const PluginLibrary& library, float rate, int32_t blockSize) {
  if (!create(library)) return false;
  dispatch(effOpen);
  setRate(rate);
  dispatch(effSetBlockSize, 0, blockSize);
  mains(true);
  return true;
}

void Instance::close() {
  if (!effect) return;
  dispatch(effClose);
  effect = nullptr;
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  ++calls;
  FpCheck fp(opcodeName(opcode));
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void Instance::setParameter(int32_t index, float value) {
  ++calls;
  FpCheck fp("setParameter");
  effect->setParameter(effect, index, value);
}

float Instance::getParameter(int32_t index) {
  ++calls;
  FpCheck fp("getParameter");
  return effect->getParameter(effect, index);
}

void Instance::processReplacing(float** in, float** out, int32_t frames) {
  ++calls;
  FpCheck fp("processReplacing");
  effect->processReplacing(effect, in, out, frames);
}

void Instance::process(float** in, float** out, int32_t frames) {
  ++calls;
  FpCheck fp("process");
  effect->process(effect, in, out, frames);
}

std::string Instance::text(int32_t opcode, int32_t index) {
  char buffer[256];
  std::memset(buffer, 0, sizeof buffer);
  dispatch(opcode, index, 0, buffer);
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}
