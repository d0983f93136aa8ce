// The effect every plug-in format wraps, whatever its host speaks: the parameter steps and the
// normalized values beside them as atomics, the engine, the editor's state that outlives the
// window (EditorEffect), bypass, the host-tempo follow, the tail the feedback leaves and the
// state a host saves. A format's glue turns its host's calls into these and implements what
// only it knows: telling its host of the editor's changes, asking for the host's tempo, the
// editor's window.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/editor_effect.h"
#include "editor/engine_levels.h"
#include "effect_state.h"
#include "engine/delay_engine.h"
#include "params/parameters.h"

class DelayCore : public EditorEffect {
public:
  DelayCore();
  DelayCore(const DelayCore&) = delete;
  DelayCore& operator=(const DelayCore&) = delete;

  // Any host thread. A normalized value (held to 0..1, NaN to 0) and the step it converts to;
  // a step and its normalized value. Both raise the engine's change flag even for an index
  // outside the table (which stores nothing) and ask the editor to redraw.
  void writeValue(int32_t index, float value);
  void writeStep(int32_t index, int32_t step);
  // The normalized value as last written (the host-tempo follow rewrites steps alone); 0 outside
  // the table.
  float value(int32_t index) const;

  // The editor's path (EditorEffect); setParameterStepAutomated, which tells the host, is the
  // format's.
  int32_t getParameterStep(int32_t index) const override;
  void setParameterStep(int32_t index, int32_t step) override { writeStep(index, step); }
  void holdStep(int32_t index, int32_t step) override;
  LevelSource& levels() override { return engineLevels; }

  bool bypassed() const { return editorState.bypassed.load(std::memory_order_relaxed) != 0; }

  // Host's thread, while not processing: fresh lines for the sample rate; false when they could
  // not be made (blocks then pass their input through).
  bool prepareAudio(float sampleRate) { return engine.allocateLines(sampleRate); }
  // Processing stops: the meters fall to silence; the lines are kept.
  void resetPeaks();

  // Audio thread: one block, bypassed (or before the lines exist) as the input itself, else
  // through the network with the host's tempo (asked once per block, not bypassed).
  void processBlock(float** inputs, float** outputs, int32_t frames, float sampleRate,
                    OutputMode mode);

  // How long the echoes last after the input stops, in frames at the rate: until the loop's
  // repeats have fallen 100 dB (the feedback and cross-feed as one loop), with the diffusers'
  // own decay; kInfiniteTail when the loop does not decay (100 % feedback, or feedback and
  // cross-feed adding up to more), 0 when nothing delayed is heard (both mixes dry, silence).
  static constexpr int64_t kInfiniteTail = INT32_MAX;
  int64_t tailFrames(float sampleRate) const;

  // Main thread: the steps and the editor's state as a host saves them, and back. restore
  // takes everything at once; the setups and Undo only when the state holds them.
  EffectState saveState() const;
  void restoreState(const EffectState& state);

  // Shared between the host's threads, the audio thread and the editor: each element is one
  // aligned word, written whole; relaxed atomics make the intended lock-free race defined.
  std::atomic<int32_t> paramSteps[params::kNumParams];
  std::atomic<float> paramValues[params::kNumParams];
  std::atomic<bool> gainsDirty{true};

  // Reads paramSteps and lowers gainsDirty; declared after both.
  DelayEngine engine{paramSteps, &gainsDirty};
  EngineLevels engineLevels{engine};

protected:
  ~DelayCore() = default;

  // A value and step were stored for a valid index (the VST 2 effect keeps its program record).
  virtual void valueStored(int32_t /*index*/, float /*value*/) {}
  // Any thread: the steps, values or bypass changed; the editor's next idle shows them.
  virtual void notifyEditor() {}
  // Audio thread, once per block that runs the network: the host's tempo, if it gave one.
  virtual HostTempo hostTempo() { return {false, 0.0}; }

private:
  void store(int32_t index, float value, int32_t step);
};
