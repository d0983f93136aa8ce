// The VST 3 module loaded as a host loads it (the built bundle, dlopen natively, LoadLibrary
// under Wine): its factory and class, its one object's faces and buses, the parameters and
// every step's text both ways, changes inside a block, the host's tempo, bypass, the tail, and
// a state that one instance saves and another loads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "params/param_texts.h"
#include "params/parameters.h"
#include "test_module.h"
#include "tools/host/vst3_host.h"

using namespace vst3host;
using params::kNumParams;
using params::kTable;

namespace {

// The id one past the table: ids equal list indices and the bypass is expected at index
// kNumParams, so this literal has to move when the table grows, and with it the unknown id 22 in
// the typed texts below.
constexpr v3_param_id kBypass = 21;
constexpr double kRate = 44100.0;

Module& module() { return testModule(); }

// The class id as hosts print it: on Windows the bytes are a GUID in the system's own order.
std::string classIdText(const v3_tuid id) {
  char text[40];
#if defined(_WIN32)
  // A Windows GUID keeps its first three fields, of four, two and two bytes, low byte first.
  // Printing bytes 3 2 1 0, 5 4, 7 6 turns them round, so one expected string serves both systems
  // although the stored bytes differ.
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X", id[3], id[2], id[1], id[0],
                id[5], id[4], id[7], id[6]);
#else
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X", id[0], id[1], id[2], id[3],
                id[4], id[5], id[6], id[7]);
#endif
  // The first eight bytes took 16 characters, so byte i starts at 2 * i. Byte 15 fills places 30
  // and 31 and the terminator lands at 32, inside the 40.
  for (int i = 8; i < 16; ++i) std::snprintf(text + 2 * i, sizeof text - 2 * i, "%02X", id[i]);
  return text;
}

std::string ascii(const int16_t* text) {
  char out[256];
  vst3::copyAscii(text, out, sizeof out);
  return out;
}

// A fixed stereo signal in [-0.5, 0.5), exact in floats.
struct Signal {
  explicit Signal(int32_t frames) : left(frames), right(frames) {
    for (int32_t k = 0; k < frames; ++k) {
      // The LL suffix keeps the product in 64 bits; in 32 it would overflow from k = 2
      // (2207030490). For k = 0 the left sample is (12345 - 32768) / 65536, about -0.312. The odd
      // multiplier means that no value comes back within 65536 frames, so a sample read from the
      // wrong frame shows. Numerators of 16 bits divided by a power of two fit a float without
      // rounding.
      left[k] = static_cast<float>(((k * 1103515245LL + 12345) % 65536 - 32768) / 65536.0);
      right[k] = static_cast<float>(((k * 69069LL + 1) % 65536 - 32768) / 65536.0);
    }
  }
  std::vector<float> left, right;
};

// One parameter change at a frame counted from the start of the signal, not of a block, with its
// normalized value. Lists of these must be in order of frame, because render() walks them once
// with a single cursor.
struct Change {
  int32_t frame;
  v3_param_id id;
  double value;
};

