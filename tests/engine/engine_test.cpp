// The delay network through the effect's own entries, against the plain reference rendering
// and against the figures the network must show (arrival times, repeats, filter responses).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "reference_delay.h"
#include "tests/common/effect_fixture.h"

using namespace params;

namespace {

// Lists of settings are applied from front to back, so a later entry for the same parameter
// replaces an earlier one; `with` relies on this.
struct Setting {
  int32_t index;
  int32_t step;
};

// Every section on: diffusion, both filters, feedback and cross-feed.
const std::vector<Setting> kEverySection = {{kDelayL, 1234},  {kDelayR, 877}, {kFeedbkL, 60},
                                            {kFeedbkR, 45},   {kXfeedL, 30},  {kXfeedR, 25},
                                            {kMixL, 55},      {kMixR, 40},    {kDiffTime, 60},
                                            {kDiffAmnt, 80},  {kLowFreq, 60}, {kLowQ, 70},
                                            {kHighFreq, 230}, {kHighQ, 120},  {kOutput, -20},
                                            {kUseTempo, 0}};

// Both channels must have the same length, since the helpers below take the frame count from
// `left` alone.
struct Signal {
  std::vector<float> left, right;
};

// Noise in bursts of 6000 frames, each followed by 3000 silent ones. The clicks, at frames 7,
// 5007, 10007 and so on, are on the left only and also fall into silence, as at 15007, so the
// largest left sample can come near 1.4. The seed fixes the sequence, so a test can make the same
// input twice.
Signal noiseWithClicks(size_t frames, uint32_t seed) {
  Signal s{std::vector<float>(frames), std::vector<float>(frames)};
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  for (size_t i = 0; i < frames; ++i) {
    float quiet = (i / 3000) % 3 == 2 ? 0.0f : 1.0f;  // stretches of silence between bursts
    s.left[i] = quiet * noise(random) + (i % 5000 == 7 ? 0.9f : 0.0f);
    s.right[i] = quiet * noise(random);
  }
  return s;
}

// Compares bits and not values, so 0.0 and -0.0 count as different. Two NaNs count as equal
// whatever their bits, because `==` would never match them.
bool sameSample(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// First sample where two renders differ, as a message; empty when they agree exactly.
std::string firstDifference(const Signal& a, const Signal& b) {
  for (size_t i = 0; i < a.left.size(); ++i) {
    const float pairs[2][2] = {{a.left[i], b.left[i]}, {a.right[i], b.right[i]}};
    for (int c = 0; c < 2; ++c)
      if (!sameSample(pairs[c][0], pairs[c][1]))
        return "frame " + std::to_string(i) + (c ? " right: " : " left: ") +
               std::to_string(pairs[c][0]) + " vs " + std::to_string(pairs[c][1]);
  }
  return "";
}

// Signals made with integer and single-precision arithmetic alone, no library maths, so that
// every build of the tests makes the same samples.
enum class Source { Plucks, Noise, LoudNoise, Impulse };

// `frames` must be at least 1, as the impulse writes frame 0 directly. The vectors start at zero,
// so the impulse needs no further filling.
Signal makeSignal(Source source, size_t frames) {
  Signal s{std::vector<float>(frames), std::vector<float>(frames)};
  if (source == Source::Impulse) {
    s.left[0] = 1.0f;
    s.right[0] = 0.5f;
  } else if (source == Source::Plucks) {
    // A two-pole resonator struck every quarter second at the next of four pitches (220 to
    // 392 Hz at 44.1 kHz), panned alternately: a signal of decaying tones like plucked notes.
    const float pitch[4] = {1.9987177f, 1.9983109f, 1.9974951f, 1.9965820f};
    // The resonator's last two outputs. They carry over from one note to the next, so the new
    // pitch takes up what is still ringing of the old one.
    float y1 = 0.0f, y2 = 0.0f;
    for (size_t i = 0; i < frames; ++i) {
      const size_t note = i / 11025;
      const float y = pitch[note % 4] * y1 - 0.9997f * y2 + (i % 11025 == 0 ? 0.02f : 0.0f);
      y2 = y1;
      y1 = y;
      // Even notes are full on the left and at 0.4 on the right, odd notes the other way round.
      s.left[i] = note % 2 ? 0.4f * y : y;
      s.right[i] = note % 2 ? y : 0.4f * y;
    }
  } else {
    std::mt19937 random(17);
    // Shifting a 32-bit draw right by 8 leaves 24 bits, and subtracting 8388608 centres them on
    // zero. A float holds each such integer exactly, and the scale is a power of two, so no
    // rounding occurs: noise runs from -0.5 to just under 0.5, loud noise from -4 to just under 4.
    const float scale = (source == Source::LoudNoise ? 4.0f : 0.5f) / 8388608.0f;
    for (size_t i = 0; i < frames; ++i) {
      // Left is drawn before right in separate statements, which fixes which draw goes to which
      // channel.
      s.left[i] = static_cast<float>(static_cast<int32_t>(random() >> 8) - 8388608) * scale;
      s.right[i] = static_cast<float>(static_cast<int32_t>(random() >> 8) - 8388608) * scale;
    }
  }
  return s;
}

// FNV-1a over the bits of every sample, left and right in turn.
uint64_t digest(const Signal& s) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < s.left.size(); ++i)
    for (float v : {s.left[i], s.right[i]}) {
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      // Taking the bytes out by shifts, lowest first, makes the digest independent of the
      // machine's byte order.
      for (int k = 0; k < 4; ++k) h = (h ^ ((bits >> (8 * k)) & 0xFF)) * 1099511628211ull;
    }
  return h;
}

enum class Blocks { Whole, SampleBySample, Split };

// The sizes add up to `frames`. A split may draw 0, so blocks without frames occur among the
// others and must change nothing in the samples.
std::vector<int32_t> blockSizes(Blocks kind, size_t frames, uint32_t seed) {
  std::vector<int32_t> sizes;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> split(0, 700);
  for (size_t done = 0; done < frames;) {
    int32_t n = kind == Blocks::Whole            ? static_cast<int32_t>(frames)
                : kind == Blocks::SampleBySample ? 1
                                                 : split(random);
    // The last block is cut to what remains: with 300 frames left, a draw of 512 becomes 300.
    if (static_cast<size_t>(n) > frames - done) n = static_cast<int32_t>(frames - done);
    sizes.push_back(n);
    done += n;
  }
  return sizes;
}

// Each test opens its effect itself, at the rate and with the settings it needs.
class EngineTest : public EffectFixture {
protected:
  // A tempo or time flag given by one test must not reach the next.
  void SetUp() override { hostState() = HostState(); }

