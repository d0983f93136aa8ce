// The state through the host's streams (the effect's own layout, the same on every system),
// and the tail the host asks of the processor.
#include <vector>

#include "delay_vst3.h"
#include "vst3_faces.h"

namespace {

bool writeAll(v3_bstream** stream, const uint8_t* bytes, int32_t size) {
  int32_t done = 0;
  while (done < size) {
    int32_t written = 0;
    void* from = const_cast<uint8_t*>(bytes + done);
    if (v3_cpp_obj(stream)->write(stream, from, size - done, &written) != V3_OK || written <= 0)
      return false;
    done += written;
  }
  return true;
}

// Hosts may hand out a stream in pieces: read until `size` bytes came or the stream ends.
bool readAll(v3_bstream** stream, uint8_t* bytes, int32_t size) {
  int32_t done = 0;
  while (done < size) {
    int32_t read = 0;
    if (v3_cpp_obj(stream)->read(stream, bytes + done, size - done, &read) != V3_OK || read <= 0)
      return false;
    done += read;
  }
  return true;
}

}  // namespace

bool vst3::writeState(DelayVst3& plugin, v3_bstream** stream) {
  if (!stream) return false;
  const EffectState state = plugin.saveState();
  const std::vector<uint8_t> bytes = encodeState(state);
  plugin.editorStateKnown(state);  // what the host saves is what it knows
  return writeAll(stream, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The header says how long the whole state is; a stream that is no state of ours, or one
// that is damaged or of a later release, changes nothing.
bool vst3::readState(DelayVst3& plugin, v3_bstream** stream) {
  if (!stream) return false;
  std::vector<uint8_t> bytes(kStateHeaderSize);
  if (!readAll(stream, bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
  const size_t length = stateLength(bytes.data());
  if (length < kStateHeaderSize) return false;
  bytes.resize(length);
  if (!readAll(stream, bytes.data() + kStateHeaderSize,
               static_cast<int32_t>(length - kStateHeaderSize)))
    return false;
  EffectState state;
  if (decodeState(bytes.data(), bytes.size(), state) != StateRead::Read) return false;
  plugin.restoreState(state);
  plugin.editorStateKnown(state);
  return true;
}

uint32_t vst3::tailSamples(const DelayVst3& plugin) {
  const int64_t frames = plugin.tailFrames(static_cast<float>(plugin.sampleRate));
  return frames >= DelayCore::kInfiniteTail ? kInfiniteTail : static_cast<uint32_t>(frames);
}
