// VST 3 hostile calls: ids, indices and values at and beyond every edge (NaN, infinities,
// huge numbers) through every controller call, texts that name nothing, strings written into
// guarded fields; process calls with missing or odd buffers, 64-bit samples, garbage queues and
// transports; blocks of NaN, infinities and denormals; damaged, truncated and endless states;
// and the host's unusual FP modes, unchanged by every call.
#include <windows.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fp_state.h"
#include "plugin.h"
#include "report.h"
#include "sections.h"
#include "vst3_target.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr v3_param_id kBypass = 21;
const double kOddValues[] = {NAN, INFINITY, -INFINITY, -1.0, 2.0, 1e300, -1e300, 5e-324, 0.5};
const v3_param_id kOddIds[] = {22, 23, 1000, 0x7FFFFFFF, 0xFFFFFFFF};

bool inUnitRange(double v) { return v >= 0.0 && v <= 1.0; }

// A UTF-16 field of 128 units with guard units after it: what the call wrote must end inside.
struct GuardedString {
  int16_t units[128 + 8];
  GuardedString() {
    for (int16_t& u : units) u = 0x5A5A;
  }
  bool terminated() const {
    for (int i = 0; i < 128; ++i)
      if (units[i] == 0) return true;
    return false;
  }
  bool guardsIntact() const {
    for (int i = 128; i < 136; ++i)
      if (units[i] != 0x5A5A) return false;
    return true;
  }
};

void checkControllerEdges(Vst3Target& fx) {
  v3_edit_controller** c = fx.plugin.controller;
  v3_edit_controller* calls = v3_cpp_obj(c);
  int64_t checks = 0;
  FpCheck fp("controller calls at the edges");
  for (int32_t index : {-1, 22, 23, INT_MAX, INT_MIN}) {
    v3_param_info info;
    std::memset(&info, 0x5A, sizeof info);
    CHECK(calls->get_parameter_info(c, index, &info) != V3_OK, "get_parameter_info(%d) answered", index);
    ++checks;
  }
  for (v3_param_id id : kOddIds) {
    const double before = calls->get_parameter_normalised(c, id);
    CHECK(inUnitRange(before), "get_parameter_normalised(%u) gave %g", id, before);
    CHECK(calls->set_parameter_normalised(c, id, 0.5) != V3_OK, "set_parameter_normalised(%u) was taken", id);
    GuardedString text;
    calls->get_parameter_string_for_value(c, id, 0.5, text.units);
    CHECK(text.guardsIntact(), "get_parameter_string_for_value(%u) wrote past its 128 units", id);
    double value = -7.0;
    calls->get_parameter_value_for_string(c, id, text.units, &value);
    const double plain = calls->normalised_parameter_to_plain(c, id, 0.5);
    const double back = calls->plain_parameter_to_normalised(c, id, 1.0);
    CHECK(std::isfinite(plain) && std::isfinite(back), "plain conversions of id %u gave %g and %g", id, plain, back);
    checks += 6;
  }
  for (v3_param_id id = 0; id <= kBypass; ++id) {
    for (double v : kOddValues) {
      calls->set_parameter_normalised(c, id, v);
      const double now = calls->get_parameter_normalised(c, id);
      CHECK(inUnitRange(now), "id %u set to %g reads back as %g", id, v, now);
      GuardedString text;
      CHECK(calls->get_parameter_string_for_value(c, id, v, text.units) == V3_OK && text.terminated() &&
                text.guardsIntact() && text.units[0] != 0,
            "the text of id %u at %g is missing, unterminated or too long", id, v);
      const double plain = calls->normalised_parameter_to_plain(c, id, v);
      const double back = calls->plain_parameter_to_normalised(c, id, v * 1000.0);
      CHECK(std::isfinite(plain), "normalised_parameter_to_plain(%u, %g) gave %g", id, v, plain);
      CHECK(inUnitRange(back), "plain_parameter_to_normalised(%u, %g) gave %g", id, v * 1000.0, back);
      checks += 5;
    }
    const char* texts[] = {"", " ", "-", ".", "99999999999999999999999", "nan", "inf", "-inf", "1e400",
                           "-0", "0x10", "\xff\xfe", "OFF OFF", "1/0", "0/0"};
    for (const char* t : texts) {
      v3_str_128 in = {};
      vst3::copyUtf16(t, in, 128);
      double value = -7.0;
      if (calls->get_parameter_value_for_string(c, id, in, &value) == V3_OK)
        CHECK(inUnitRange(value), "id %u read '%s' as %g", id, t, value);
      ++checks;
    }
    // A field of 128 units with no terminator.
    v3_str_128 full;
    for (int16_t& u : full) u = '7';
    double value = -7.0;
    if (calls->get_parameter_value_for_string(c, id, full, &value) == V3_OK)
      CHECK(inUnitRange(value), "id %u read 128 sevens as %g", id, value);
    ++checks;
  }
  v3_component** component = fx.plugin.component;
  v3_component* comp = v3_cpp_obj(component);
  for (int32_t type : {int32_t(V3_AUDIO), int32_t(V3_EVENT), int32_t(-1), int32_t(7)})
    for (int32_t direction : {int32_t(V3_INPUT), int32_t(V3_OUTPUT), int32_t(-1), int32_t(2)})
      for (int32_t index : {-1, 0, 1, INT_MAX}) {
        v3_bus_info bus;
        const bool real = type == V3_AUDIO && (direction == V3_INPUT || direction == V3_OUTPUT) && index == 0;
        CHECK((comp->get_bus_info(component, type, direction, index, &bus) == V3_OK) == real,
              "get_bus_info(%d, %d, %d) %s", type, direction, index, real ? "refused" : "answered");
        comp->activate_bus(component, type, direction, index, 1);
        v3_speaker_arrangement arrangement = 0;
        v3_cpp_obj(fx.plugin.processor)->get_bus_arrangement(fx.plugin.processor, direction, index, &arrangement);
        checks += 3;
      }
  CHECK(v3_cpp_obj(fx.plugin.processor)->set_bus_arrangements(fx.plugin.processor, nullptr, 0, nullptr, 0) != V3_OK,
        "no buses at all were taken");
  v3_funknown** none = nullptr;
  const uint8_t nothing[16] = {1, 2, 3};
  CHECK(v3_cpp_obj_query_interface(component, nothing, &none) != V3_OK && none == nullptr,
        "an unknown interface was answered");
  // Views of other names, and a view's calls after it is removed.
  CHECK(calls->create_view(c, "") == nullptr && calls->create_view(c, "editor2") == nullptr,
        "views of other names were made");
  if (v3_plugin_view** view = calls->create_view(c, "editor")) {
    v3_plugin_view* v = v3_cpp_obj(view);
    CHECK(v->attached(view, nullptr, "HWND") != V3_OK, "a view attached to no window");
    CHECK(v->attached(view, reinterpret_cast<void*>(1), "NSView") != V3_OK, "a view attached to an NSView");
    v->removed(view);
    v->removed(view);
    v3_view_rect rect = {};
    v->on_size(view, &rect);
    v->on_focus(view, 1);
    v->on_wheel(view, 1.0f);
    v3_cpp_obj_unref(view);
  }
  report::figure("%lld controller, component and view calls at and beyond the edges", static_cast<long long>(checks));
}