  // The order matters. The rate is set before the effect is switched on, because the lines are
  // allocated then for that rate. UseTempo is turned off ahead of the listed settings, so the
  // host's tempo does not rewrite the delays, while a test can still turn it on in its own list.
  void open(float rate, const std::vector<Setting>& settings = {}) {
    openEffect();
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, rate);
    set(kUseTempo, 0);
    for (const Setting& s : settings) set(s.index, s.step);
    dispatch(effect, effMainsChanged, 0, 1);
  }
  DelayEngine& engine() { return delay->engine; }

  // Renders through processReplacing (or process onto `onto`) in the given block sizes.
  Signal render(const Signal& in, const std::vector<int32_t>& sizes, bool add = false,
                bool inPlace = false, float onto = 0.0f) {
    // In place, the output starts as a copy of the input and serves as both. Otherwise it starts
    // filled with `onto`, which shows whether the effect adds to the samples or replaces them.
    Signal out = inPlace ? in
                         : Signal{std::vector<float>(in.left.size(), onto),
                                  std::vector<float>(in.left.size(), onto)};
    // The effect's entries take pointers to non-const floats, so they are given a copy and the
    // caller's signal stays untouched.
    Signal source = in;
    size_t pos = 0;
    for (int32_t n : sizes) {
      float* inputs[2] = {(inPlace ? out : source).left.data() + pos,
                          (inPlace ? out : source).right.data() + pos};
      float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
      if (add)
        effect->process(effect, inputs, outputs, n);
      else
        effect->processReplacing(effect, inputs, outputs, n);
      pos += n;
    }
    return out;
  }
  Signal renderWhole(const Signal& in) {
    return render(in, {static_cast<int32_t>(in.left.size())});
  }

  // The right channel is silent unless a test asks for it, so a sound there must have come through
  // the cross-feed.
  Signal impulse(size_t frames, float left = 1.0f, float right = 0.0f) {
    Signal s{std::vector<float>(frames), std::vector<float>(frames)};
    s.left[0] = left;
    s.right[0] = right;
    return s;
  }
};

// Applies UseTempo and the settings in the same order as `open`, so that repeated entries end at
// the same steps on both sides.
reference::Delay referenceFor(int32_t rate, const std::vector<Setting>& settings) {
  reference::Delay r(rate);
  r.steps[kUseTempo] = 0;
  for (const Setting& s : settings) r.steps[s.index] = s.step;
  return r;
}

// Keeps input and output apart, since in-place rendering must give the same samples as replacing.
// `add` and `onto` must match those given to `render`.
Signal renderReference(reference::Delay& r, const Signal& in, const std::vector<int32_t>& sizes,
                       bool add = false, float onto = 0.0f) {
  Signal out{std::vector<float>(in.left.size(), onto), std::vector<float>(in.left.size(), onto)};
  size_t pos = 0;
  for (int32_t n : sizes) {
    r.process(in.left.data() + pos, in.right.data() + pos, out.left.data() + pos,
              out.right.data() + pos, n, add);
    pos += n;
  }
  return out;
}

// Expects silence (nothing above the denormal guard's traces) except at the listed samples.
void expectOnly(const std::vector<float>& channel, const std::vector<std::pair<size_t, float>>& at,
                const char* name) {
  // Walks the expected list with one cursor, so `at` must be in ascending order and its frames
  // must lie inside the channel to be compared.
  size_t next = 0;
  for (size_t i = 0; i < channel.size(); ++i) {
    if (next < at.size() && at[next].first == i) {
      EXPECT_NEAR(channel[i], at[next].second, 1e-6f) << name << " at " << i;
      ++next;
    } else if (std::fabs(channel[i]) > 1e-20f) {
      ADD_FAILURE() << name << ": unexpected " << channel[i] << " at " << i;
      // Stops at the first unexpected sample, as a shifted echo pattern would otherwise report a
      // failure for frame after frame.
      return;
    }
  }
}

// Leaves nothing but the delayed signal: no dry sound, repeats, cross-feed, diffusion or
// filtering, at an output gain of 1. An impulse then comes back as a single sample at its own
// height, which is what makes the exact arrival tests possible.
const std::vector<Setting> kWetLeftOnly = {{kMixL, 100},  {kMuteInpt, 1},   {kFeedbkL, 0},
                                           {kXfeedL, 0},  {kXfeedR, 0},     {kDiffAmnt, 0},
                                           {kLowFreq, 0}, {kHighFreq, 301}, {kOutput, 0},
                                           {kFeedbkR, 0}, {kMixR, 100}};

// Additions go to the end and therefore win over the same parameter in `base`, both in `open` and
// in `referenceFor`.
std::vector<Setting> with(std::vector<Setting> base, const std::vector<Setting>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

}  // namespace

// clang-format off
// The engine against the reference, for settings that exercise each section, in whole blocks,
// sample by sample and in random splits, replacing, adding and in place.
TEST_F(EngineTest, MatchesTheReferenceExactly) {
  struct Case {
    const char* name;
    int32_t rate;
    std::vector<Setting> settings;
  };
  const std::vector<Case> cases = {
      {"defaults", 44100, {}},
      {"every section", 48000, kEverySection},
      {"diffusion only", 44100, {{kDiffAmnt, 100}, {kDiffTime, 100}, {kDelayL, 300}}},
      {"high-cut only", 44100, {{kHighFreq, 170}, {kHighQ, 130}, {kDelayL, 30}, {kDelayR, 31}}},
      {"low-cut only", 44100, {{kLowFreq, 250}, {kLowQ, 30}, {kDelayL, 30}}},
      {"diffusion into the high-cut", 32000, {{kDiffAmnt, 70}, {kDiffTime, 7}, {kHighFreq, 120}, {kHighQ, 40}}},
      {"diffusion into the low-cut", 22050, {{kDiffAmnt, 45}, {kDiffTime, 99}, {kLowFreq, 200}, {kLowQ, 130}}},
      {"short lines, runaway loop", 8000,
       {{kDelayL, 1}, {kDelayR, 3}, {kFeedbkL, 100}, {kXfeedL, 100}, {kXfeedR, 100},
        {kDiffAmnt, 100}, {kDiffTime, 1}, {kHighFreq, 300}, {kLowFreq, 301}}},
      {"muted, loud", 96000, {{kMuteInpt, 1}, {kOutput, 60}, {kMixL, 0}, {kMixR, 100}}},
  };
  const size_t frames = 20000;
  const Signal in = noiseWithClicks(frames, 7);
  for (const Case& c : cases) {
    for (Blocks kind : {Blocks::Whole, Blocks::SampleBySample, Blocks::Split}) {
      for (int mode = 0; mode < 3; ++mode) {  // replace, add, in place
        std::vector<Setting> settings = c.settings;
        // Each combination opens the effect anew, so it starts from empty lines just as the new
        // reference does.
        open(static_cast<float>(c.rate), settings);
        const std::vector<int32_t> sizes = blockSizes(kind, frames, 3);
        // When adding, the output holds 0.25 beforehand, so an entry that replaced the samples, or
        // added them to something else, would differ from the reference.
        Signal ours = render(in, sizes, mode == 1, mode == 2, mode == 1 ? 0.25f : 0.0f);
        reference::Delay r = referenceFor(c.rate, settings);
        // Mode 2 has no counterpart here: the expected samples for in-place rendering are those of
        // plain replacing.
        Signal expected = renderReference(r, in, sizes, mode == 1, mode == 1 ? 0.25f : 0.0f);
        std::string diff = firstDifference(ours, expected);
        EXPECT_EQ(diff, "") << c.name << ", blocks " << static_cast<int>(kind) << ", mode " << mode;
      }
    }
  }
}
// clang-format on

