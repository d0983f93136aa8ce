// libFuzzer target: a sequence of host operations on the effect through its AEffect
// interface (rates, mains, block sizes, parameter values, hostile samples, host tempos).
// Faults are what the sanitizers report, an output sample left unwritten, and an input
// buffer changed when the outputs are separate.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "native_effect.h"

namespace {

constexpr uint32_t kUnwritten = 0x7FA5A5A5u;
constexpr int32_t kMaxFrames = 4096;
const float kRates[] = {8000,   11025,  16000,  22050,  32000, 44100, 48000, 88200, 96000,
                        176400, 192000, 352800, 384000, 1.0f,  0.0f,  -1.0f, NAN,   1e6f};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
  float value() {
    uint32_t b = static_cast<uint32_t>(byte()) | (static_cast<uint32_t>(byte()) << 8) |
                 (static_cast<uint32_t>(byte()) << 16) | (static_cast<uint32_t>(byte()) << 24);
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
  }
};

float sampleOf(int kind, int i, float scale) {
  switch (kind % 8) {
    case 0: return std::sin(i * 0.05f) * scale;
    case 1: return NAN;
    case 2: return (i & 1) ? INFINITY : -INFINITY;
    case 3: return (i & 1) ? 1e30f : -1e30f;
    case 4: return 1e-40f;
    case 5: return 0.0f;
    case 6: return i == 0 ? 1.0f : 0.0f;
    default: return scale;
  }
}

void fail(const char* what, int32_t frames, int c, int32_t i) {
  std::fprintf(stderr, "dsp_ops_fuzzer: %s (block of %d frames, channel %d, frame %d)\n", what,
               frames, c, i);
  std::abort();
}

void processChecked(AEffect* fx, Reader& in, std::vector<float>* ins, std::vector<float>* outs) {
  int32_t frames = in.word() % (kMaxFrames + 1);
  uint8_t how = in.byte();
  int kind = how & 7;
  bool adding = (how & 8) != 0;
  bool inPlace = (how & 16) != 0;
  float scale = 1.0f + (in.byte() % 16);
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < frames; ++i) ins[c][i] = sampleOf(kind + c, i, scale);
  std::vector<float> keep[2] = {ins[0], ins[1]};
  for (int c = 0; c < 2; ++c) {
    float marker;
    std::memcpy(&marker, &kUnwritten, sizeof marker);
    std::fill(outs[c].begin(), outs[c].begin() + frames, adding ? 0.25f : marker);
  }
  float* inPtr[2] = {ins[0].data(), ins[1].data()};
  float* outPtr[2] = {outs[0].data(), outs[1].data()};
  float** target = inPlace ? inPtr : outPtr;
  if (adding)
    fx->process(fx, inPtr, target, frames);
  else
    fx->processReplacing(fx, inPtr, target, frames);
  for (int c = 0; c < 2; ++c)
    for (int32_t i = 0; i < frames; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &target[c][i], sizeof bits);
      if (bits == kUnwritten) fail("output sample left unwritten", frames, c, i);
      if (!inPlace && std::memcmp(&inPtr[c][i], &keep[c][i], sizeof(float)) != 0)
        fail("input sample changed with separate outputs", frames, c, i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  NativeHost host;
  AEffect* fx = openNativeEffect(&host, kRates[in.byte() % 13], 1024);
  if (!fx) return 0;
  std::vector<float> ins[2], outs[2];
  for (int c = 0; c < 2; ++c) {
    ins[c].resize(kMaxFrames);
    outs[c].resize(kMaxFrames);
  }
  int ops = 0;
  while (!in.done() && ops++ < 64) {
    switch (in.byte() % 8) {
      case 0:
      case 1: processChecked(fx, in, ins, outs); break;
      case 2: {  // a normalized value, any float bits
        int32_t index = static_cast<int8_t>(in.byte());
        fx->setParameter(fx, index, in.value());
        break;
      }
      case 3: {  // a step-like value in range
        int32_t index = in.byte() % 21;
        fx->setParameter(fx, index, in.byte() / 255.0f);
        break;
      }
      case 4: {  // a new rate, with or without mains off around it
        bool cycle = in.byte() & 1;
        float rate = kRates[in.byte() % (sizeof kRates / sizeof kRates[0])];
        if (cycle) fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0.0f);
        fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, rate);
        if (cycle) fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
        break;
      }
      case 5:  // the host's tempo, any double from a float
        host.tempo = in.value();
        host.giveTime = (in.byte() & 3) != 0;
        break;
      case 6: {  // parameter texts
        char text[9 + 16];
        std::memset(text, 0x5A, sizeof text);
        int32_t index = static_cast<int8_t>(in.byte());
        fx->dispatcher(fx, effGetParamDisplay, index, 0, text, 0.0f);
        for (int i = 9; i < static_cast<int>(sizeof text); ++i)
          if (text[i] != 0x5A) fail("display text past its 9-byte buffer", 0, 0, i);
        fx->getParameter(fx, index);
        break;
      }
      default:
        fx->dispatcher(fx, effMainsChanged, 0, in.byte() & 1, nullptr, 0.0f);
        fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0.0f);
        break;
    }
  }
  closeNativeEffect(fx);
  return 0;
}
