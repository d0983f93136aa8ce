// The level source of a plug-in that runs the engine beside its editor (VST 2): the engine's own
// peaks, clip holds and host-tempo flag, read without a lock (single words, see the engine).
#pragma once

#include "editor/level_source.h"

struct DelayEngine;

class EngineLevels : public LevelSource {
public:
  explicit EngineLevels(DelayEngine& engine) : engine(engine) {}

  // Reads both peaks, then restarts them (a peak of one block may be lost in between).
  void takeLevels(int32_t& left, int32_t& right) override;
  int32_t clipHold(LevelSide side) override;
  void setClipHold(LevelSide side, int32_t hold) override;
  void setClipShown(LevelSide side, int32_t shown) override;
  bool takeHostTempoChange() override;

private:
  DelayEngine& engine;
};
