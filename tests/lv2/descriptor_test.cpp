// The LV2 plug-in's run() driven through its descriptor, linked in, as a host drives it: the
// host's tempo in time:Position atoms, well-formed and malformed, and the meter outputs against
// the editor's meter arithmetic.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/meter_math.h"
#include "editor/level_logic.h"
#include "engine/delay_engine.h"
#include "lv2/port_table.h"
#include "test_host_lv2.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

using namespace params;
using namespace lv2ports;
using testhost::mapUri;

namespace {

LV2_URID uri(const char* text) { return mapUri(nullptr, text); }

// Atoms written by hand, byte for byte, so that they can be malformed on purpose.
struct Bytes {
  std::vector<uint8_t> data;

  Bytes& words(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) append(&v, sizeof v);
    return *this;
  }
  template <typename T>
  Bytes& number(T value) {
    return append(&value, sizeof value);
  }
  Bytes& bytes(const Bytes& more) { return append(more.data.data(), more.data.size()); }
  Bytes& padded() {  // to the next 8 bytes, as atoms follow each other
    while (data.size() % 8) data.push_back(0);
    return *this;
  }
  Bytes& append(const void* p, size_t n) {
    data.insert(data.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return *this;
  }
  uint32_t size() const { return static_cast<uint32_t>(data.size()); }
};

// An atom: its header (size, type) and body; the size is the body's unless claimed otherwise.
Bytes atom(LV2_URID type, const Bytes& body, int64_t claimed = -1) {
  return Bytes()
      .words({claimed < 0 ? body.size() : static_cast<uint32_t>(claimed), type})
      .bytes(body);
}

Bytes numberAtom(const char* type, double value) {
  Bytes body;
  if (std::strcmp(type, LV2_ATOM__Float) == 0)
    body.number(static_cast<float>(value));
  else if (std::strcmp(type, LV2_ATOM__Double) == 0)
    body.number(value);
  else if (std::strcmp(type, LV2_ATOM__Int) == 0)
    body.number(static_cast<int32_t>(value));
  else
    body.number(static_cast<int64_t>(value));
  return atom(uri(type), body);
}

// A property of an object: key, context, then the value atom.
Bytes property(const char* key, const Bytes& value) {
  return Bytes().words({uri(key), 0}).bytes(value);
}

// A time:Position object holding these properties (each padded but the last, as given).
Bytes position(const Bytes& properties, int64_t claimed = -1) {
  return atom(uri(LV2_ATOM__Object), Bytes().words({0, uri(LV2_TIME__Position)}).bytes(properties),
              claimed);
}

Bytes tempoPosition(double bpm, const char* type = LV2_ATOM__Float) {
  return position(property(LV2_TIME__beatsPerMinute, numberAtom(type, bpm)));
}

// An event at frame 0 with this body.
Bytes event(const Bytes& body) { return Bytes().number(int64_t{0}).bytes(body); }

// A sequence of these events, in frames; its size counts what follows its header.
Bytes sequence(const Bytes& events) {
  return atom(uri(LV2_ATOM__Sequence), Bytes().words({0, 0}).bytes(events));
}

// The bytes in a heap block of exactly their size (aligned as new aligns, to 16 bytes): in the
// sanitizers' tree the block's redzone starts right after the last byte, so that a read past
// the end faults.
std::unique_ptr<uint8_t[]> exactBlock(const Bytes& bytes) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
  std::memcpy(block.get(), bytes.data.data(), bytes.size());
  return block;
}

class Lv2Run : public ::testing::Test {
protected:
  static constexpr uint32_t kMostFrames = 8192;

  void SetUp() override { open(48000.0); }
  void TearDown() override { close(); }