// clang-format off
// Settings whose echoes stay below the lines' ceiling give exactly the samples the engine gave
// before it had one: each digest is of a render by that engine. The plain reference without a
// ceiling gives them too, and shows a difference at its first sample.
TEST_F(EngineTest, BelowTheCeilingTheSamplesOfTheEngineBeforeIt) {
  // Chooses the entry and the buffers for a render; the outputs start at 0.125 for `kAdd`, so that
  // value is part of what the digest covers.
  enum Mode { kReplace, kAdd, kInPlace };
  struct Case {
    const char* name;
    int32_t rate;
    std::vector<Setting> settings;
    Source source;
    Blocks blocks;
    Mode mode;
    uint64_t digest;
  };
  const std::vector<Case> cases = {
      {"defaults, plucks", 44100, {}, Source::Plucks, Blocks::Split, kReplace, 0xA6E814F0EA8FF281ull},
      {"every section, noise, in place", 48000, kEverySection, Source::Noise, Blocks::Split, kInPlace, 0x70942E6DA6FB99A1ull},
      {"endless repeats, plucks", 44100, {{kFeedbkL, 100}, {kFeedbkR, 100}, {kXfeedL, 0}, {kXfeedR, 0}, {kMixL, 70}},
       Source::Plucks, Blocks::Split, kAdd, 0xA037E35057A87FCFull},
      {"ping-pong without decay at +6 dB, impulse", 44100,
       with(kWetLeftOnly, {{kDelayL, 100}, {kDelayR, 50}, {kXfeedL, 100}, {kXfeedR, 100}, {kOutput, 60}}),
       Source::Impulse, Blocks::Split, kInPlace, 0x53053B9F727507A7ull},
      {"diffusion, both cuts, feedback 90, plucks", 32000,
       with(kEverySection, {{kFeedbkL, 90}, {kFeedbkR, 85}, {kXfeedL, 5}, {kXfeedR, 5}, {kOutput, 60}}),
       Source::Plucks, Blocks::Split, kReplace, 0x1B90ACDAB5667F0Aull},
      {"loud noise, feedback 50", 44100, {{kFeedbkL, 50}, {kFeedbkR, 50}, {kXfeedL, 0}, {kXfeedR, 0}, {kDelayR, 77}},
       Source::LoudNoise, Blocks::Split, kInPlace, 0xD8858DC36AF0154Bull},
      {"4-sample lines, feedback 99, impulse", 44100,
       with(kWetLeftOnly, {{kDelayL, 1}, {kDelayR, 1}, {kFeedbkL, 99}, {kFeedbkR, 99}}), Source::Impulse,
       Blocks::SampleBySample, kReplace, 0x5C2C642F64CF9217ull},
  };
  // Three seconds at 44.1 kHz, about 4.1 at 32 kHz and 2.8 at 48 kHz, long enough for many repeats
  // to pass through the lines.
  const size_t frames = 3 * 44100;
  for (const Case& c : cases) {
    const Signal in = makeSignal(c.source, frames);
    // The standard does not fix how a distribution turns draws into numbers, so the splits may
    // differ between libraries. The digests hold because the samples must not depend on how they
    // are split.
    const std::vector<int32_t> sizes = blockSizes(c.blocks, frames, 21);
    open(static_cast<float>(c.rate), c.settings);
    const Signal ours = render(in, sizes, c.mode == kAdd, c.mode == kInPlace, c.mode == kAdd ? 0.125f : 0.0f);
    EXPECT_EQ(digest(ours), c.digest) << c.name;
    reference::Delay r = referenceFor(c.rate, c.settings);
    // An infinite ceiling limits nothing. The digest tells only that something changed; this
    // comparison names the first frame and channel.
    r.ceiling = INFINITY;
    EXPECT_EQ(firstDifference(ours, renderReference(r, in, sizes, c.mode == kAdd, c.mode == kAdd ? 0.125f : 0.0f)), "")
        << c.name;
  }
}
// clang-format on

// Settings whose loop gain is above 1 run into the lines' ceiling and stay there: the lines
// hold nothing beyond it, every output sample is finite and within the input's own level plus
// the ceiling, times the output gain, and the echoes never swing down to silence (as lines that
// overflowed and were cleared would).
TEST_F(EngineTest, RunawayEchoesStayWithinTheCeiling) {
  // `seconds` is the length of the render, which must go beyond the first 5 seconds that the
  // loudness check below leaves out.
  struct Case {
    const char* name;
    std::vector<Setting> settings;
    double seconds;
  };
  // With both lines equally long, 60 % feedback and 50 % cross-feed give a loop gain of up to 1.1
  // for each pass.
  const std::vector<Setting> runaway = {{kFeedbkL, 60}, {kFeedbkR, 60},  {kXfeedL, 50},
                                        {kXfeedR, 50},  {kDelayL, 1000}, {kDelayR, 1000}};
  // Here the two paths add up to a gain of 2 for each pass, and a pass takes only 4 samples at
  // 44.1 kHz.
  const std::vector<Setting> full = {{kFeedbkL, 100}, {kFeedbkR, 100}, {kXfeedL, 100},
                                     {kXfeedR, 100},  {kDelayL, 1},    {kDelayR, 1},
                                     {kOutput, 60}};
  const std::vector<Case> cases = {
      {"feedback 60 % and cross-feed 50 % at 100 ms", runaway, 60.0},
      {"the same at +6 dB, wet only", with(runaway, {{kOutput, 60}, {kMixL, 100}, {kMixR, 100}}),
       20.0},
      {"both 100 % at 0.1 ms, +6 dB", full, 20.0},
      {"the same, wet only, every section",
       with(kEverySection, with(full, {{kMixL, 100}, {kMixR, 100}})), 20.0},
  };
  const float ceiling = 16.0f;  // +24.1 dBFS, as the README states it
  const int32_t rate = 44100;
  for (const Case& c : cases) {
    open(rate, c.settings);
    const size_t frames = static_cast<size_t>(c.seconds * rate);
    const Signal in = makeSignal(Source::Plucks, frames);
    const Signal out = render(in, blockSizes(Blocks::Split, frames, 4));
    // An Output step is a tenth of a decibel, so the exponent is step * 0.1 / 20. Step 60 gives
    // 10^0.3, about 1.995.
    const double gain = std::pow(10.0, delay->getParameterStep(kOutput) * 0.005);
    const size_t window = rate / 10;
    float quietest = INFINITY;  // the smallest peak of a tenth of a second, after the first 5 s
    for (size_t start = 0; start + window <= frames; start += window) {
      float peak = 0.0f;
      for (size_t i = start; i < start + window; ++i) {
        const float samples[2][2] = {{in.left[i], out.left[i]}, {in.right[i], out.right[i]}};
        for (const auto& pair : samples) {
          // The mix gains are at most 1, so the dry input and one line at its ceiling bound the
          // output. At +6 dB and an input of 0.5 that is about 1.995 * 16.5 = 32.9. The last
          // factor leaves room for single-precision rounding.
          const double bound = gain * (std::fabs(pair[0]) + ceiling) * (1.0 + 1e-6);
          // Written as a plain comparison because it is false for NaN, so a NaN in the output
          // fails here as well.
          ASSERT_TRUE(std::fabs(pair[1]) <= bound)
              << c.name << ": " << pair[1] << " at frame " << i;
          peak = std::max(peak, std::fabs(pair[1]));
        }
      }
      // The first 5 seconds are left out because the loop needs time to build up: at 100 ms a
      // pass, 50 passes of gain 1.1 raise an echo about 117 times.
      if (start >= 5u * rate) quietest = std::min(quietest, peak);
    }
    EXPECT_GT(quietest, 1.0f) << c.name << ": the echoes fell silent";
    EXPECT_EQ(engine().clipHoldL.load(), 6) << c.name;
    // Looks at the lines themselves, since a mix or output gain could hide a stored sample that
    // lies beyond the ceiling.
    for (int line : {kLeftDelay, kRightDelay})
      for (int32_t i = 0; i < engine().lineLength(line); ++i)
        ASSERT_LE(std::fabs(engine().lineBuffer[line][i]), ceiling) << c.name;
  }
}