// Which channel pointers a call gives null.
enum Nulls { kNoNulls, kAllNull, kRightInputNull, kLeftOutputNull };
struct OddProcess {
  const char* name;
  int32_t frames;
  int32_t inputBuses, outputBuses;
  int32_t inputChannels, outputChannels;
  Nulls nulls;
  int32_t sampleSize;
};
const OddProcess kOddProcesses[] = {
    {"no frames, no buffers", 0, 0, 0, 0, 0, kAllNull, V3_SAMPLE_32},
    {"frames without input buses", kBlock, 0, 1, 0, 2, kNoNulls, V3_SAMPLE_32},
    {"frames without any buses", kBlock, 0, 0, 0, 0, kNoNulls, V3_SAMPLE_32},
    {"one input channel", kBlock, 1, 1, 1, 2, kNoNulls, V3_SAMPLE_32},
    {"one output channel", kBlock, 1, 1, 2, 1, kNoNulls, V3_SAMPLE_32},
    {"null channel pointers", kBlock, 1, 1, 2, 2, kAllNull, V3_SAMPLE_32},
    {"a null right input", kBlock, 1, 1, 2, 2, kRightInputNull, V3_SAMPLE_32},
    {"a null left output", kBlock, 1, 1, 2, 2, kLeftOutputNull, V3_SAMPLE_32},
    {"negative frames", -5, 1, 1, 2, 2, kNoNulls, V3_SAMPLE_32},
    {"64-bit samples", kBlock, 1, 1, 2, 2, kNoNulls, V3_SAMPLE_64},
};