  void open(double rate) {
    close();
    descriptor = lv2_descriptor(0);
    handle = descriptor->instantiate(descriptor, rate, "", features);
    ASSERT_NE(handle, nullptr);
    for (int32_t i = 0; i < kNumParams; ++i) {
      controls[i] = portValue(i, kTable[i].defaultStep);
      descriptor->connect_port(handle, kFirstControl + i, &controls[i]);
    }
    // The control outputs; the editor's ports and the host's bypass stay unconnected (processing).
    for (uint32_t port = kPeakLeft; port < kNumPorts; ++port)
      if (port != kTimePosition && port != kEnabled && port != kEditorIn && port != kEditorOut)
        descriptor->connect_port(handle, port, &outputs[port]);
    for (auto& b : audio) b.assign(kMostFrames, 0.0f);
    for (uint32_t k = 0; k < 4; ++k) descriptor->connect_port(handle, kInLeft + k, audio[k].data());
    descriptor->activate(handle);
  }
  void close() {
    if (handle) descriptor->cleanup(handle);
    handle = nullptr;
  }

  void set(int32_t index, int32_t step) { controls[index] = portValue(index, step); }
  float output(uint32_t port) const { return outputs[port]; }

  // One run, with the time port connected to `time` (null: unconnected).
  void run(uint32_t frames, const void* time = nullptr) {
    descriptor->connect_port(handle, kTimePosition, const_cast<void*>(time));
    descriptor->run(handle, frames);
  }
  // One run with these atoms on the time port.
  void runWith(const Bytes& atoms) { run(64, exactBlock(atoms).get()); }
  // One run with a well-formed time:Position at frame 0 with this tempo (a Float).
  void runAtTempo(double bpm) { runWith(sequence(event(tempoPosition(bpm)).padded())); }

  // One run of `frames` with both inputs at this constant level; the largest output sample of
  // each side comes back.
  std::pair<float, float> runLevel(uint32_t frames, float level) {
    std::fill(audio[0].begin(), audio[0].begin() + frames, level);
    std::fill(audio[1].begin(), audio[1].begin() + frames, -0.5f * level);
    run(frames);
    float peaks[2] = {0.0f, 0.0f};
    for (int c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < frames; ++i)
        peaks[c] = std::max(peaks[c], std::fabs(audio[2 + c][i]));
    return {peaks[0], peaks[1]};
  }

  // The left delay in use, as its output shows it, for the host-tempo follow with factor 1/1.
  static float delayAtTempo(double bpm) {
    int32_t step = 0;
    hostTempoStep(bpm, step);
    return portValue(kDelayL, hostTempoDelayStep(step, 12));
  }

  LV2_URID_Map map = {nullptr, mapUri};
  LV2_Feature mapFeature = {LV2_URID__map, &map};
  const LV2_Feature* features[2] = {&mapFeature, nullptr};
  const LV2_Descriptor* descriptor = nullptr;
  LV2_Handle handle = nullptr;
  float controls[kNumParams] = {};
  float outputs[kNumPorts] = {};  // by port; the output ports' values
  std::vector<float> audio[4];
};

}  // namespace

// A host without a tempo sends 0 BPM, or a negative or non-finite one: that is no tempo. The
// delays keep the last real tempo, or, before any, the delay controls.
TEST_F(Lv2Run, NoTempoLeavesTheDelaysAsTheyAre) {
  set(kUseTempo, stepOf(TempoMode::Host));
  set(kFactorL, 12);
  set(kDelayL, 1234);
  const double none[] = {0.0, -0.0, -0.04, -120.0, NAN, INFINITY, -INFINITY};
  for (double bpm : none) {
    runAtTempo(bpm);
    EXPECT_EQ(output(kDelayLeftInUse), 123.4f) << bpm << " BPM before any tempo";
  }
  runAtTempo(120.0);
  ASSERT_EQ(output(kDelayLeftInUse), 500.0f);
  for (double bpm : none) {
    runAtTempo(bpm);
    EXPECT_EQ(output(kDelayLeftInUse), 500.0f) << bpm << " BPM after 120";
  }
  // Real tempos beyond the range are held to it.
  runAtTempo(0.001);
  EXPECT_EQ(output(kDelayLeftInUse), 4000.0f) << "5.0 BPM, its beat held to 4 s";
  runAtTempo(1e30);
  EXPECT_EQ(output(kDelayLeftInUse), delayAtTempo(999.9));
}