// Settings changing between blocks, the way automation changes them: lengths grow and shrink
// mid-cycle, sections switch on and off, and derived values must follow every change.
TEST_F(EngineTest, FollowsChangesBetweenBlocksExactly) {
  const int32_t rate = 44100;
  const size_t frames = 60000;
  const Signal in = noiseWithClicks(frames, 11);
  open(rate, kEverySection);
  // The reference starts with the same settings and lives through the whole run, so it keeps its
  // own line contents and positions across each change.
  reference::Delay r = referenceFor(rate, kEverySection);
  std::mt19937 random(5);
  const int32_t changing[] = {kDelayL, kDelayR,   kFeedbkL, kXfeedR, kDiffTime, kDiffAmnt, kLowFreq,
                              kLowQ,   kHighFreq, kHighQ,   kMixL,   kOutput,   kMuteInpt};
  Signal ours{std::vector<float>(frames), std::vector<float>(frames)};
  Signal expected = ours;
  Signal source = in;
  std::uniform_int_distribution<int32_t> blockSize(0, 900);
  for (size_t pos = 0; pos < frames;) {
    int32_t n = std::min<int32_t>(blockSize(random), static_cast<int32_t>(frames - pos));
    // About one block in three is preceded by a change of a single parameter, drawn from the list
    // above.
    if (random() % 3 == 0) {
      int32_t index = changing[random() % (sizeof changing / sizeof changing[0])];
      const ParamInfo& p = kTable[index];
      // Both ends of the range can be drawn, hence the + 1: a range of 0 to 1 leaves a remainder
      // of 0 or 1.
      int32_t step = p.minStep + static_cast<int32_t>(random() % (p.maxStep - p.minStep + 1));
      // Delays stay between 0.1 and 300 ms, at most 13230 samples, so that the lines wrap several
      // times within the 60000 frames and length changes take effect.
      if (index == kDelayL || index == kDelayR) step = 1 + random() % 3000;
      set(index, step);
      // The reference must have the new step before the same block is rendered, or the two would
      // part there.
      r.steps[index] = step;
    }
    float* inputs[2] = {source.left.data() + pos, source.right.data() + pos};
    float* outputs[2] = {ours.left.data() + pos, ours.right.data() + pos};
    effect->processReplacing(effect, inputs, outputs, n);
    r.process(in.left.data() + pos, in.right.data() + pos, expected.left.data() + pos,
              expected.right.data() + pos, n, false);
    // A block of 0 frames leaves the position where it was, yet a change made just before it must
    // still count.
    pos += n;
  }
  EXPECT_EQ(firstDifference(ours, expected), "");
}

TEST_F(EngineTest, ImpulseArrivesAfterTheDelayLength) {
  open(44100, kWetLeftOnly);
  Signal out = renderWhole(impulse(50000));
  // A delay step is 0.1 ms. The default of 5000 steps is half a second, 22050 samples at 44.1 kHz.
  EXPECT_EQ(engine().blockValues().delayLength[0], 22050);
  EXPECT_EQ(out.left[22050], 1.0f);
  expectOnly(out.left, {{22050, 1.0f}}, "left");
  expectOnly(out.right, {}, "right");
}

TEST_F(EngineTest, FeedbackRepeatsHalveEachPass) {
  open(44100, with(kWetLeftOnly, {{kDelayL, 100}, {kFeedbkL, 50}}));  // 441 samples
  // Five passes of 441 samples and ten frames more, so the fifth repeat at 2205 is included and a
  // sixth is not.
  Signal out = renderWhole(impulse(441 * 5 + 10));
  expectOnly(out.left, {{441, 1.0f}, {882, 0.5f}, {1323, 0.25f}, {1764, 0.125f}, {2205, 0.0625f}},
             "left");
}

TEST_F(EngineTest, CrossFeedCarriesTheLeftEchoToTheRight) {
  // 50 steps are 5 ms or 220.5 samples, cut to 220. The left echo enters the right line as it
  // sounds at 441 and leaves it at 661.
  open(44100, with(kWetLeftOnly, {{kDelayL, 100}, {kDelayR, 50}, {kXfeedL, 100}}));
  Signal out = renderWhole(impulse(3000));
  expectOnly(out.left, {{441, 1.0f}}, "left");
  expectOnly(out.right, {{441 + 220, 1.0f}}, "right");
}

TEST_F(EngineTest, FullCrossFeedBouncesWithoutDecay) {
  // A full round trip takes 441 + 220 = 661 samples. The left sounds at 441, 1102 and 1763, the
  // right at 661, 1322 and 1983, all at full height because neither path loses anything.
  open(44100, with(kWetLeftOnly, {{kDelayL, 100}, {kDelayR, 50}, {kXfeedL, 100}, {kXfeedR, 100}}));
  Signal out = renderWhole(impulse(2200));
  expectOnly(out.left, {{441, 1.0f}, {441 + 220 + 441, 1.0f}, {441 + 2 * (220 + 441), 1.0f}},
             "left");
  expectOnly(out.right, {{661, 1.0f}, {661 + 661, 1.0f}, {661 + 2 * 661, 1.0f}}, "right");
}

