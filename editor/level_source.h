// Where the editor's level display reads the output's levels, the clip holds and the news of a
// host-tempo change: the engine itself in a plug-in that runs the editor beside it (VST 2,
// engine_levels.h), the plug-in's output ports where the editor runs apart from the engine
// (an LV2 UI). Window thread; what the audio side writes meanwhile is its own affair.
#pragma once

#include <cstdint>

enum class LevelSide { Left, Right };

class LevelSource {
public:
  virtual ~LevelSource() = default;

  // The highest output level of each side since the last reading, in tenths of a decibel
  // (level_logic.h: kSilenceLevel for silence); each reading starts the next ones afresh.
  virtual void takeLevels(int32_t& left, int32_t& right) = 0;
  // Whether those levels already fall as a meter's bar does (the meters then show them as they
  // come, without a second fall of their own; the held peak and the maxima stay the meters').
  virtual bool levelsFallAlready() const { return false; }

  // A side's clip hold: set to 6 by the audio side when the side clips; the editor counts it
  // down once a tick to 1, and a click on a lamp sets both to 0.
  virtual int32_t clipHold(LevelSide side) = 0;
  virtual void setClipHold(LevelSide side, int32_t hold) = 0;
  // What a side's lamp shows as the editor changes it (0 off, 1 dim, 2 or more lit; 0 at each
  // opening), for a source that keeps it (the VST 2 effect's engine); none need to.
  virtual void setClipShown(LevelSide side, int32_t shown) {}

  // True once after the audio side set both delays from the host's tempo.
  virtual bool takeHostTempoChange() = 0;
};
