#include "engine_levels.h"

#include "editor/level_logic.h"
#include "engine/delay_engine.h"

void EngineLevels::takeLevels(int32_t& left, int32_t& right) {
  left = peakToLevel(engine.peakL.load(std::memory_order_relaxed));
  right = peakToLevel(engine.peakR.load(std::memory_order_relaxed));
  engine.peakRestart.store(1, std::memory_order_relaxed);
}

int32_t EngineLevels::clipHold(LevelSide side) {
  return (side == LevelSide::Left ? engine.clipHoldL : engine.clipHoldR).load(std::memory_order_relaxed);
}

void EngineLevels::setClipHold(LevelSide side, int32_t hold) {
  (side == LevelSide::Left ? engine.clipHoldL : engine.clipHoldR).store(hold, std::memory_order_relaxed);
}

bool EngineLevels::takeHostTempoChange() { return engine.hostTempoUpdated.exchange(0) != 0; }
