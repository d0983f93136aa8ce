// The state through the host's streams, and the tail the host asks of the processor.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "delay_vst3.h"
#include "vst3_faces.h"

using params::kNumParams;

namespace {

// Little-endian words: "QZV3", a version, the 21 steps and the bypass.
constexpr uint32_t kMagic = 0x3356'5A51u;
constexpr uint32_t kVersion = 1;
constexpr int kWords = 2 + kNumParams + 1;

void putWord(uint8_t* at, uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t getWord(const uint8_t* at) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(at[i]) << (8 * i);
  return word;
}

bool writeAll(v3_bstream** stream, uint8_t* bytes, int32_t size) {
  int32_t done = 0;
  while (done < size) {
    int32_t written = 0;
    if (v3_cpp_obj(stream)->write(stream, bytes + done, size - done, &written) != V3_OK || written <= 0) return false;
    done += written;
  }
  return true;
}

int32_t readUpTo(v3_bstream** stream, uint8_t* bytes, int32_t size) {
  int32_t done = 0;
  while (done < size) {
    int32_t read = 0;
    if (v3_cpp_obj(stream)->read(stream, bytes + done, size - done, &read) != V3_OK || read <= 0) break;
    done += read;
  }
  return done;
}

}  // namespace

bool vst3::writeState(DelayVst3& plugin, v3_bstream** stream) {
  if (!stream) return false;
  uint8_t bytes[kWords * 4];
  putWord(bytes, kMagic);
  putWord(bytes + 4, kVersion);
  for (int i = 0; i < kNumParams; ++i) putWord(bytes + 8 + 4 * i, static_cast<uint32_t>(plugin.getParameterStep(i)));
  putWord(bytes + 8 + 4 * kNumParams, static_cast<uint32_t>(plugin.editorState.bypassed.load()));
  return writeAll(stream, bytes, sizeof bytes);
}

bool vst3::readState(DelayVst3& plugin, v3_bstream** stream) {
  if (!stream) return false;
  uint8_t bytes[kWords * 4];
  if (readUpTo(stream, bytes, sizeof bytes) != static_cast<int32_t>(sizeof bytes)) return false;
  if (getWord(bytes) != kMagic || getWord(bytes + 4) != kVersion) return false;
  for (int i = 0; i < kNumParams; ++i) {
    const int32_t step = static_cast<int32_t>(getWord(bytes + 8 + 4 * i));
    plugin.setParameterStep(i, params::clampStep(i, step));
  }
  plugin.editorState.bypassed.store(getWord(bytes + 8 + 4 * kNumParams) != 0 ? 1 : 0);
  return true;
}

// The echoes lose at least the larger of the feedback matrix's row and column sums' maxima per
// round through the lines: the tail is the rounds to fall 90 dB times the longer line.
uint32_t vst3::tailSamples(const DelayVst3& plugin) {
  auto percent = [&](int32_t index) { return plugin.getParameterStep(index) * 0.01; };
  const double fbL = percent(params::kFeedbkL), fbR = percent(params::kFeedbkR);
  const double xfL = percent(params::kXfeedL), xfR = percent(params::kXfeedR);
  const double rows = std::fmax(fbL + xfR, fbR + xfL);
  const double columns = std::fmax(fbL + xfL, fbR + xfR);
  const double loop = std::fmin(rows, columns);
  if (loop >= 1.0) return kInfiniteTail;
  const int32_t longest = std::max(plugin.getParameterStep(params::kDelayL), plugin.getParameterStep(params::kDelayR));
  const double lineFrames = longest * plugin.sampleRate / 10000.0 + 1024.0;  // and the diffusers
  const double rounds = loop > 0.0 ? std::log(3.16e-5) / std::log(loop) + 1.0 : 1.0;
  const double frames = std::ceil(rounds * lineFrames);
  return frames < 4.0e9 ? static_cast<uint32_t>(frames) : kInfiniteTail - 1;
}