// Gives every test a fresh instance that is created but not started, so a test can set parameters
// or load a state first; tests that process audio call start() themselves. The module behind the
// instances is shared by the whole program.
class PluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a module
    // that is not there.
    ASSERT_NE(module().factory(), nullptr) << "the module at " << QZ_VST3_BUNDLE << " did not load";
    ASSERT_TRUE(plugin.create(module(), error)) << error;
  }

  // ASSERT_TRUE needs a function that returns void, and when it fails it leaves this helper, not
  // the test that called it.
  void start(Instance& instance) { ASSERT_TRUE(instance.start(kRate, 4096, error)) << error; }

  // Renders the signal in blocks of `block` frames. Each change goes into the queue of the block
  // it falls in, at its offset, or, with `split`, ends the block there and is set through the
  // controller before the next one: the same sound if the plug-in applies changes where they fall.
  std::vector<float> render(Instance& instance, const Signal& in, int32_t block,
                            const std::vector<Change>& changes, bool split = false,
                            double tempo = 120.0) {
    const int32_t frames = static_cast<int32_t>(in.left.size());
    // process() is handed pointers to non-const floats, so the signal is copied and the caller's
    // one can be rendered again for a comparison.
    std::vector<float> inL = in.left, inR = in.right, outL(frames), outR(frames);
    size_t next = 0;
    for (int32_t pos = 0; pos < frames;) {
      int32_t n = std::min(block, frames - pos);
      ParameterChanges queue;
      // A change at exactly pos + n belongs to the next block. With blocks of 2048, frame 2047 is
      // queued at offset 2047 of the first block and frame 2048 at offset 0 of the second.
      while (next < changes.size() && changes[next].frame < pos + n) {
        const Change& c = changes[next];
        // Shortens the block to end where the change falls. With changes at 0, 100 and 700 the
        // blocks begin at 0, 100 and 700. A change at pos itself does not cut, so n stays above
        // zero and the loop moves on; several changes at one frame are all set before the block
        // that starts there.
        if (split && c.frame > pos) {
          n = c.frame - pos;
          break;
        }
        if (split)
          instance.setNormalized(c.id, c.value);
        else
          queue.add(c.id, c.frame - pos, c.value);
        ++next;
      }
      float* inputs[2] = {inL.data() + pos, inR.data() + pos};
      float* outputs[2] = {outL.data() + pos, outR.data() + pos};
      // A block without changes gets a null queue, so both forms of the call are exercised. The
      // check is an EXPECT because the fatal ASSERT cannot be used in a function that returns a
      // value.
      EXPECT_EQ(instance.process(inputs, outputs, n, queue.empty() ? nullptr : &queue, tempo),
                V3_OK);
      pos += n;
    }
    std::vector<float> out;
    // Interleaves the result: frame k has its left sample at 2 * k and its right one at 2 * k + 1,
    // which the tests and firstDifference() rely on.
    for (int32_t k = 0; k < frames; ++k) out.insert(out.end(), {outL[k], outR[k]});
    return out;
  }

  // Compares bits, not values: 0.0 and -0.0 differ here, and a NaN equals the same NaN. Index 7 is
  // reported as frame 3, right. An empty string means alike. The numbers are printed with six
  // decimals, so two values that differ in their last bits may look the same in the message.
  static std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return "lengths differ";
    for (size_t k = 0; k < a.size(); ++k)
      if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0)
        return "frame " + std::to_string(k / 2) + (k % 2 ? " right: " : " left: ") +
               std::to_string(a[k]) + " against " + std::to_string(b[k]);
    return "";
  }

  // Goes through the controller, not a block's queue, so the value is set before the next
  // process() call.
  void setStep(Instance& instance, int32_t index, int32_t step) {
    instance.setNormalized(static_cast<v3_param_id>(index), params::stepToValue(index, step));
  }

  Instance plugin;
  std::string error;
};

}  // namespace

TEST_F(PluginTest, FactoryListsOneAudioEffectOfOurs) {
  v3_plugin_factory** factory = module().factory();
  v3_factory_info info = {};
  ASSERT_EQ(v3_cpp_obj(factory)->get_factory_info(factory, &info), V3_OK);
  EXPECT_STREQ(info.vendor, "Orvane");
  ASSERT_EQ(v3_cpp_obj(factory)->num_classes(factory), 1);
  v3_class_info one = {};
  ASSERT_EQ(v3_cpp_obj(factory)->get_class_info(factory, 0, &one), V3_OK);
  EXPECT_EQ(v3_cpp_obj(factory)->get_class_info(factory, 1, &one), V3_INVALID_ARG);
  // The same id on every system, so that a project saved on one opens on another.
  EXPECT_EQ(classIdText(one.class_id), "8EA26245A4A347D3B0A03EC1BC1E3F62");
  EXPECT_STREQ(one.category, "Audio Module Class");
  EXPECT_STREQ(one.name, "qz:Delay");

  v3_plugin_factory_2** factory2 = nullptr;
  v3_plugin_factory_3** factory3 = nullptr;
  // Each successful query hands out a reference of its own, which is why both are released further
  // down.
  ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_2_iid, &factory2), V3_OK);
  ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_3_iid, &factory3), V3_OK);
  v3_class_info_2 two = {};
  v3_class_info_3 three = {};
  ASSERT_EQ(v3_cpp_obj(factory2)->get_class_info_2(factory2, 0, &two), V3_OK);
  ASSERT_EQ(v3_cpp_obj(factory3)->get_class_info_utf16(factory3, 0, &three), V3_OK);
  for (const std::string& name : {std::string(two.name), ascii(three.name)})
    EXPECT_EQ(name, "qz:Delay");
  EXPECT_EQ(std::memcmp(two.class_id, one.class_id, 16), 0);
  EXPECT_EQ(std::memcmp(three.class_id, one.class_id, 16), 0);
  EXPECT_STREQ(two.sub_categories, "Fx|Delay");
  EXPECT_STREQ(three.sub_categories, "Fx|Delay");
  EXPECT_EQ(two.class_flags, 0u)
      << "the component and the controller are one object: not distributable";
  EXPECT_STREQ(two.version, QZ_VERSION);
  EXPECT_EQ(ascii(three.version), QZ_VERSION);
  EXPECT_EQ(ascii(three.vendor), "Orvane");
  v3_cpp_obj_unref(factory2);
  v3_cpp_obj_unref(factory3);

  // Another class id, or an interface the class does not have, makes nothing.
  void* made = reinterpret_cast<void*>(1);
  v3_tuid other = {};
  EXPECT_NE(v3_cpp_obj(factory)->create_instance(factory, other, v3_component_iid, &made), V3_OK);
  EXPECT_EQ(made, nullptr);
  made = reinterpret_cast<void*>(1);
  EXPECT_NE(v3_cpp_obj(factory)->create_instance(factory, one.class_id, v3_plugin_view_iid, &made),
            V3_OK);
  EXPECT_EQ(made, nullptr);
}

