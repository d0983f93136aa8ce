// The delay network: derives its working values from the parameter steps at the start of each
// block and runs the two delay lines, the diffusers and the filters over the block. Portable
// code: no host or window types; the effect hands in the steps, the sample rate and the tempo.
#pragma once

#include <atomic>
#include <cstdint>

#include "section_types.h"

// The coefficients of both allpasses for a corner frequency below half the sample rate.
FilterCoefficients computeFilterCoefficients(float frequency, float q, float sampleRate);

// What the host's transport told the effect for this block.
struct HostTempo {
  bool valid;  // the host gave time info with a valid tempo
  double bpm;
};

// The tempo rules, for a Tempo step (tenths of a BPM, inside its range) and a factor row.
// hostTempoStep: a host's tempo in BPM as a Tempo step, rounded half up and held to the range;
// false, leaving tempoStep alone, for no tempo: 0, a negative or a non-finite value. Every
// format's host-tempo follow goes through it.
bool hostTempoStep(double bpm, int32_t& tempoStep);
// The delay steps that the host-tempo follow sets: floor(beat * n / d + 0.5), and the ones the
// editor derives from a manual tempo: floor(beat * (n / d) + 0.5); both held to 1 .. 40000.
int32_t hostTempoDelayStep(int32_t tempoStep, int32_t factorStep);
int32_t manualTempoDelayStep(int32_t tempoStep, int32_t factorStep);

// clang-format off
// The six circular lines, in the order of lineBuffer and linePos.
enum LineIndex { kLeftDelay, kRightDelay, kLeftDiffuser1, kRightDiffuser1, kLeftDiffuser2,
                 kRightDiffuser2, kNumLines };
// clang-format on

// Working values of a block, derived from the steps and the sample rate.
struct BlockValues {
  int32_t delayLength[2];     // left, right, in samples, 1 .. line length
  float feedback[2];          // fbL, fbR
  float crossFeed[2];         // xfL (left output into the right line), xfR
  float diffuserGain[2];      // g1, g2
  int32_t diffuserLength[4];  // left 1, right 1, left 2, right 2 (lineBuffer order)
  FilterCoefficients lowCut;
  FilterCoefficients highCut;
  bool diffusionOn;
  bool highCutOn;
  bool lowCutOn;
};

struct DelayEngine {
  // steps: the effect's 21 parameter steps; gainsDirty: its change flag. Both outlive the engine.
  DelayEngine(std::atomic<int32_t>* steps, std::atomic<bool>* gainsDirty);
  ~DelayEngine();
  DelayEngine(const DelayEngine&) = delete;
  DelayEngine& operator=(const DelayEngine&) = delete;

  // Host's thread, while not processing: (re)allocates and clears the lines and filter memory.
  // False when the lines could not be made; blocks then pass their input through.
  bool allocateLines(float sampleRate);
  // Clears the lines and the filter memory that exist, as a fresh allocation would.
  void clearLines();
  void releaseLines();
  bool linesReady() const { return lineBuffer[kLeftDelay] != nullptr; }

  // Audio thread, in this order for each block that is not bypassed. recomputeGains runs when
  // the change flag is up (any step changed): the gains at once, the block values in runBlock.
  void recomputeGains();
  void followHostTempo(const HostTempo& tempo);
  void runBlock(float** inputs, float** outputs, int32_t frames, float sampleRate, OutputMode mode);

  // Audio thread: the bypassed block (also used before the lines exist).
  void passThrough(float** inputs, float** outputs, int32_t frames, OutputMode mode);

  // Editor-facing values: single words, read and written without a lock.
  std::atomic<int32_t> hostTempoUpdated{0};

  float* lineBuffer[kNumLines] = {};
  int32_t linePos[kNumLines] = {};
  FilterState lowCutL = {}, lowCutR = {}, highCutL = {}, highCutR = {};
  float dryGainL = 0.0f, wetGainL = 0.0f, dryGainR = 0.0f, wetGainR = 0.0f;

  std::atomic<int32_t> clipHoldL{0};
  std::atomic<int32_t> clipHoldR{0};
  std::atomic<int32_t> clipShownL{0};
  std::atomic<int32_t> clipShownR{0};
  std::atomic<float> peakL{0.0f};
  std::atomic<float> peakR{0.0f};
  std::atomic<int32_t> peakRestart{0};

  // The working values of the current block (valid after runBlock has derived them).
  const BlockValues& blockValues() const { return values; }
  int32_t lineLength(int line) const { return lineLengths[line]; }

  static constexpr int32_t kPieceFrames = 256;  // blocks run in pieces of at most this many frames
  static constexpr int32_t kSkewRoom = 2;       // scratch room for the filters' skew

private:
  static constexpr int kDerivedSteps = 16;  // the steps that the per-block values read
  void deriveBlockValues(int32_t fsInt);
  void planSections();
  void runPiece(const float* inL, const float* inR, float* outL, float* outR, int32_t frames,
                OutputMode mode, float peaks[2]);

  std::atomic<int32_t>* steps;
  std::atomic<bool>* gainsDirty;
  int32_t lineLengths[kNumLines] = {};
  BlockValues values = {};
  // Blocks derive their values only when the steps or the rate changed since the last
  // derivation (the results would be the same): every step change raises the effect's change
  // flag (see recomputeGains), and a tempo the engine follows changes steps itself.
  bool derivationDue = true;
  int32_t derivedRate = 0;
  // The filters' working histories (the four FilterState records get them at the end of each
  // block that ran a filter) and the coefficients of the current values in the same lanes.
  CrossoverMemory crossover = {};
  CrossoverCoefficients crossoverK = {};
  // What the sections of every piece are handed, made with the block values (the block sets
  // the mix's dry and wet gains), so that a short block does not build it again.
  struct SectionPlan {
    bool diffusionOn;
    bool fromWork;  // the delay lines take the working signal rather than the input
    LineCursor diffusers[4];
    LineCursor delays[2];
    CrossoverRun crossover;
    MixFactors mix;
  };
  SectionPlan plan = {};
  // Scratch for one piece of a block: the interleaved working signal between the sections, with
  // room for the filters' skew before it. Aligned for the frame pairs (8 bytes), no more: the
  // 32-bit Windows heap gives the effect object no more than that, so nothing here may need 16.
  alignas(8) float workBuffer[2 * (kPieceFrames + kSkewRoom)] = {};
};