TEST_F(EngineTest, MixLawsOutputGainAndMute) {
  // The dry gain follows a cosine and the wet gain a sine over the mix range, so at 50 both are
  // 0.7071. Output 60 multiplies them by 1.9952623, Output -361 silences both, and muting takes
  // away the dry part alone.
  struct Case {
    int32_t mix, output, mute;
    float dry, wet;
  };
  const Case cases[] = {
      {0, 0, 0, 1.0f, 0.0f},
      {50, 0, 0, 0.70710677f, 0.70710677f},
      {50, 60, 0, 0.70710677f * 1.9952623f, 0.70710677f * 1.9952623f},
      {30, -361, 0, 0.0f, 0.0f},
      {0, 0, 1, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    open(44100, with(kWetLeftOnly,
                     {{kDelayL, 100}, {kMixL, c.mix}, {kOutput, c.output}, {kMuteInpt, c.mute}}));
    // The impulse is 0.5 high, so the expected samples are half the listed gains; frame 0 shows
    // the dry path and frame 441 the wet one.
    Signal out = renderWhole(impulse(1000, 0.5f));
    EXPECT_NEAR(out.left[0], 0.5f * c.dry, 1e-6f) << c.mix << " " << c.output << " " << c.mute;
    EXPECT_NEAR(out.left[441], 0.5f * c.wet, 1e-6f) << c.mix << " " << c.output << " " << c.mute;
  }
  open(44100, {});
  // The gains are derived when the effect processes a block, so a short render has to come before
  // they are read.
  renderWhole(impulse(10));
  // Exact equality needs the same arithmetic: the angle is formed in single precision, the cosine
  // taken in double, and the result rounded to float. 30 is the default mix.
  EXPECT_EQ(engine().dryGainL, static_cast<float>(std::cos(static_cast<double>(30 * 0.015707964f))))
      << "defaults";
  open(44100, {{kOutput, 0}, {kMixL, 0}});
  renderWhole(impulse(10));
  EXPECT_EQ(engine().dryGainL, 1.0f) << "Output 0 is a gain of exactly 1";
}

TEST_F(EngineTest, MutedInputStillFillsTheLine) {
  open(44100, with(kWetLeftOnly, {{kDelayL, 100}, {kMixL, 0}}));
  // The impulse goes into the line although neither the muted dry path nor the wet path, at mix 0,
  // lets it be heard.
  Signal first = render(impulse(200), {200});
  expectOnly(first.left, {}, "muted, dry only");
  set(kMuteInpt, 0);
  set(kMixL, 100);
  // 200 of the line's 441 samples have passed, so the impulse comes out 241 frames into this
  // render.
  Signal second = render(impulse(1000, 0.0f), {1000});
  expectOnly(second.left, {{241, 1.0f}}, "the muted impulse was in the line");
}

TEST_F(EngineTest, BypassPassesInputAndKeepsTheEchoes) {
  open(44100, with(kWetLeftOnly, {{kDelayL, 100}, {kMuteInpt, 0}, {kMixL, 50}}));
  Signal in = noiseWithClicks(600, 3);
  in.left[0] = 1.0f;
  render(in, {200});  // the click enters the line
  delay->editorState.bypassed = 1;
  // Set so that the check below can show whether a bypassed block consumes the request.
  engine().peakRestart = 1;
  // `render` starts again at the beginning of `in`, so the 300 frames passed through are compared
  // with the first 300 of the input.
  Signal passed = render(in, {300});
  EXPECT_EQ(firstDifference(Signal{{in.left.begin(), in.left.begin() + 300},
                                   {in.right.begin(), in.right.begin() + 300}},
                            Signal{{passed.left.begin(), passed.left.begin() + 300},
                                   {passed.right.begin(), passed.right.begin() + 300}}),
            "");
  EXPECT_EQ(engine().peakL.load(), 0.0f);
  EXPECT_EQ(engine().peakR.load(), 0.0f);
  EXPECT_EQ(engine().peakRestart.load(), 1) << "bypass leaves the restart request";
  Signal onto = render(in, {300}, true, false, 0.5f);
  EXPECT_EQ(onto.left[5], 0.5f + in.left[5]) << "bypassed process adds";
  delay->editorState.bypassed = 0;
  // The 600 bypassed frames do not move the line on. The click went in 200 frames before the
  // bypass and so is still due after 441 - 200 = 241 frames, at the wet gain of mix 50.
  Signal after = render(impulse(400, 0.0f), {400});
  EXPECT_NEAR(after.left[441 - 200], 0.70710677f, 1e-6f) << "the echo continues where it stopped";
}

TEST_F(EngineTest, ProcessAddsToTheOutput) {
  open(44100, with(kWetLeftOnly, {{kDelayL, 100}}));
  // The dry input is muted, so frame 0 keeps its 0.25, while frame 441 gets the echo of 1.0 on
  // top. The right line carries nothing and leaves its output as it was.
  Signal out = render(impulse(1000), {1000}, true, false, 0.25f);
  EXPECT_EQ(out.left[0], 0.25f);
  EXPECT_NEAR(out.left[441], 1.25f, 1e-6f);
  EXPECT_EQ(out.right[441], 0.25f);
}

TEST_F(EngineTest, ZeroFramesStillDerivesAndClearsPeaks) {
  open(44100, {{kUseTempo, 2}});
  hostState().tempo = 60.0;
  engine().peakL = 0.7f;
  engine().peakRestart = 1;
  // With no frames there may be no buffers either, so the channel pointers must not be followed.
  float* none[2] = {nullptr, nullptr};
  effect->processReplacing(effect, none, none, 0);
  EXPECT_EQ(engine().peakL.load(), 0.0f);
  EXPECT_EQ(engine().peakRestart.load(), 0);
  EXPECT_EQ(delay->getParameterStep(kTempo), 600) << "the tempo follow ran";
  // At 60 BPM a beat lasts one second, 10000 delay steps, and the block's lengths are derived from
  // it although no sample was rendered.
  EXPECT_EQ(engine().blockValues().delayLength[0], 44100);
}

TEST_F(EngineTest, DelayChangeTakesEffectAtTheNextWrap) {
  // At full feedback each repeat stays at 1.0, so the threshold of 0.5 further down picks out the
  // echoes alone.
  open(44100, with(kWetLeftOnly, {{kFeedbkL, 100}}));  // 22050 samples, repeats forever
  Signal in = impulse(100000);
  Signal first = render(in, {30000});
  set(kDelayL, 4000);  // 17640 samples
  // Goes on from frame 30000 with silence, without opening the effect again; adding 30000 to the
  // found frames puts them back on the time of the whole run.
  Signal rest = render(Signal{std::vector<float>(70000), std::vector<float>(70000)}, {70000});
  EXPECT_EQ(first.left[22050], 1.0f);
  // The position next reaches 0 at frame 44100, so that repeat keeps the old spacing; from
  // there on the line is 17640 samples long.
  std::vector<size_t> peaks;
  for (size_t i = 0; i < rest.left.size(); ++i)
    if (rest.left[i] > 0.5f) peaks.push_back(i + 30000);
  // Must stop the test when it fails, because the lines below read the first three entries.
  ASSERT_GE(peaks.size(), 3u);
  EXPECT_EQ(peaks[0], 44100u);
  EXPECT_EQ(peaks[1], 44100u + 17640u);
  EXPECT_EQ(peaks[2], 44100u + 2 * 17640u);
}

TEST_F(EngineTest, ClipOnlyBeyondFullScale) {
  open(44100, {{kMixL, 0}, {kMixR, 0}, {kOutput, 0}});
  // A dry mix at Output 0 has a gain of exactly 1, so the output is the input itself and can be
  // put right at full scale on either side.
  Signal in{std::vector<float>(64, 1.0f), std::vector<float>(64, -1.0f)};
  renderWhole(in);
  EXPECT_EQ(engine().clipHoldL.load(), 0) << "1.0 is no clip";
  EXPECT_EQ(engine().clipHoldR.load(), 0) << "-1.0 is no clip";
  EXPECT_EQ(engine().peakL.load(), 1.0f);
  // The literal becomes the nearest float past -1.0, the smallest excess a sample can have. One
  // such sample must set the right hold and leave the left one alone.
  in.right[40] = -1.0000001f;
  renderWhole(in);
  EXPECT_EQ(engine().clipHoldL.load(), 0);
  EXPECT_EQ(engine().clipHoldR.load(), 6);
}

TEST_F(EngineTest, PeaksKeepTheLargestUntilRestart) {
  open(44100, {{kMixL, 0}, {kMixR, 0}});
  renderWhole(Signal{std::vector<float>(10, 0.5f), std::vector<float>(10, 0.25f)});
  // The second block is quieter on the left and louder on the right, so the left peak must stay at
  // 0.5 and the right one rise from 0.25 to 0.3.
  renderWhole(Signal{std::vector<float>(10, 0.1f), std::vector<float>(10, 0.3f)});
  EXPECT_FLOAT_EQ(engine().peakL.load(), 0.5f);
  EXPECT_FLOAT_EQ(engine().peakR.load(), 0.3f);
  // With the request set, the next block measures from zero again, and its smaller samples replace
  // the old peaks.
  engine().peakRestart = 1;
  renderWhole(Signal{std::vector<float>(10, 0.1f), std::vector<float>(10, 0.2f)});
  EXPECT_FLOAT_EQ(engine().peakL.load(), 0.1f);
  EXPECT_FLOAT_EQ(engine().peakR.load(), 0.2f);
  dispatch(effect, effMainsChanged, 0, 0);
  EXPECT_EQ(engine().peakL.load(), 0.0f) << "suspend clears the peaks";
}

// The high-cut at 1002 Hz, 44.1 kHz, from the plug-in's own impulse response.
TEST_F(EngineTest, HighCutResponse) {
  // The gain expected an octave above the corner depends on `q`; the steeper the setting, the
  // wider the tolerance allowed for it.
  struct Case {
    int32_t q;
    double octaveUpDb;
    double tolerance;
  };
  const Case cases[] = {{100, -18.3, 0.1}, {30, -4.0, 0.1}, {130, -41.0, 0.5}};
  for (const Case& c : cases) {
    // The shortest delay shifts the response by 4 samples, which turns its phase but leaves the
    // measured magnitude alone. With the wet path alone at unity gain, nothing but the filter
    // shapes the result.
    open(44100, with(kWetLeftOnly, {{kDelayL, 1}, {kHighFreq, 170}, {kHighQ, c.q}}));
    const size_t frames = 8192;
    Signal out = renderWhole(impulse(frames));
    auto gainDb = [&](double hz) {
      // One term of a Fourier transform, at an arbitrary frequency. The impulse has a height of 1,
      // so the magnitude of the sum is the gain itself.
      std::complex<double> sum = 0;
      for (size_t i = 0; i < frames; ++i)
        sum += static_cast<double>(out.left[i]) *
               std::polar(1.0, -2.0 * 3.141592653589793 * hz * i / 44100.0);
      return 20.0 * std::log10(std::abs(sum));
    };
    // The corner must lie at -3 dB whatever the Q setting; Q shows in the slope beyond it.
    EXPECT_NEAR(gainDb(1002.0), -3.0, 0.05) << "Q " << c.q;
    EXPECT_NEAR(gainDb(2004.0), c.octaveUpDb, c.tolerance) << "Q " << c.q;
    EXPECT_NEAR(gainDb(20.0), 0.0, 0.01) << "unity gain at low frequencies, Q " << c.q;
  }
}

TEST_F(EngineTest, HostTempoFollow) {
  // Tempo steps are tenths of a BPM, and factor 12 is one beat. 120.06 BPM rounds to step 1201; a
  // beat of 60 / 120.1 s is 4995.8 delay steps, rounded to 4996. Factor 0 is 1/32 of a beat: at 60
  // BPM, 10000 / 32 = 312.5 becomes 313. `updated` is expected only when the follow rewrote the
  // steps.
  struct Case {
    int32_t useTempo;
    bool giveTime;
    int32_t flags;
    double bpm;
    int32_t factorL;
    int32_t tempoStep, delayL, delayR;
    bool updated;
  };
  const Case cases[] = {
      {2, true, kVstTempoValid, 120.04, 12, 1200, 5000, 5000, false},  // rounds to the Tempo step
      {2, true, kVstTempoValid, 120.06, 12, 1201, 4996, 4996, true},
      {2, true, kVstTempoValid, 50.0, 19, 500, 40000, 12000, true},  // 96000 held at 40000
      {2, true, kVstTempoValid, 60.0, 0, 600, 313, 10000, true},
      {2, true, kVstTempoValid, 0.001, 12, 50, 40000, 40000, true},  // held to 5.0 BPM
      {2, true, kVstTempoValid, 5000.0, 12, 9999, 600, 600, true},   // held to 999.9 BPM
      {2, true, kVstTempoValid, 1e300, 12, 9999, 600, 600, true},    // likewise
      // No tempo, whatever the flags say: the delays stay as they are.
      {2, true, kVstTempoValid, 0.0, 12, 1200, 5000, 5000, false},
      {2, true, kVstTempoValid, -0.0, 12, 1200, 5000, 5000, false},
      {2, true, kVstTempoValid, -0.04, 12, 1200, 5000, 5000, false},
      {2, true, kVstTempoValid, -120.0, 12, 1200, 5000, 5000, false},
      {2, true, kVstTempoValid, NAN, 12, 1200, 5000, 5000, false},
      {2, true, kVstTempoValid, INFINITY, 12, 1200, 5000, 5000, false},
      {2, true, kVstTempoValid, -INFINITY, 12, 1200, 5000, 5000, false},
      {2, false, kVstTempoValid, 60.0, 12, 1200, 5000, 5000, false},       // no time info
      {2, true, kVstTransportPlaying, 60.0, 12, 1200, 5000, 5000, false},  // no valid tempo
      {1, true, kVstTempoValid, 60.0, 12, 1200, 5000, 5000, false},
      {0, true, kVstTempoValid, 60.0, 12, 1200, 5000, 5000, false},
  };
  for (const Case& c : cases) {
    // Opened with the tempo follow off, so the delays listed here are in place when UseTempo and
    // the host's time are set afterwards.
    open(44100,
         {{kDelayL, 5000}, {kDelayR, 5000}, {kTempo, 1200}, {kFactorL, c.factorL}, {kFactorR, 12}});
    set(kUseTempo, c.useTempo);
    hostState().giveTime = c.giveTime;
    hostState().timeFlags = c.flags;
    hostState().tempo = c.bpm;
    // Read before the block, because following the tempo changes the step while the value reported
    // to the host has to stay.
    const float valueBefore = effect->getParameter(effect, kDelayL);
    renderWhole(impulse(64));
    char what[64];
    std::snprintf(what, sizeof what, "%g BPM, UseTempo %d", c.bpm, c.useTempo);
    EXPECT_EQ(delay->getParameterStep(kTempo), c.tempoStep) << what;
    EXPECT_EQ(delay->getParameterStep(kDelayL), c.delayL) << what;
    EXPECT_EQ(delay->getParameterStep(kDelayR), c.delayR) << what;
    EXPECT_EQ(engine().hostTempoUpdated.load(), c.updated ? 1 : 0) << what;
    EXPECT_EQ(effect->getParameter(effect, kDelayL), valueBefore) << "values keep what was set";
    // The length is cut, not rounded: 4996 steps at 44.1 kHz are 22032.36 samples and give 22032.
    EXPECT_EQ(engine().blockValues().delayLength[0],
              static_cast<int32_t>(int64_t{c.delayL} * 44100 / 10000))
        << what;
  }
}

TEST_F(EngineTest, TempoFollowLeavesUnchangedTempoAlone) {
  open(44100, {{kTempo, 1200}});
  set(kUseTempo, 2);
  hostState().tempo = 120.0;
  renderWhole(impulse(64));
  set(kDelayL, 777);
  // The host's 120 BPM matches the Tempo step 1200, so there is nothing to follow and the delay
  // set by hand survives.
  renderWhole(impulse(64));
  EXPECT_EQ(delay->getParameterStep(kDelayL), 777) << "an unchanged host tempo rewrites nothing";
  set(kTempo, 1000);
  // The Tempo step now differs from the host's tempo, which is what makes the follow run again: it
  // puts back 1200 and with it the 5000 steps of one beat.
  renderWhole(impulse(64));
  EXPECT_EQ(delay->getParameterStep(kTempo), 1200);
  EXPECT_EQ(delay->getParameterStep(kDelayL), 5000);
  // The host's tempo alone changes, with no parameter set in between: the block's delay
  // lengths follow in the same block.
  hostState().tempo = 60.0;
  renderWhole(impulse(64));
  EXPECT_EQ(delay->getParameterStep(kDelayL), 10000);
  EXPECT_EQ(engine().blockValues().delayLength[0], 44100);
  // Then the host loses its tempo and sends 0 BPM, as many do without one: the delays stay.
  hostState().tempo = 0.0;
  renderWhole(impulse(64));
  // The last valid tempo, 60 BPM, stays in the parameter as well as in the delays.
  EXPECT_EQ(delay->getParameterStep(kTempo), 600);
  EXPECT_EQ(delay->getParameterStep(kDelayL), 10000);
}

// One bad sample, or a loop that ran away to infinity, must not stay in the network: after it
// the lines and histories hold only finite values and the echoes of sane input come back.
TEST_F(EngineTest, RecoversFromNonFiniteValues) {
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (float value : bad) {
    open(44100, kEverySection);
    Signal in = noiseWithClicks(8000, 1);
    // The two channels go bad at different times, so each line gets its own bad sample and also
    // what the other feeds across.
    in.left[100] = value;
    in.right[2000] = value;
    reference::Delay r = referenceFor(44100, kEverySection);
    std::vector<int32_t> sizes = blockSizes(Blocks::Split, 8000, 9);
    Signal ours = render(in, sizes);
    // The reference is given the same bad samples, so the output must match it even in the frames
    // where it is not finite; `firstDifference` takes two NaNs as equal.
    EXPECT_EQ(firstDifference(ours, renderReference(r, in, sizes)), "") << value;
    // Checks each slot of all the lines, because a bad value left in one would come back only when
    // the position reaches it.
    for (int k = 0; k < kNumLines; ++k)
      for (int32_t i = 0; i < engine().lineLength(k); ++i)
        ASSERT_TRUE(std::isfinite(engine().lineBuffer[k][i])) << "line " << k << " slot " << i;
    for (const FilterState* f :
         {&engine().lowCutL, &engine().lowCutR, &engine().highCutL, &engine().highCutR})
      for (float v : {f->ap1Out, f->ap2Out, f->in1, f->in2, f->ap2Out1, f->ap2Out2})
        EXPECT_TRUE(std::isfinite(v));
    // Goes on with the same effect and settings, so what the first render left in the lines and
    // filters can still come out here.
    Signal later = render(noiseWithClicks(20000, 2), {20000});
    for (size_t i = 0; i < later.left.size(); ++i)
      ASSERT_TRUE(std::isfinite(later.left[i]) && std::isfinite(later.right[i]))
          << value << " at " << i;
    EXPECT_GT(engine().peakL.load(), 0.1f) << "sound comes back";
  }
  // A runaway loop: full feedback and cross-feed grow without bound until they overflow.
  open(44100, with(kWetLeftOnly, {{kDelayL, 10},
                                  {kDelayR, 10},
                                  {kFeedbkL, 100},
                                  {kFeedbkR, 100},
                                  {kXfeedL, 100},
                                  {kXfeedR, 100}}));
  // One second of 1e30 into lines of 44 samples, where the loop doubles what it holds on each
  // pass.
  Signal loud{std::vector<float>(44100, 1e30f), std::vector<float>(44100, 1e30f)};
  render(loud, {44100});
  EXPECT_EQ(engine().clipHoldL.load(), 6);
  for (Setting s : std::vector<Setting>{{kFeedbkL, 50}, {kFeedbkR, 0}, {kXfeedL, 0}, {kXfeedR, 0}})
    set(s.index, s.step);
  Signal after = render(impulse(44100 * 2), {44100 * 2});
  float tail = 0;
  // Only the second half is measured. By then the left line, halving every 44 samples, has made
  // about 1000 passes.
  for (size_t i = 44100; i < after.left.size(); ++i)
    tail = std::max(tail, std::fabs(after.left[i]));
  EXPECT_TRUE(std::isfinite(tail));
  EXPECT_LT(tail, 1e-3f) << "the runaway has died away";
}

// clang-format off
// The ends of the sample-rate range with the most extreme settings: lengths stay inside the
// lines, corners at or above half the rate are held below it, and the output stays finite.
TEST_F(EngineTest, ExtremeRatesAndSettings) {
  const int32_t rates[] = {8000, 11025, 32000, 44100, 192000, 384000};
  const std::vector<std::vector<Setting>> settings = {
      {{kDelayL, 1}, {kDelayR, 2}, {kDiffTime, 1}, {kDiffAmnt, 100}, {kHighFreq, 300}, {kHighQ, 130},
       {kLowFreq, 301}, {kLowQ, 130}, {kFeedbkL, 100}, {kOutput, 60}},
      {{kDelayL, 40000}, {kDelayR, 40000}, {kDiffTime, 100}, {kDiffAmnt, 100}, {kHighFreq, 1},
       {kHighQ, 30}, {kLowFreq, 1}, {kLowQ, 30}, {kXfeedL, 100}, {kXfeedR, 100}},
  };
  for (int32_t rate : rates) {
    for (const auto& s : settings) {
      open(static_cast<float>(rate), s);
      Signal in = noiseWithClicks(3000, 4);
      std::vector<int32_t> sizes = blockSizes(Blocks::Split, 3000, 2);
      Signal ours = render(in, sizes);
      reference::Delay r = referenceFor(rate, s);
      EXPECT_EQ(firstDifference(ours, renderReference(r, in, sizes)), "") << rate;
      const BlockValues& v = engine().blockValues();
      EXPECT_GE(v.delayLength[0], 1);
      // The longest delay is 40000 steps, 4 seconds, so a line never needs more than four times
      // the rate.
      EXPECT_LE(v.delayLength[0], 4 * rate);
      for (float x : ours.left) ASSERT_TRUE(std::isfinite(x)) << rate;
    }
  }
  open(96000, {{kDelayL, 40000}});
  renderWhole(impulse(8));
  EXPECT_EQ(engine().blockValues().delayLength[0], 384000) << "the whole line";
  open(44100, {{kDelayL, 1}, {kDiffTime, 100}});
  renderWhole(impulse(8));
  // One step is 4.41 samples at 44.1 kHz, cut to 4.
  EXPECT_EQ(engine().blockValues().delayLength[0], 4);
  // The four lengths at the top of the DiffTime range, pinned exactly; no two are the same.
  const int32_t* d = engine().blockValues().diffuserLength;
  EXPECT_EQ(d[0], 510);
  EXPECT_EQ(d[1], 443);
  EXPECT_EQ(d[2], 840);
  EXPECT_EQ(d[3], 695);
}
// clang-format on

TEST_F(EngineTest, OutOfRangeStepsStayInsideTheTables) {
  open(44100, {{kDiffAmnt, 50}});
  set(kUseTempo, 2);
  set(kFactorL, -3);
  set(kFactorR, 57);
  set(kDiffTime, 100000);
  hostState().tempo = 0.001;  // below the range: held to 5.0 BPM, factor row 0 (1/32)
  // At 5.0 BPM a beat lasts 12 seconds or 120000 delay steps, and 1/32 of it is 3750. The factor
  // step of -3 is read as row 0, not as a place ahead of the table.
  renderWhole(noiseWithClicks(2000, 1));
  EXPECT_EQ(delay->getParameterStep(kTempo), 50);
  EXPECT_EQ(delay->getParameterStep(kDelayL), 3750);
  // DiffTime 100 gives this diffuser 840 samples at the same rate; a step far beyond the range
  // stops at 1024.
  EXPECT_EQ(engine().blockValues().diffuserLength[2], 1024);
  hostState().tempo = 99999.0;  // held to 999.9 BPM: 1/32 of its beat is 1.9 ms
  renderWhole(noiseWithClicks(2000, 1));
  EXPECT_EQ(delay->getParameterStep(kTempo), 9999);
  // 19 steps of 0.1 ms are 83.79 samples, cut to 83.
  EXPECT_EQ(engine().blockValues().delayLength[0], 19 * 44100 / 10000);
  set(kDiffTime, -5);
  hostState().tempo = NAN;
  renderWhole(noiseWithClicks(2000, 1));
  // A negative time still leaves a length of one sample, not zero or less. The NaN tempo is not
  // followed, so it does not disturb the block.
  EXPECT_EQ(engine().blockValues().diffuserLength[0], 1);
}

TEST_F(EngineTest, BeforeResumeTheInputPassesThrough) {
  // Only creates the effect, without the rate and the switching on that `open` adds, so no lines
  // have been allocated yet.
  openEffect();
  Signal in = noiseWithClicks(300, 8);
  Signal out = renderWhole(in);
  EXPECT_EQ(firstDifference(in, out), "");
  EXPECT_FALSE(engine().linesReady());
  // Switching on with a rate of 0 must leave the engine without lines, and the effect must go on
  // passing its input through as before.
  dispatch(effect, effSetSampleRate, 0, 0, nullptr, 0.0f);
  dispatch(effect, effMainsChanged, 0, 1);
  EXPECT_FALSE(engine().linesReady()) << "no lines for a rate of 0";
  out = renderWhole(in);
  EXPECT_EQ(firstDifference(in, out), "");
}

// The 32-bit Windows heap places the effect on 8-byte boundaries only: the engine must run,
// exactly, at an address that is 8 past a multiple of 16.
TEST(EngineAlignment, RunsExactlyOnAnEightByteBoundary) {
  static_assert(alignof(DelayEngine) <= 8, "the heap gives no more than 8");
  // The engine reads the steps and the flag through the pointers it is given, so both must outlive
  // it.
  std::atomic<int32_t> steps[kNumParams];
  for (int i = 0; i < kNumParams; ++i) steps[i].store(kTable[i].defaultStep);
  for (const Setting& s : kEverySection) steps[s.index].store(s.step);
  // Starts true so that the first turn of the block loop derives the gains before anything is
  // rendered.
  std::atomic<bool> gainsDirty{true};
  // Rounding up takes at most 15 bytes and the offset 8 more, so 32 spare bytes are enough
  // wherever the storage begins.
  std::vector<unsigned char> storage(sizeof(DelayEngine) + 32);
  uintptr_t at = reinterpret_cast<uintptr_t>(storage.data());
  // Rounds up to a multiple of 16 and then adds 8: an address ending in 5 goes to 16 and then to
  // 24.
  at = (at + 15) / 16 * 16 + 8;
  DelayEngine* engine = new (reinterpret_cast<void*>(at)) DelayEngine(steps, &gainsDirty);
  ASSERT_TRUE(engine->allocateLines(48000.0f));
  const Signal in = noiseWithClicks(6000, 4);
  const std::vector<int32_t> sizes = blockSizes(Blocks::Split, in.left.size(), 5);
  Signal out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
  size_t pos = 0;
  for (int32_t n : sizes) {
    float* inputs[2] = {const_cast<float*>(in.left.data()) + pos,
                        const_cast<float*>(in.right.data()) + pos};
    float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
    // The engine runs here without the effect around it, so the test itself has to bring the gains
    // up to date before each block.
    if (gainsDirty.load()) engine->recomputeGains();
    engine->runBlock(inputs, outputs, n, 48000.0f, OutputMode::Replace);
    pos += n;
  }
  // Placement new has no matching delete, so the destructor is called by hand while `storage`
  // still exists.
  engine->~DelayEngine();
  reference::Delay r = referenceFor(48000, kEverySection);
  EXPECT_EQ(firstDifference(out, renderReference(r, in, sizes)), "");
}