void checkOddProcessCalls(Vst3Target& fx) {
  std::vector<float> in[2], out[2];
  for (int c = 0; c < 2; ++c) {
    in[c].assign(kBlock * 2, 0.25f);
    out[c].assign(kBlock * 2, 0.0f);
  }
  for (const OddProcess& odd : kOddProcesses) {
    report::setStep("process: %s", odd.name);
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    if (odd.nulls == kAllNull) ins[0] = ins[1] = outs[0] = outs[1] = nullptr;
    if (odd.nulls == kRightInputNull) ins[1] = nullptr;
    if (odd.nulls == kLeftOutputNull) outs[0] = nullptr;
    v3_audio_bus_buffers inBus = {}, outBus = {};
    inBus.num_channels = odd.inputChannels;
    inBus.channel_buffers_32 = ins;
    outBus.num_channels = odd.outputChannels;
    outBus.channel_buffers_32 = outs;
    v3_process_data data = {};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = odd.sampleSize;
    data.nframes = odd.frames;
    data.num_input_buses = odd.inputBuses;
    data.num_output_buses = odd.outputBuses;
    data.inputs = odd.inputBuses ? &inBus : nullptr;
    data.outputs = odd.outputBuses ? &outBus : nullptr;
    FpCheck fp(odd.name);
    v3_cpp_obj(fx.plugin.processor)->process(fx.plugin.processor, &data);
    for (int c = 0; c < 2; ++c)
      for (float y : out[c])
        if (!CHECK(std::isfinite(y), "process with %s left a non-finite output", odd.name)) break;
  }
  v3_cpp_obj(fx.plugin.processor)->process(fx.plugin.processor, nullptr);
  report::figure("%d process calls with missing, odd or 64-bit buffers", static_cast<int>(std::size(kOddProcesses)));
}

// Queues a host should not send, and transports no host should report.
void checkGarbageQueuesAndTransports(Vst3Target& fx, Rng& rng) {
  BlockStats stats;
  const double tempos[] = {NAN, INFINITY, -120.0, 0.0, 1e-300, 1e9, 5.0, 999.9, 37500.1};
  fx.setNormalized(17, 1.0);  // Host mode: the transport's tempo sets the delays
  int64_t points = 0;
  for (int round = 0; round < 40; ++round) {
    report::setStep("garbage queues, round %d", round);
    for (int q = 0; q < 3 + rng.below(150); ++q) {
      const v3_param_id id = rng.below(4) == 0 ? kOddIds[rng.below(5)] : static_cast<v3_param_id>(rng.below(22));
      for (int p = 0; p < 1 + rng.below(20); ++p, ++points) {
        const int32_t offset = rng.below(3) == 0 ? rng.below(3 * kBlock) - kBlock : rng.below(kBlock);
        fx.changes.add(id, offset, kOddValues[rng.below(9)]);
      }
    }
    fx.tempo = tempos[round % 9];
    runCheckedBlock(fx, rng.below(2) ? BufferMode::InPlace : BufferMode::Separate, kBlock, round * kBlock, rng,
                    GuardSide::AfterEnd, stats);
  }
  fx.tempo = 120.0;
  checkBlockStats(stats, "blocks with garbage queues and transports");
  for (v3_param_id id = 0; id <= kBypass; ++id) {
    const double v = fx.normalized(id);
    CHECK(inUnitRange(v), "after the garbage queues id %u reads %g", id, v);
  }
  report::figure("40 blocks with %lld queue points (ids beyond the parameters, offsets outside the block, NaN and "
                 "infinite values) and transports at %d odd tempos", static_cast<long long>(points), 9);
}

struct HostileKind {
  const char* name;
  float left, right;
  bool alternate;
  bool finite;
};
const HostileKind kKinds[] = {
    {"NaN", NAN, NAN, false, false},         {"+-Inf alternating", INFINITY, -INFINITY, true, false},
    {"1e30", 1e30f, 1e30f, false, true},     {"FLT_MAX", std::numeric_limits<float>::max(), -1.0f, false, true},
    {"denormals", 1e-40f, -1e-42f, true, true},
};

// Hostile input, then a line's length of finite input: the output is finite again.
void checkHostileInput(const vst3host::Module& module, uint32_t seed) {
  for (const HostileKind& kind : kKinds) {
    report::setStep("hostile input %s", kind.name);
    Vst3Target fx;
    if (!fx.start(module, 44100.0, kBlock)) return;
    Rng rng(seed);
    std::vector<float> in[2], out[2];
    int64_t during = 0;
    for (int c = 0; c < 2; ++c) {
      in[c].resize(kBlock);
      out[c].resize(kBlock);
      const float v = c == 0 ? kind.left : kind.right;
      for (int i = 0; i < kBlock; ++i) in[c][i] = (kind.alternate && (i & 1)) ? -v : v;
    }
    float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    for (int b = 0; b < 8; ++b) {
      fx.process(ins, outs, kBlock, nullptr);
      for (int c = 0; c < 2; ++c)
        for (float y : out[c]) during += !std::isfinite(y);
    }
    if (kind.finite) CHECK(during == 0, "%s: %lld non-finite outputs for finite input", kind.name,
                           static_cast<long long>(during));
    const int recovery = (4 * 44100) / kBlock + 2;
    int lastBad = -1;
    for (int b = 0; b < recovery; ++b) {
      BlockStats block;
      runCheckedBlock(fx, BufferMode::Separate, kBlock, b * kBlock, rng, GuardSide::AfterEnd, block);
      if (block.nonFinite) lastBad = b;
    }
    CHECK(lastBad < recovery - 2, "%s: the output is still non-finite a line's length after finite input returned",
          kind.name);
  }
  report::figure("%d hostile inputs, each followed by one line length of finite input", static_cast<int>(std::size(kKinds)));
}