TEST_F(PluginTest, ModuleHasTheEntryPointsOfItsSystem) {
  EXPECT_NE(module().symbol("GetPluginFactory"), nullptr);
#if defined(_WIN32)
  EXPECT_NE(module().symbol("InitDll"), nullptr);
  EXPECT_NE(module().symbol("ExitDll"), nullptr);
  // Windows reaches DllMain through the image's entry point and not through an export, so the name
  // should not be found here.
  EXPECT_EQ(module().symbol("DllMain"), nullptr);
#else
  EXPECT_NE(module().symbol("ModuleEntry"), nullptr);
  EXPECT_NE(module().symbol("ModuleExit"), nullptr);
#endif
}

TEST_F(PluginTest, OneObjectAnswersForEveryFace) {
  EXPECT_TRUE(plugin.controllerIsComponent);
  v3_tuid controllerId = {};
  // A component with a separate controller would name that controller's class here. Refusing tells
  // the host to ask this same object for the controller interface.
  EXPECT_NE(v3_cpp_obj(plugin.component)->get_controller_class_id(plugin.component, controllerId),
            V3_OK);
  for (const uint8_t* iid :
       {v3_funknown_iid, v3_plugin_base_iid, v3_component_iid, v3_audio_processor_iid,
        v3_edit_controller_iid, v3_process_context_requirements_iid}) {
    v3_funknown** face = nullptr;
    EXPECT_EQ(v3_cpp_obj_query_interface(plugin.controller, iid, &face), V3_OK);
    ASSERT_NE(face, nullptr);
    v3_cpp_obj_unref(face);
  }
  v3_funknown** none = reinterpret_cast<v3_funknown**>(1);
  EXPECT_EQ(v3_cpp_obj_query_interface(plugin.processor, v3_plugin_view_iid, &none),
            V3_NO_INTERFACE);
  EXPECT_EQ(none, nullptr);
  v3_process_context_requirements** requirements = nullptr;
  ASSERT_EQ(v3_cpp_obj_query_interface(plugin.component, v3_process_context_requirements_iid,
                                       &requirements),
            V3_OK);
  // A host may leave out the context fields that a plug-in does not ask for, so host tempo mode
  // depends on this flag.
  EXPECT_TRUE(v3_cpp_obj(requirements)->get_process_context_requirements(requirements) &
              V3_PROCESS_CTX_NEED_TEMPO);
  v3_cpp_obj_unref(requirements);
  // The handler the host gave is let go when the host terminates the object.
  EXPECT_GT(plugin.handler.refs.load(), 0);
  // Terminating comes last, since the object is not to be used for anything else afterwards.
  EXPECT_EQ(v3_cpp_obj_terminate(plugin.component), V3_OK);
  EXPECT_EQ(plugin.handler.refs.load(), 0);
}

