// What a host saves of the effect in the formats that keep a state of their own (CLAP, VST 3):
// the 21 parameter steps and the editor's state (Bypass, the setups A and B, Undo, the current
// preset), and the byte layout they are saved in.
//
// The layout is the same on every system and word size: a header, a body whose size the header
// gives, and a check of both, every number little-endian, every text its length and bytes.
//   0   4  "qzDS"
//   4   2  layout version (1)
//   6   4  body size N
//   10  N  body (version 1):
//            u8 parameter count (21), then 21 x i32 steps
//            u8 flags: 1 bypassed, 2 Setup B active, 4 the other setup and Undo hold steps
//            21 x i32 the other setup's steps, 21 x i32 Undo's steps, i32 Undo's control
//            i32 current preset id; u8 1 when a preset key follows, then name, bank and data,
//            each u16 length and bytes
//   10+N 4 CRC-32 (IEEE 802.3) of everything before it
// A later release reads every earlier version; a state of a later version than the reader's,
// or one that is damaged (a wrong size, check or count, a step outside its range) is refused
// whole, and the effect keeps what it had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/parameters.h"
#include "presets/preset_store.h"

struct EffectState {
  int32_t steps[params::kNumParams] = {};
  bool bypassed = false;
  int32_t activeSetup = 0;
  // The editor fills the other setup and Undo on its first opening; until then they hold no
  // steps and are neither saved nor restored.
  bool setupsFilled = false;
  int32_t otherSetupSteps[params::kNumParams] = {};
  int32_t undoSteps[params::kNumParams] = {};
  int32_t undoControlId = -2;
  int32_t currentPresetId = -1;
  presets::PresetKey currentPresetKey;
};

constexpr uint16_t kStateVersion = 1;
// Longest text of a preset key that a state holds.
constexpr size_t kStateTextMax = 4096;

std::vector<uint8_t> encodeState(const EffectState& state);

// A stream reader takes the header first, then as many bytes more as it says: the whole
// state's length from its first kStateHeaderSize bytes, 0 when they are no state of ours or
// give a body longer than any state (kStateMaxSize).
constexpr size_t kStateHeaderSize = 10;
constexpr size_t kStateMaxSize = 65536;
size_t stateLength(const uint8_t* header);

enum class StateRead {
  Read,
  NotOurs,  // no "qzDS" header
  Newer,    // a layout version this release does not know
  Damaged,  // truncated, extended, failing its check, or holding values no state of ours holds
};
// Fills `state` only when the whole state reads.
StateRead decodeState(const uint8_t* data, size_t size, EffectState& state);
const char* describeStateRead(StateRead result);