// Malformed atoms inside a well-formed sequence, each ending where its block ends: run() skips
// what does not fit and reads nothing past the end (the sanitizers' tree faults on any such
// read), and takes the tempo of what is well formed, in every number type.
TEST_F(Lv2Run, SkipsMalformedAtomsAndReadsNothingPastThem) {
  const char* bpmKey = LV2_TIME__beatsPerMinute;
  const LV2_URID object = uri(LV2_ATOM__Object), positionType = uri(LV2_TIME__Position);
  const Bytes noBody;
  const Bytes good90 = event(tempoPosition(90.0)).padded();
  struct Case {
    const char* name;
    Bytes events;
    double tempo;  // the tempo then in use: 120 from before, or the one read
  };
  const Case cases[] = {
      {"beatsPerMinute an atom:Double of size 0, at the end",
       event(position(property(bpmKey, atom(uri(LV2_ATOM__Double), noBody)))), 120.0},
      {"an atom:Double of size 4",
       event(position(property(bpmKey, atom(uri(LV2_ATOM__Double), Bytes().number(90.0f))))),
       120.0},
      {"an atom:Float of size 2",
       event(position(property(bpmKey, atom(uri(LV2_ATOM__Float), Bytes().number(uint16_t{90}))))),
       120.0},
      {"an atom:Long of size 4",
       event(position(property(bpmKey, atom(uri(LV2_ATOM__Long), Bytes().number(90))))), 120.0},
      {"an object claiming more bytes than the sequence holds",
       event(position(property(bpmKey, numberAtom(LV2_ATOM__Float, 90.0)), 4096)), 120.0},
      {"an object claiming nearly 4 GB",
       event(position(property(bpmKey, numberAtom(LV2_ATOM__Float, 90.0)), 0xFFFFFFF8u)), 120.0},
      {"an object header alone", event(atom(object, noBody)), 120.0},
      {"an object's body cut short", event(atom(object, Bytes().words({0}))), 120.0},
      {"an object's otype without its header's size",
       event(atom(object, Bytes().words({0, positionType}), 4)), 120.0},
      {"a property header cut short", event(position(Bytes().words({uri(bpmKey), 0}))), 120.0},
      {"an event's frames alone", Bytes().number(int64_t{0}), 120.0},
      {"an event cut short in its atom header", Bytes().number(int64_t{0}).words({24}), 120.0},
      // What fits is read; after a malformed object the sequence goes on.
      {"a property claiming more than its object, then a good position",
       event(position(property(bpmKey, atom(uri(LV2_ATOM__Float), Bytes().number(60.0f), 64))))
           .padded()
           .bytes(good90),
       90.0},
      {"a property claiming nearly 4 GB, then a good position",
       event(position(
                 property(bpmKey, atom(uri(LV2_ATOM__Float), Bytes().number(60.0f), 0xFFFFFFFFu))))
           .padded()
           .bytes(good90),
       90.0},
      {"an atom:Double of 16 bytes, then a good position",
       event(position(
                 property(bpmKey, atom(uri(LV2_ATOM__Double), Bytes().number(60.0).number(0.0)))))
           .padded()
           .bytes(good90),
       90.0},
      {"a tempo in an atom:Float", good90, 90.0},
      {"a tempo in an atom:Double", event(tempoPosition(90.0, LV2_ATOM__Double)), 90.0},
      {"a tempo in an atom:Int", event(tempoPosition(90.0, LV2_ATOM__Int)), 90.0},
      {"a tempo in an atom:Long", event(tempoPosition(90.0, LV2_ATOM__Long)), 90.0},
      {"a tempo in an atom:Blank object",
       event(atom(uri(LV2_ATOM__Blank),
                  Bytes()
                      .words({0, positionType})
                      .bytes(property(bpmKey, numberAtom(LV2_ATOM__Float, 90.0))))),
       90.0},
      {"the last of two tempos", event(tempoPosition(60.0)).padded().bytes(good90), 90.0},
  };
  set(kUseTempo, stepOf(TempoMode::Host));
  set(kFactorL, 12);
  for (const Case& c : cases) {
    runAtTempo(120.0);
    ASSERT_EQ(output(kDelayLeftInUse), delayAtTempo(120.0));
    runWith(sequence(c.events));
    EXPECT_EQ(output(kDelayLeftInUse), delayAtTempo(c.tempo)) << c.name;
  }
  // A sequence too short for its own body header, and one of another type, hold no events.
  for (const Bytes& atoms : {atom(uri(LV2_ATOM__Sequence), Bytes().words({0})),
                             atom(uri(LV2_ATOM__Tuple), Bytes().words({0, 0}).bytes(good90))}) {
    runAtTempo(120.0);
    runWith(atoms);
    EXPECT_EQ(output(kDelayLeftInUse), delayAtTempo(120.0));
  }
}