TEST_F(PluginTest, TakesOneStereoPairInAndOutOf32BitSamples) {
  v3_component* component = v3_cpp_obj(plugin.component);
  v3_audio_processor* processor = v3_cpp_obj(plugin.processor);
  for (int32_t direction : {V3_INPUT, V3_OUTPUT}) {
    EXPECT_EQ(component->get_bus_count(plugin.component, V3_AUDIO, direction), 1);
    EXPECT_EQ(component->get_bus_count(plugin.component, V3_EVENT, direction), 0);
    v3_bus_info bus = {};
    ASSERT_EQ(component->get_bus_info(plugin.component, V3_AUDIO, direction, 0, &bus), V3_OK);
    EXPECT_EQ(bus.channel_count, 2);
    EXPECT_EQ(bus.bus_type, V3_MAIN);
    EXPECT_TRUE(bus.flags & V3_DEFAULT_ACTIVE);
    EXPECT_EQ(component->get_bus_info(plugin.component, V3_AUDIO, direction, 1, &bus),
              V3_INVALID_ARG);
    v3_speaker_arrangement arrangement = 0;
    ASSERT_EQ(processor->get_bus_arrangement(plugin.processor, direction, 0, &arrangement), V3_OK);
    EXPECT_EQ(arrangement, vst3::kStereo);
  }
  struct Offer {
    v3_speaker_arrangement in, out;
    int32_t buses;
    bool taken;
  };
  // Besides plain stereo, the offers are mono on both sides, mono in with stereo out, two buses
  // each way, and three channels in. The last one contains both stereo speakers, so a check that
  // merely looked for left and right would wrongly take it.
  const Offer offers[] = {{vst3::kStereo, vst3::kStereo, 1, true},
                          {V3_SPEAKER_M, V3_SPEAKER_M, 1, false},
                          {V3_SPEAKER_M, vst3::kStereo, 1, false},
                          {vst3::kStereo, vst3::kStereo, 2, false},
                          {vst3::kStereo | V3_SPEAKER_C, vst3::kStereo, 1, false}};
  for (const Offer& offer : offers) {
    // Two entries, because one offer passes two buses and the plug-in may read that many.
    v3_speaker_arrangement in[2] = {offer.in, offer.in}, out[2] = {offer.out, offer.out};
    // Reduced to taken or not, so a refusal may use whichever result code it likes.
    EXPECT_EQ(processor->set_bus_arrangements(plugin.processor, in, offer.buses, out,
                                              offer.buses) == V3_OK,
              offer.taken)
        << offer.in << " -> " << offer.out << " on " << offer.buses << " bus(es)";
  }
  EXPECT_EQ(processor->can_process_sample_size(plugin.processor, V3_SAMPLE_32), V3_OK);
  EXPECT_NE(processor->can_process_sample_size(plugin.processor, V3_SAMPLE_64), V3_OK);
  EXPECT_EQ(processor->get_latency_samples(plugin.processor), 0u);
  // Asking for 64 bit samples has to fail at setup as well, for a host that skips the question
  // above.
  v3_process_setup doubles = {V3_REALTIME, V3_SAMPLE_64, 512, kRate};
  EXPECT_NE(processor->setup_processing(plugin.processor, &doubles), V3_OK);
}

TEST_F(PluginTest, ParametersAreTheTableAndTheBypass) {
  ASSERT_EQ(plugin.parameterCount(), kNumParams + 1);
  // Runs one past the table on purpose: index kNumParams is the bypass, which has no row in kTable
  // and is checked on its own.
  for (int32_t i = 0; i <= kNumParams; ++i) {
    v3_param_info info = {};
    ASSERT_TRUE(plugin.parameterInfo(i, info)) << i;
    EXPECT_EQ(info.param_id, static_cast<v3_param_id>(i));
    EXPECT_TRUE(info.flags & V3_PARAM_CAN_AUTOMATE);
    if (i == kNumParams) {
      EXPECT_EQ(ascii(info.title), "Bypass");
      EXPECT_EQ(info.step_count, 1);
      EXPECT_EQ(info.default_normalised_value, 0.0);
      EXPECT_TRUE(info.flags & V3_PARAM_IS_BYPASS);
      continue;
    }
    const params::ParamInfo& p = kTable[i];
    EXPECT_EQ(ascii(info.title), p.key);
    EXPECT_EQ(ascii(info.units), params::kTexts[i].unit) << p.key;
    // VST 3 counts the steps above the lowest value, so a switch with the values 0 and 1 has a
    // count of 1 and not 2.
    EXPECT_EQ(info.step_count, p.maxStep - p.minStep) << p.key;
    // The table's default is a float, widened to double without rounding, so an exact comparison
    // holds as long as the plug-in reports that same float.
    EXPECT_EQ(info.default_normalised_value, static_cast<double>(p.defaultValue)) << p.key;
    EXPECT_EQ(plugin.normalized(info.param_id), static_cast<double>(p.defaultValue)) << p.key;
    const bool choice = p.display == params::Display::Factor || p.display == params::Display::OnOff;
    EXPECT_EQ((info.flags & V3_PARAM_IS_LIST) != 0, choice) << p.key;
    EXPECT_FALSE(info.flags & V3_PARAM_IS_BYPASS) << p.key;
  }
  v3_param_info past = {};
  EXPECT_FALSE(plugin.parameterInfo(kNumParams + 1, past));
  EXPECT_FALSE(plugin.parameterInfo(-1, past));
}

