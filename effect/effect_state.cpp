/*
 * Converts an EffectState to a framed block of bytes and back. encodeState builds the body with a
 * Writer, then puts the header before it and the check after it. decodeState goes the other way,
 * testing the header, version, length and check before readBody interprets a single field. Writer
 * and readBody must keep the same field order, since nothing in the bytes names a field.
 */
#include "effect_state.h"

#include <cstring>
#include <string>

using params::kNumParams;

namespace {

constexpr uint8_t kMagic[4] = {'q', 'z', 'D', 'S'};
constexpr uint8_t kBypassed = 1, kSetupB = 2, kSetupsFilled = 4;
// readBody refuses a flags byte with a bit outside this mask, so a new flag has to be added here
// as well.
constexpr uint8_t kKnownFlags = kBypassed | kSetupB | kSetupsFilled;
constexpr size_t kCheckSize = 4;

// Works bit by bit, low bit first. 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied only then, without a branch. The text "123456789" gives
// 0xCBF43926.
uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

class Writer {
public:
  void u8(uint8_t v) { bytes.push_back(v); }
  // Shifting makes the byte order independent of the machine: 0x1234 is written as 34 12.
  void u16(uint16_t v) {
    for (int k = 0; k < 2; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void u32(uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void steps(const int32_t* values) {
    for (int i = 0; i < kNumParams; ++i) i32(values[i]);
  }
  void text(const std::string& value) {
    // Cut to the limit in bytes, because Reader::text refuses a longer one and the whole state
    // would fail with it.
    const size_t n = value.size() < kStateTextMax ? value.size() : kStateTextMax;
    u16(static_cast<uint16_t>(n));
    bytes.insert(bytes.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
  }
  std::vector<uint8_t> bytes;
};

// Reads stop at the end: every read after it fails, and so does the whole state.
class Reader {
public:
  Reader(const uint8_t* data, size_t size) : data(data), size(size) {}
  bool u8(uint8_t& v) {
    if (!take(1)) return false;
    v = data[at - 1];
    return true;
  }
  bool u16(uint16_t& v) {
    if (!take(2)) return false;
    v = static_cast<uint16_t>(data[at - 2] | (data[at - 1] << 8));
    return true;
  }
  bool u32(uint32_t& v) {
    if (!take(4)) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(data[at - 4 + k]) << (8 * k);
    return true;
  }
  bool i32(int32_t& v) {
    uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  // Steps inside their parameters' ranges only.
  bool steps(int32_t* values) {
    for (int i = 0; i < kNumParams; ++i)
      if (!i32(values[i]) || params::clampStep(i, values[i]) != values[i]) return false;
    return true;
  }
  bool text(std::string& value) {
    uint16_t n = 0;
    if (!u16(n) || n > kStateTextMax || !take(n)) return false;
    value.assign(reinterpret_cast<const char*>(data + at - n), n);
    return true;
  }
  bool atEnd() const { return at == size; }

private:
  bool take(size_t n) {
    // Compared with what is left rather than as at + n > size, which could wrap for a large n. It
    // relies on at never passing size. A failed take does not move, so callers must stop at the
    // first failure.
    if (n > size - at) return false;
    at += n;
    return true;
  }
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

// Fills s as it goes, even when it fails later on, so the caller must pass a scratch state.
bool readBody(Reader& in, EffectState& s) {
  uint8_t count = 0, flags = 0, hasKey = 0;
  if (!in.u8(count) || count != kNumParams || !in.steps(s.steps) || !in.u8(flags) ||
      (flags & ~kKnownFlags) != 0)
    return false;
  s.bypassed = (flags & kBypassed) != 0;
  s.activeSetup = (flags & kSetupB) ? 1 : 0;
  s.setupsFilled = (flags & kSetupsFilled) != 0;
  if (s.setupsFilled) {
    if (!in.steps(s.otherSetupSteps) || !in.steps(s.undoSteps)) return false;
  } else {
    // The two blocks of steps take up their bytes even when unfilled, so they are read past. Their
    // ranges are not checked, as the zeros of an unfilled setup need not be valid steps.
    int32_t ignored[kNumParams];
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < kNumParams; ++i)
        if (!in.i32(ignored[i])) return false;
  }
  if (!in.i32(s.undoControlId) || !in.i32(s.currentPresetId) || !in.u8(hasKey) || hasKey > 1)
    return false;
  s.currentPresetKey = presets::PresetKey();
  s.currentPresetKey.valid = hasKey == 1;
  if (hasKey && (!in.text(s.currentPresetKey.name) || !in.text(s.currentPresetKey.bank) ||
                 !in.text(s.currentPresetKey.data)))
    return false;
  return in.atEnd();
}

}  // namespace

std::vector<uint8_t> encodeState(const EffectState& s) {
  // The body is built apart because its size has to be written ahead of it.
  Writer body;
  body.u8(kNumParams);
  body.steps(s.steps);
  body.u8(static_cast<uint8_t>((s.bypassed ? kBypassed : 0) | (s.activeSetup != 0 ? kSetupB : 0) |
                               (s.setupsFilled ? kSetupsFilled : 0)));
  body.steps(s.otherSetupSteps);
  body.steps(s.undoSteps);
  body.i32(s.undoControlId);
  body.i32(s.currentPresetId);
  body.u8(s.currentPresetKey.valid ? 1 : 0);
  if (s.currentPresetKey.valid) {
    body.text(s.currentPresetKey.name);
    body.text(s.currentPresetKey.bank);
    body.text(s.currentPresetKey.data);
  }
  Writer out;
  for (uint8_t c : kMagic) out.u8(c);
  out.u16(kStateVersion);
  out.u32(static_cast<uint32_t>(body.bytes.size()));
  out.bytes.insert(out.bytes.end(), body.bytes.begin(), body.bytes.end());
  // The check is computed before its own bytes are appended, so it covers the header and body
  // only.
  out.u32(crc32(out.bytes.data(), out.bytes.size()));
  return out.bytes;
}

size_t stateLength(const uint8_t* header) {
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return 0;
  const uint32_t body = header[6] | (header[7] << 8) | (header[8] << 16) |
                        (static_cast<uint32_t>(header[9]) << 24);
  // Tested before the sizes are added, so the sum cannot overflow. A body of 300 bytes gives 10 +
  // 300 + 4 = 314.
  if (body > kStateMaxSize - kStateHeaderSize - kCheckSize) return 0;
  return kStateHeaderSize + body + kCheckSize;
}

StateRead decodeState(const uint8_t* data, size_t size, EffectState& state) {
  if (!data || size < kStateHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
    return StateRead::NotOurs;
  // The six bytes after the magic are exactly the two fields read next, which therefore cannot
  // fail.
  Reader header(data + sizeof kMagic, kStateHeaderSize - sizeof kMagic);
  uint16_t version = 0;
  uint32_t bodySize = 0;
  header.u16(version);
  header.u32(bodySize);
  // Comes before the length and the check, so a later layout is reported as Newer even if those
  // two would not match.
  if (version > kStateVersion) return StateRead::Newer;
  if (version == 0 || stateLength(data) != size) return StateRead::Damaged;
  uint32_t check = 0;
  Reader(data + size - kCheckSize, kCheckSize).u32(check);
  if (check != crc32(data, size - kCheckSize)) return StateRead::Damaged;
  EffectState read;
  Reader body(data + kStateHeaderSize, bodySize);
  if (!readBody(body, read)) return StateRead::Damaged;
  state = read;
  return StateRead::Read;
}

const char* describeStateRead(StateRead result) {
  switch (result) {
    case StateRead::Read: return "read";
    case StateRead::NotOurs: return "not a qz:Delay state";
    case StateRead::Newer: return "a state of a later qz:Delay release";
    case StateRead::Damaged: return "a damaged qz:Delay state";
  }
  return "?";
}
