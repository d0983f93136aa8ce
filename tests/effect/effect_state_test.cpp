// The saved state's layout: everything round-trips; a state of the first layout, as its bytes
// were written, reads back (every later release must read it); damaged, truncated, foreign and
// later states are refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect/effect_state.h"

using namespace params;

namespace {

// CRC-32 as zip and PNG compute it, written apart from the product's.
uint32_t referenceCrc(const uint8_t* data, size_t size) {
  // Each entry is the remainder of one byte value after eight shifts. The polynomial is in its
  // bit-reversed form, which is why the shifts go right and test the lowest bit.
  uint32_t table[256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  // The register starts as all ones and is inverted at the end, both part of the standard CRC-32.
  // Each byte picks its table entry through the register's low eight bits.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// A changed state signed again, so that only the change itself can make it unreadable.
void resign(std::vector<uint8_t>& bytes) {
  // The check covers everything before the last four bytes and is stored in them, low byte first.
  // `bytes` must hold at least four bytes, or the subtraction wraps round.
  const uint32_t crc = referenceCrc(bytes.data(), bytes.size() - 4);
  for (int k = 0; k < 4; ++k) bytes[bytes.size() - 4 + k] = static_cast<uint8_t>(crc >> (8 * k));
}

// Builds a state in which the three step arrays differ from each other and both texts and flags
// are filled, so that a field dropped or exchanged by the writer or reader shows up.
EffectState everythingSet() {
  EffectState s;
  for (int i = 0; i < kNumParams; ++i) {
    // Taking 0, 1 or 2 off the maximum varies neighbouring steps. In a range of 0 to 1, taking off
    // 2 would give -1, which the clamp brings back to 0; the reader refuses steps outside their
    // range.
    s.steps[i] = clampStep(i, kTable[i].maxStep - i % 3);
    s.otherSetupSteps[i] = kTable[i].minStep + i % 2;
    s.undoSteps[i] = kTable[i].defaultStep;
  }
  // Replaces the step from the loop, so that the special silent value is among those that must
  // survive.
  s.steps[kOutput] = kOutputSilentStep;
  s.bypassed = true;
  s.activeSetup = 1;
  s.setupsFilled = true;
  s.undoControlId = 10005;
  s.currentPresetId = 3512;
  s.currentPresetKey.valid = true;
  // The literal is split after \xA9 because a hex escape takes in each hex digit that follows it:
  // the "c" of "cho" would otherwise become part of the escape.
  s.currentPresetKey.name =
      "Tape \xC3\xA9"
      "cho";  // UTF-8 passes as bytes
  s.currentPresetKey.bank = "Dub and tape";
  s.currentPresetKey.data = "5000,12,40,10,30, 5000,12,40,10,30, 40,0,0,100,301,100,0, 2,1200,1,0";
  return s;
}

// Compares field by field, so that a failure names the parameter. A field added to the state needs
// a line here as well, or its loss goes unseen.
void expectSame(const EffectState& a, const EffectState& b) {
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(a.steps[i], b.steps[i]) << i;
    EXPECT_EQ(a.otherSetupSteps[i], b.otherSetupSteps[i]) << i;
    EXPECT_EQ(a.undoSteps[i], b.undoSteps[i]) << i;
  }
  EXPECT_EQ(a.bypassed, b.bypassed);
  EXPECT_EQ(a.activeSetup, b.activeSetup);
  EXPECT_EQ(a.setupsFilled, b.setupsFilled);
  EXPECT_EQ(a.undoControlId, b.undoControlId);
  EXPECT_EQ(a.currentPresetId, b.currentPresetId);
  EXPECT_EQ(a.currentPresetKey.valid, b.currentPresetKey.valid);
  EXPECT_EQ(a.currentPresetKey.name, b.currentPresetKey.name);
  EXPECT_EQ(a.currentPresetKey.bank, b.currentPresetKey.bank);
  EXPECT_EQ(a.currentPresetKey.data, b.currentPresetKey.data);
}

// Turns each pair of digits into one byte. The text must be hex digits without separators; a
// single digit left at the end is dropped.
std::vector<uint8_t> fromHex(const char* hex) {
  std::vector<uint8_t> bytes;
  for (const char* p = hex; p[0] && p[1]; p += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
  return bytes;
}

}  // namespace

TEST(EffectState, TheChecksumIsCrc32) {
  // The digits 1 to 9 are the customary test input for CRC-32, with a known result. This ties down
  // `referenceCrc`, on which the re-signed states below depend.
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(referenceCrc(check, sizeof check), 0xCBF43926u);
}

TEST(EffectState, EverythingRoundTrips) {
  EffectState fresh;  // a state before any editor opened: no setups, no preset
  for (int i = 0; i < kNumParams; ++i) fresh.steps[i] = kTable[i].defaultStep;
  for (const EffectState& s : {everythingSet(), fresh}) {
    const std::vector<uint8_t> bytes = encodeState(s);
    // The length worked out from the header must cover header, body and check together.
    ASSERT_EQ(stateLength(bytes.data()), bytes.size());
    EffectState back;
    ASSERT_EQ(decodeState(bytes.data(), bytes.size(), back), StateRead::Read);
    expectSame(s, back);
    // Writing the state that was read must give identical bytes, which also catches differences
    // `expectSame` does not look at.
    EXPECT_EQ(encodeState(back), bytes);
  }
}

// clang-format off
// The bytes of a state of the first layout (Setup B active, bypassed, the preset "Slap"), as
// that release wrote them on any system. Every later release must read them as they were.
TEST(EffectState, TheFirstLayoutReadsBack) {
  // The header is four bytes of magic, two of version and four of body length, low byte first:
  // 1e010000 is 286. The body has the count 0x15 = 21, 21 steps, the flags, two more step tables,
  // two ids, the key's valid byte and three texts with two-byte lengths: 1 + 84 + 1 + 84 + 84 + 8
  // + 1 + 6 + 10 + 7 = 286. Four check bytes make 300.
  const std::vector<uint8_t> bytes = fromHex(
      "717a445301001e010000"
      "15" "d2040000" "0b000000" "3c000000" "0a000000" "32000000" "e8030000" "09000000" "1e000000"
      "19000000" "64000000" "50000000" "32000000" "3c000000" "46000000" "e6000000" "78000000"
      "ecffffff" "00000000" "b0040000" "00000000" "01000000"
      "07"
      "88130000" "0c000000" "28000000" "0a000000" "1e000000" "88130000" "0c000000" "28000000"
      "0a000000" "1e000000" "28000000" "00000000" "00000000" "64000000" "2d010000" "64000000"
      "00000000" "02000000" "b0040000" "01000000" "00000000"
      "88130000" "0c000000" "28000000" "0a000000" "1e000000" "88130000" "0c000000" "28000000"
      "0a000000" "1e000000" "28000000" "00000000" "00000000" "64000000" "2d010000" "64000000"
      "00000000" "02000000" "b0040000" "01000000" "00000000"
      "feffffff" "a10d0000" "01" "0400" "536c6170" "0800" "536c6170626163" "6b"
      "0500" "312c322c33"
      "d2906f7c");
  EffectState s;
  ASSERT_EQ(decodeState(bytes.data(), bytes.size(), s), StateRead::Read);
  // Steps are signed four-byte values, low byte first: d2040000 is 1234 and ecffffff is -20.
  const int32_t steps[kNumParams] = {1234, 11, 60, 10, 50, 1000, 9, 30, 25, 100, 80,
                                     50,   60, 70, 230, 120, -20, 0, 1200, 0, 1};
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(s.steps[i], steps[i]) << kTable[i].key;
  // The flag byte 07 has its three lowest bits set and carries these three fields; the key's valid
  // mark has a byte of its own.
  EXPECT_TRUE(s.bypassed);
  EXPECT_EQ(s.activeSetup, 1);
  EXPECT_TRUE(s.setupsFilled);
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(s.otherSetupSteps[i], kTable[i].defaultStep) << kTable[i].key;
    EXPECT_EQ(s.undoSteps[i], kTable[i].defaultStep) << kTable[i].key;
  }
  EXPECT_EQ(s.undoControlId, -2);
  EXPECT_EQ(s.currentPresetId, 3489);
  EXPECT_TRUE(s.currentPresetKey.valid);
  EXPECT_EQ(s.currentPresetKey.name, "Slap");
  EXPECT_EQ(s.currentPresetKey.bank, "Slapback");
  EXPECT_EQ(s.currentPresetKey.data, "1,2,3");
  // This release writes the same bytes for it.
  EXPECT_EQ(encodeState(s), bytes);
}
// clang-format on

TEST(EffectState, TruncatedOrExtendedStatesAreRefused) {
  const std::vector<uint8_t> bytes = encodeState(everythingSet());
  for (size_t n = 0; n < bytes.size(); ++n) {
    EffectState s;
    // A mark to show that the decoder writes nothing into the record unless it accepts the whole
    // state.
    s.undoControlId = 77;
    // Only `Read` is ruled out, because the reason for refusing may depend on where the bytes
    // stop; an empty input, for one, is `NotOurs`.
    ASSERT_NE(decodeState(bytes.data(), n, s), StateRead::Read) << n << " of " << bytes.size();
    ASSERT_EQ(s.undoControlId, 77) << "a refused state leaves the record as it was";
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EffectState s;
  EXPECT_EQ(decodeState(longer.data(), longer.size(), s), StateRead::Damaged);
  EXPECT_EQ(decodeState(nullptr, 0, s), StateRead::NotOurs);
}

TEST(EffectState, EveryChangedByteIsCaught) {
  const std::vector<uint8_t> bytes = encodeState(everythingSet());
  for (size_t at = 0; at < bytes.size(); ++at) {
    // Changes the lowest and then the highest bit of each byte, header and check included. A
    // CRC-32 detects any single changed bit.
    for (uint8_t flip : {0x01, 0x80}) {
      std::vector<uint8_t> changed = bytes;
      changed[at] ^= flip;
      EffectState s;
      ASSERT_NE(decodeState(changed.data(), changed.size(), s), StateRead::Read) << "byte " << at;
    }
  }
}

// Changes that pass the check: each still names something no state of ours holds.
TEST(EffectState, SignedStatesWithImpossibleValuesAreRefused) {
  const std::vector<uint8_t> good = encodeState(everythingSet());
  // Offsets into the bytes: the body begins after the 10 header bytes with the parameter count,
  // the steps follow at 11, the flags at 11 + 84 = 95 and the other setup at 96.
  const size_t body = 10, steps = body + 1, flags = steps + 4 * kNumParams, other = flags + 1;
  // Each case overwrites `width` bytes at `at`. The 14 in the last one is the ten header bytes and
  // the four check bytes, so its value is the true body length plus one.
  struct Case {
    const char* what;
    size_t at;
    int width;  // bytes of the little-endian value written there
    uint32_t value;
    StateRead expected;
  } cases[] = {
      {"layout version 2", 4, 2, 2, StateRead::Newer},
      {"layout version 0", 4, 2, 0, StateRead::Damaged},
      {"not our magic", 0, 1, 'Q', StateRead::NotOurs},
      {"20 parameters", body, 1, 20, StateRead::Damaged},
      {"DelayL step 0", steps, 4, 0, StateRead::Damaged},
      {"FactorL step 200", steps + 4 * kFactorL, 4, 200, StateRead::Damaged},
      {"Output below silence", steps + 4 * kOutput, 4, static_cast<uint32_t>(-362),
       StateRead::Damaged},
      {"an unknown flag", flags, 1, 0x0F, StateRead::Damaged},
      {"a setup step out of range", other + 4 * kMuteInpt, 4, 2, StateRead::Damaged},
      {"the body one byte longer than it is", 6, 4, static_cast<uint32_t>(good.size() - 14 + 1),
       StateRead::Damaged},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> changed = good;
    for (int k = 0; k < c.width; ++k) changed[c.at + k] = static_cast<uint8_t>(c.value >> (8 * k));
    // Without a fresh check the reader could refuse the state for its checksum, and the test would
    // say nothing about the value itself.
    resign(changed);
    EffectState s;
    EXPECT_EQ(decodeState(changed.data(), changed.size(), s), c.expected) << c.what;
  }
  // A key text longer than any state holds.
  EffectState s = everythingSet();
  // The longest text allowed must still be read; the length is then raised one past it.
  s.currentPresetKey.data.assign(kStateTextMax, 'x');
  std::vector<uint8_t> longText = encodeState(s);
  EffectState back;
  ASSERT_EQ(decodeState(longText.data(), longText.size(), back), StateRead::Read);
  // The key's data is the last field, so its length is found from the end: before the four check
  // bytes and the text itself lie two length bytes, low byte first.
  const size_t lengthAt = longText.size() - 4 - kStateTextMax - 2;
  longText[lengthAt + 1] = static_cast<uint8_t>((kStateTextMax + 1) >> 8);
  longText[lengthAt] = static_cast<uint8_t>(kStateTextMax + 1);
  resign(longText);
  EXPECT_EQ(decodeState(longText.data(), longText.size(), back), StateRead::Damaged);
}

TEST(EffectState, HeaderGivesTheLength) {
  const std::vector<uint8_t> bytes = encodeState(everythingSet());
  EXPECT_EQ(stateLength(bytes.data()), bytes.size());
  std::vector<uint8_t> huge = bytes;
  // Byte 9 is the highest byte of the body length, so the header now claims more than two thousand
  // million bytes. The answer 0 stands for a length not to be believed, the same as for foreign
  // bytes.
  huge[9] = 0x7f;
  EXPECT_EQ(stateLength(huge.data()), 0u);
  const uint8_t other[kStateHeaderSize] = {'R', 'I', 'F', 'F'};
  EXPECT_EQ(stateLength(other), 0u);
}