// Every step of every parameter: the editor's text, which reads back as a step of the same text
// (the same step, except where whole hertz name two neighbouring steps of a cut), and the plain
// value, which converts back to the same normalized value.
TEST_F(PluginTest, EveryStepsTextAndPlainValueReadBackAsThatStep) {
  v3_edit_controller* controller = v3_cpp_obj(plugin.controller);
  for (int32_t i = 0; i < kNumParams; ++i) {
    const v3_param_id id = static_cast<v3_param_id>(i);
    int failures = 0;
    // Stops after three failures of one parameter, so that a broken conversion does not print a
    // message for each of thousands of steps.
    for (int32_t step = kTable[i].minStep; step <= kTable[i].maxStep && failures < 3; ++step) {
      const double value = params::stepToValue(i, step);
      char editor[64];
      params::formatEditorText(i, step, editor, sizeof editor);
      const std::string text = plugin.text(id, value);
      // Lies outside the normalized range of 0 to 1, so a parse that leaves it untouched cannot
      // pass for a value.
      double read = -1.0;
      const bool parsed = plugin.parse(id, text, read);
      const bool wholeHertz = i == params::kLowFreq || i == params::kHighFreq;
      // The two cut frequencies are shown in whole hertz, where neighbouring steps can share a
      // text. Such a text may read back as either step, provided that step prints the same text
      // again.
      const bool readBack = read == value || (wholeHertz && plugin.text(id, read) == text);
      const double plain = controller->normalised_parameter_to_plain(plugin.controller, id, value);
      // Compared exactly below: going to plain and back must give the same double, or a host that
      // stores plain values would slowly shift the parameter.
      const double back = controller->plain_parameter_to_normalised(plugin.controller, id, plain);
      const bool ok = text == editor && parsed && readBack && back == value;
      if (!ok) ++failures;
      EXPECT_TRUE(ok) << kTable[i].key << " step " << step << ": text '" << text << "' (editor '"
                      << editor << "') reads " << read << ", plain " << plain << " back " << back
                      << ", against " << value;
    }
  }
}

// clang-format off
TEST_F(PluginTest, TextsAndPlainValuesInTheEditorsUnits) {
  struct Case {
    int32_t index;
    int32_t step;
    const char* text;
    double plain;
  };
  // The plain value is not always the number in the text. Step 5000 of DelayL is 500.0 both ways,
  // but step 171 of LowFreq reads "1002" and is plain 171, the step itself, and the lowest Output
  // step reads "-Inf." and is plain -36.1.
  const Case cases[] = {
      {params::kDelayL, 5000, "500.0", 500.0},   {params::kFactorL, 11, "3/4", 11},
      {params::kFactorR, 12, "1", 12},           {params::kFeedbkL, 40, "40", 40},
      {params::kLowFreq, 0, "OFF", 0},           {params::kLowFreq, 171, "1002", 171},
      {params::kHighFreq, 301, "OFF", 301},      {params::kLowQ, 71, "0.71", 0.71},
      {params::kOutput, -361, "-Inf.", -36.1},   {params::kOutput, -72, "-7.2", -7.2},
      {params::kUseTempo, 1, "Man", 1},          {params::kTempo, 1333, "133.3", 133.3},
      {params::kLink, 0, "Off", 0},              {params::kMuteInpt, 1, "Delay", 1},
  };
  v3_edit_controller* controller = v3_cpp_obj(plugin.controller);
  for (const Case& c : cases) {
    const v3_param_id id = static_cast<v3_param_id>(c.index);
    const double value = params::stepToValue(c.index, c.step);
    EXPECT_EQ(plugin.text(id, value), c.text) << kTable[c.index].key << " " << c.step;
    // Tenths and hundredths have no exact binary form, so the plain value gets a small tolerance.
    // The way back is compared exactly, since it has to land on the step's own value.
    EXPECT_NEAR(controller->normalised_parameter_to_plain(plugin.controller, id, value), c.plain, 1e-9);
    EXPECT_EQ(controller->plain_parameter_to_normalised(plugin.controller, id, c.plain), value);
  }
  EXPECT_EQ(plugin.text(kBypass, 1.0), "On");
  EXPECT_EQ(plugin.text(kBypass, 0.0), "Off");
  // clang-format on

  // What a host's user types: the unit may follow, names in any case; nothing else is a value.
  struct Typed {
    v3_param_id id;
    const char* text;
    bool read;
    double value;
  };
  // Some of these are other spellings than the plug-in prints: "1/1" reads as Factor step 12,
  // whose own text is "1". "host" is the last UseTempo step, 2, and so 1.0, while "Man" is step 1.
  const Typed typed[] = {
      {params::kDelayL, "250 ms", true, params::stepToValue(params::kDelayL, 2500)},
      {params::kHighFreq, "off", true, 1.0},
      {params::kOutput, "-inf.", true, 0.0},
      {params::kUseTempo, "host", true, 1.0},
      {params::kFactorL, "1/1", true, params::stepToValue(params::kFactorL, 12)},
      {params::kFeedbkL, "lots", false, 0.0},
      {kBypass, "on", true, 1.0},
      {22, "1", false, 0.0},
  };
  for (const Typed& t : typed) {
    double value = -1.0;
    EXPECT_EQ(plugin.parse(t.id, t.text, value), t.read) << t.text;
    // After a refusal the value is not looked at, so parse() promises nothing about it.
    if (t.read) {
      EXPECT_EQ(value, t.value) << t.text;
    }
  }
  // Values a host should not send still name a step of the range.
  EXPECT_EQ(plugin.text(params::kDelayL, 7.0), "4000.0");
  // 7.0 is held to the top of the range, 4000.0 ms. A NaN compares false with everything and would
  // slip through a plain pair of range checks; here it has to come out as the lowest step.
  EXPECT_EQ(plugin.text(params::kDelayL, std::nan("")), "0.1");
}