// clang-format off
// The peak and held-peak outputs follow the editor's meter: runs of one editor tick each give
// exactly what its meters show tick by tick, fed with the same peaks; runs of a fiftieth of a
// tick give the same at each tick's end, where the editor's meter takes the tick's sound in (it
// comes in each tick's last run, silence before it). Levels above full scale (a loop in the
// lines' ceiling) show as they are, the clip lamps lit.
TEST_F(Lv2Run, MeterOutputsShowWhatTheEditorsMetersShow) {
  const uint32_t tick = 48000 * kEditorTickMs / 1000;  // 3600 frames
  // The input's level, tick by tick: a note, silence past the held peak's wait, a quieter one,
  // a moment beyond full scale, silence again.
  std::vector<float> levels;
  for (auto [level, ticks] : std::vector<std::pair<float, int>>{{0.5f, 10}, {0.0f, 40}, {0.25f, 3}, {0.1f, 5},
                                                               {1.5f, 2}, {0.0f, 45}})
    levels.insert(levels.end(), ticks, level);
  for (uint32_t runsPerTick : {1u, 50u}) {
    open(48000.0);
    set(kMixL, 0);  // the dry signal alone: every run's peak is its input's
    set(kMixR, 0);
    MeterChannel editor[2];
    for (size_t k = 0; k < levels.size(); ++k) {
      float peaks[2] = {0.0f, 0.0f};
      for (uint32_t r = 0; r < runsPerTick; ++r) {
        const std::pair<float, float> p = runLevel(tick / runsPerTick, r + 1 == runsPerTick ? levels[k] : 0.0f);
        peaks[0] = std::max(peaks[0], p.first);
        peaks[1] = std::max(peaks[1], p.second);
      }
      for (int c = 0; c < 2; ++c) {
        meterBallisticsStep(editor[c], peakToLevel(peaks[c]), kMeterDecay);
        const float bar = output(c ? kPeakRight : kPeakLeft), held = output(c ? kPeakHoldRight : kPeakHoldLeft);
        if (runsPerTick == 1) {
          ASSERT_EQ(bar, levelDb(editor[c].level)) << "tick " << k << ", side " << c;
          ASSERT_EQ(held, levelDb(editor[c].hold)) << "tick " << k << ", side " << c;
        } else {
          ASSERT_NEAR(bar, levelDb(editor[c].level), 1e-3) << "tick " << k << ", side " << c;
          ASSERT_NEAR(held, levelDb(editor[c].hold), 1e-3) << "tick " << k << ", side " << c;
        }
      }
      // The lamp lights with the clipping ticks (58 and 59) and stays lit for 0.45 s, six ticks.
      EXPECT_EQ(output(kClipLeft), k >= 58 && k < 59 + 6 ? 1.0f : 0.0f) << "tick " << k;
    }
  }
  // Feedback and cross-feed in the lines' ceiling, at +6 dB: the outputs read the real level,
  // above the top (+24 dB) that they once stopped at.
  open(48000.0);
  for (const auto& [index, step] : std::vector<std::pair<int32_t, int32_t>>{
           {kFeedbkL, 100}, {kFeedbkR, 100}, {kXfeedL, 100}, {kXfeedR, 100}, {kDelayL, 1}, {kDelayR, 1},
           {kOutput, 60}, {kMixL, 100}, {kMixR, 100}, {kUseTempo, 0}})
    set(index, step);
  std::pair<float, float> peaks;
  for (int r = 0; r < 100; ++r) peaks = runLevel(512, 0.5f);
  EXPECT_EQ(output(kPeakLeft), levelDb(peakToLevel(peaks.first)));
  EXPECT_GT(output(kPeakLeft), 24.0f);
  EXPECT_EQ(output(kClipLeft), 1.0f);
  EXPECT_EQ(output(kClipRight), 1.0f);
}
// clang-format on
