#include "editor/engine_levels.h"

#include "editor/level_logic.h"
#include "engine/delay_engine.h"

void EngineLevels::takeLevels(int32_t& left, int32_t& right) {
  const float peakL = engine.peakL;
  const float peakR = engine.peakR;
  engine.peakRestart = 1;
  left = peakToLevel(peakL);
  right = peakToLevel(peakR);
}

int32_t EngineLevels::clipHold(LevelSide side) {
  return side == LevelSide::Left ? engine.clipHoldL.load() : engine.clipHoldR.load();
}

void EngineLevels::setClipHold(LevelSide side, int32_t hold) {
  (side == LevelSide::Left ? engine.clipHoldL : engine.clipHoldR) = hold;
}

void EngineLevels::setClipShown(LevelSide side, int32_t shown) {
  (side == LevelSide::Left ? engine.clipShownL : engine.clipShownR) = shown;
}

bool EngineLevels::takeHostTempoChange() { return engine.hostTempoUpdated.exchange(0) != 0; }