TEST_F(PluginTest, ChangesInsideABlockApplyWhereTheyFall) {
  Instance split;
  ASSERT_TRUE(split.create(module(), error)) << error;
  start(plugin);
  start(split);
  const Signal in(6000);
  // Chosen for the edges of blocks of 2048: 2047 is the last frame of the first block and 2048 the
  // first of the second, two changes share frame 700, and 5000 falls at offset 904 of the third,
  // shorter block.
  const std::vector<Change> changes = {
      {0, params::kUseTempo, 0.0},                                      // delays as set
      {0, params::kDelayL, params::stepToValue(params::kDelayL, 100)},  // 441 frames
      {100, params::kFeedbkL, params::stepToValue(params::kFeedbkL, 80)},
      {700, params::kDelayL, params::stepToValue(params::kDelayL, 37)},
      {700, params::kMixR, params::stepToValue(params::kMixR, 100)},
      {1500, kBypass, 1.0},
      {1901, kBypass, 0.0},
      {2047, params::kOutput, params::stepToValue(params::kOutput, -100)},
      {2048, params::kOutput, params::stepToValue(params::kOutput, 30)},
      {5000, params::kLowFreq, params::stepToValue(params::kLowFreq, 200)},
  };
  const std::vector<float> queued = render(plugin, in, 2048, changes);
  // The second instance gets the same changes at the starts of shortened blocks. Equal bits mean
  // that the queue's offsets are kept to the frame.
  const std::vector<float> atBlockStarts = render(split, in, 2048, changes, true);
  EXPECT_EQ(firstDifference(queued, atBlockStarts), "");
  // Bypassed from frame 1500 to 1900: the input itself.
  for (int32_t k = 1500; k < 1901; ++k) ASSERT_EQ(queued[2 * k], in.left[k]) << k;
  // The first frame after the bypass ends must already differ from the input, which fixes the
  // other end of the range.
  EXPECT_NE(queued[2 * 1901 + 1], in.right[1901]);
  // Several points of one queue, one for an id we do not have, and a call of no frames that
  // brings changes alone.
  ParameterChanges queue;
  // The later point of the queue wins: FeedbkR ends at 99, not 10. The offsets lie past the end of
  // a block of no frames and must still count, and the id 1000 has to be passed over without
  // failing the call.
  queue.add(params::kFeedbkR, 0, params::stepToValue(params::kFeedbkR, 10));
  queue.add(params::kFeedbkR, 3, params::stepToValue(params::kFeedbkR, 99));
  queue.add(1000, 1, 0.5);
  float* none[2] = {nullptr, nullptr};
  EXPECT_EQ(plugin.process(none, none, 0, &queue, 120.0), V3_OK);
  EXPECT_EQ(plugin.normalized(params::kFeedbkR), params::stepToValue(params::kFeedbkR, 99));
}