// Every truncation and a changed byte at each place of a real state, random bytes, and streams
// that give nothing: all refused, the parameters unchanged.
void checkHostileStates(const vst3host::Module& module, Rng& rng) {
  Vst3Target saver, loader;
  if (!saver.create(module) || !loader.create(module)) return;
  saver.setNormalized(0, 0.3);
  saver.setNormalized(kBypass, 1.0);
  vst3host::MemoryStream good, empty;
  CHECK(saver.plugin.saveState(good, empty), "no state saved");
  const std::vector<uint8_t> bytes = good.bytes;
  std::vector<double> values;
  for (v3_param_id id = 0; id <= kBypass; ++id) values.push_back(loader.normalized(id));
  int64_t refused = 0, tried = 0;
  auto tryLoad = [&](const std::vector<uint8_t>& state, int32_t readLimit) {
    vst3host::MemoryStream component, controller;
    component.bytes = state;
    component.readLimit = readLimit;
    FpCheck fp("set_state");
    ++tried;
    if (!loader.plugin.loadState(component, controller)) ++refused;
  };
  for (size_t n = 0; n < bytes.size(); ++n) tryLoad(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), 1 << 20);
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::vector<uint8_t> changed = bytes;
    changed[at] ^= static_cast<uint8_t>(1 + rng.below(255));
    tryLoad(changed, 1 << 20);
  }
  for (int k = 0; k < 200; ++k) {
    std::vector<uint8_t> noise(static_cast<size_t>(rng.below(400)));
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng.next());
    if (k % 2 && noise.size() >= 4) std::memcpy(noise.data(), "qzDS", 4);
    tryLoad(noise, 1 << 20);
  }
  tryLoad(bytes, 0);  // a stream that gives no bytes
  CHECK(refused == tried, "%lld of %lld damaged states were taken", static_cast<long long>(tried - refused),
        static_cast<long long>(tried));
  for (v3_param_id id = 0; id <= kBypass; ++id)
    CHECK(loader.normalized(id) == values[id], "a refused state changed id %u", id);
  tryLoad(bytes, 1);  // the real one, a byte at a time
  CHECK(refused == tried - 1, "the saved state, read a byte at a time, was refused");
  CHECK(loader.normalized(kBypass) == 1.0, "the saved state did not bring the bypass");
  report::figure("%lld damaged, truncated and random states refused; the real one read a byte at a time",
                 static_cast<long long>(refused));
}

void checkUnusualHostFpModes(const vst3host::Module& module, uint32_t seed) {
  const FpState saved = readFpState();
  const FpState kModes[] = {{0x1F80u | 0x8040u, 0x027F}, {0x1F80u | 0x6000u, 0x037F}, {0x1F80u | 0x2000u, 0x0F7F}};
  int64_t calls = 0;
  for (const FpState& mode : kModes) {
    writeFpState(mode);
    Vst3Target fx;
    if (!fx.start(module, 48000.0, 256)) break;
    Rng rng(seed);
    BlockStats stats;
    for (int b = 0; b < 50; ++b) {
      fx.setNormalized(rng.below(22), rng.unit());
      fx.text(rng.below(22), rng.unit());
      runCheckedBlock(fx, BufferMode::Separate, 256, b * 256, rng, GuardSide::AfterEnd, stats);
    }
    fx.destroy();
    calls += fx.calls;
    const FpState after = readFpState();
    CHECK(after.controlBits() == mode.controlBits() && after.x87 == mode.x87,
          "host FP mode MXCSR %08x / CW %04x came back as %08x / %04x", mode.mxcsr, mode.x87, after.mxcsr, after.x87);
  }
  writeFpState(saved);
  report::figure("3 unusual host FP modes, %lld calls; FP state changes over the whole section: %lld",
                 static_cast<long long>(calls), static_cast<long long>(fpStateFaults()));
}

}  // namespace

void runVst3Hostile(const RunContext& run) {
  vst3host::Module module;
  if (!loadVst3Module(module, run.dllPath)) return;
  Rng rng(run.scale.seed);
  {
    Vst3Target before;  // before any setup or activation
    if (before.create(module)) checkOddProcessCalls(before);
  }
  Vst3Target fx;
  if (!fx.start(module, 44100.0, kBlock)) return;
  checkOddProcessCalls(fx);
  report::setStep("controller calls at the edges");
  checkControllerEdges(fx);
  checkGarbageQueuesAndTransports(fx, rng);
  checkHostileInput(module, run.scale.seed);
  checkHostileStates(module, rng);
  checkUnusualHostFpModes(module, run.scale.seed);
}