TEST_F(PluginTest, RendersAlikeInAnyBlockLengthAndInPlace) {
  start(plugin);
  const Signal in(9000);
  const std::vector<Change> settings = {
      {0, params::kUseTempo, 0.0},
      {0, params::kDelayL, params::stepToValue(params::kDelayL, 333)},
      {0, params::kDiffAmnt, params::stepToValue(params::kDiffAmnt, 60)},
      {0, params::kHighFreq, params::stepToValue(params::kHighFreq, 180)}};
  const std::vector<float> whole = render(plugin, in, 9000, settings);
  // Lengths that do not divide 9000, such as 37 (243 blocks and 9 frames over), leave a short last
  // block. Every length gets a new instance, because the echoes still held by a used one would
  // change the result.
  for (int32_t block : {1, 37, 512, 4096}) {
    Instance other;
    ASSERT_TRUE(other.create(module(), error)) << error;
    start(other);
    EXPECT_EQ(firstDifference(render(other, in, block, settings), whole), "")
        << "blocks of " << block;
  }
  Instance inPlace;
  ASSERT_TRUE(inPlace.create(module(), error)) << error;
  start(inPlace);
  std::vector<float> left = in.left, right = in.right;
  ParameterChanges queue;
  for (const Change& c : settings) queue.add(c.id, 0, c.value);
  // The same pointers serve as input and output, which a host may do, so the plug-in has to read a
  // frame's input before it writes that frame.
  float* buffers[2] = {left.data(), right.data()};
  ASSERT_EQ(inPlace.process(buffers, buffers, 9000, &queue, 120.0), V3_OK);
  std::vector<float> out;
  for (size_t k = 0; k < left.size(); ++k) out.insert(out.end(), {left[k], right[k]});
  EXPECT_EQ(firstDifference(out, whole), "") << "in place";
}

// An impulse's first echo on the wet left side: the delay the block used.
TEST_F(PluginTest, TheHostsTempoSetsTheDelaysInHostMode) {
  struct Case {
    int32_t mode;
    double tempo;  // 0: no process context
    int32_t echoFrame;
  };
  // DelayL 500.0 ms is 22050 frames; at 90 BPM a quarter of a beat is 166.7 ms, 7351 frames;
  // a host tempo equal to the Tempo step (120.0) rewrites nothing.
  const Case cases[] = {
      {2, 90.0, 7351}, {2, 120.0, 22050}, {2, 0.0, 22050}, {0, 90.0, 22050}, {1, 90.0, 22050}};
  for (const Case& c : cases) {
    Instance instance;
    ASSERT_TRUE(instance.create(module(), error)) << error;
    start(instance);
    setStep(instance, params::kUseTempo, c.mode);
    setStep(instance, params::kFactorL, 7);
    setStep(instance, params::kMixL, 100);
    setStep(instance, params::kMuteInpt, 1);
    setStep(instance, params::kFeedbkL, 0);
    setStep(instance, params::kXfeedR, 0);
    // Longer than the latest echo expected, at 22050, so a missing echo means a wrong delay and
    // not a signal that ended too early.
    Signal impulse(24000);
    std::fill(impulse.left.begin(), impulse.left.end(), 0.0f);
    std::fill(impulse.right.begin(), impulse.right.end(), 0.0f);
    impulse.left[0] = 1.0f;
    const std::vector<float> out = render(instance, impulse, 512, {}, false, c.tempo);
    int32_t first = -1;
    // Steps by two to look at left samples alone and stops at the first above half the impulse.
    // Without an echo the result stays -1, which matches no case.
    for (size_t k = 0; k < out.size() && first < 0; k += 2)
      if (out[k] > 0.5f) first = static_cast<int32_t>(k / 2);
    EXPECT_EQ(first, c.echoFrame) << "mode " << c.mode << " at " << c.tempo << " BPM";
  }
}

TEST_F(PluginTest, BypassIsTheEffectsOwnAndPassesTheInput) {
  start(plugin);
  plugin.setNormalized(kBypass, 1.0);
  EXPECT_EQ(plugin.normalized(kBypass), 1.0);
  const Signal in(3000);
  const std::vector<float> out = render(plugin, in, 512, {});
  // Starts at frame 0, so a bypass set before the first block has to act at once, without a fade
  // or a delay.
  for (size_t k = 0; k < in.left.size(); ++k) {
    ASSERT_EQ(out[2 * k], in.left[k]) << k;
    ASSERT_EQ(out[2 * k + 1], in.right[k]) << k;
  }
  plugin.setNormalized(kBypass, 0.0);
  EXPECT_EQ(plugin.normalized(kBypass), 0.0);
}

TEST_F(PluginTest, TheTailFollowsTheFeedback) {
  start(plugin);
  v3_audio_processor* processor = v3_cpp_obj(plugin.processor);
  // Keeps the delays as set, so the tail does not hang on the tempo that a host last sent.
  setStep(plugin, params::kUseTempo, 0);
  setStep(plugin, params::kFeedbkL, 0);
  setStep(plugin, params::kFeedbkR, 0);
  setStep(plugin, params::kXfeedL, 0);
  setStep(plugin, params::kXfeedR, 0);
  const uint32_t once = processor->get_tail_samples(plugin.processor);
  EXPECT_GE(once, 22050u);  // one pass through the 500 ms lines
  EXPECT_LT(once, 44100u);
  setStep(plugin, params::kFeedbkL, 90);
  const uint32_t longer = processor->get_tail_samples(plugin.processor);
  // At a feedback of 0.9 about a third of the level is left after ten passes (0.9 to the tenth is
  // 0.35), so a tail of ten passes would cut off sound that is still there.
  EXPECT_GT(longer, 10 * once);
  EXPECT_NE(longer, vst3::kInfiniteTail);
  // At full feedback the echo does not decay, so no number of samples is right and the constant
  // for an endless tail is expected.
  setStep(plugin, params::kFeedbkL, 100);
  EXPECT_EQ(processor->get_tail_samples(plugin.processor), vst3::kInfiniteTail);
}

TEST_F(PluginTest, AStateSavedByOneInstanceLoadsIntoAnother) {
  const int32_t steps[][2] = {{params::kDelayL, 777}, {params::kFeedbkL, 66},
                              {params::kUseTempo, 0}, {params::kDiffAmnt, 30},
                              {params::kLowFreq, 90}, {params::kOutput, -361}};
  for (const auto& s : steps) setStep(plugin, s[0], s[1]);
  plugin.setNormalized(kBypass, 1.0);
  MemoryStream component, controller;
  ASSERT_TRUE(plugin.saveState(component, controller));
  ASSERT_GT(component.bytes.size(), 10u);

  // Read in pieces of three bytes, as a host's stream may give it.
  Instance other;
  ASSERT_TRUE(other.create(module(), error)) << error;
  component.readLimit = 3;
  ASSERT_TRUE(other.loadState(component, controller));
  for (int32_t i = 0; i < kNumParams; ++i) {
    // Compared as steps, so a difference in the normalized value too small to change the step does
    // not count.
    EXPECT_EQ(params::valueToStep(i, static_cast<float>(other.normalized(i))),
              params::valueToStep(i, static_cast<float>(plugin.normalized(i))))
        << kTable[i].key;
  }
  EXPECT_EQ(other.normalized(kBypass), 1.0);

  // Both render alike from here, bypass off again.
  plugin.setNormalized(kBypass, 0.0);
  other.setNormalized(kBypass, 0.0);
  // The saved state has Output at its lowest step, "-Inf.", so without this change the renders
  // would compare silence with silence.
  setStep(plugin, params::kOutput, 0);
  setStep(other, params::kOutput, 0);
  start(plugin);
  start(other);
  // Long enough for the feedback to matter: 77.7 ms is about 3426 frames, so the left line goes
  // round some eight times.
  const Signal in(30000);
  // The order in which the two arguments are evaluated is not fixed, which does no harm as each
  // renders on its own instance.
  EXPECT_EQ(firstDifference(render(other, in, 512, {}), render(plugin, in, 512, {})), "");

  // What is not a state of ours, or is damaged, changes nothing.
  Instance third;
  ASSERT_TRUE(third.create(module(), error)) << error;
  // Nothing at all, bytes of some other format, a state cut short by one byte, and one of the
  // right length with a single bit changed.
  std::vector<std::vector<uint8_t>> refused = {
      {}, {'n', 'o', 'p', 'e'}, component.bytes, component.bytes};
  refused[2].resize(refused[2].size() - 1);
  refused[3][20] ^= 0x40;
  for (const std::vector<uint8_t>& bytes : refused) {
    MemoryStream bad, empty;
    bad.bytes = bytes;
    // One instance takes all four in turn and was never set, so a value that a refused state left
    // behind shows up as a departure from the defaults.
    EXPECT_FALSE(third.loadState(bad, empty)) << bytes.size() << " bytes";
    for (int32_t i = 0; i < kNumParams; ++i)
      EXPECT_EQ(third.normalized(i), static_cast<double>(kTable[i].defaultValue)) << kTable[i].key;
  }
}
