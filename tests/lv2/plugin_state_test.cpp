// The plug-in's side of its editor, through the descriptor as a host drives it: the host's
// bypass port, and the editor's state kept for the UI (sent back on request and after a
// restore, saved and restored through the state interface), with messages that do not fit
// ignored without reading past them.
#include <gtest/gtest.h>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "lv2/port_table.h"
#include "test_host_lv2.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

using namespace params;
using namespace lv2ports;
using testhost::mapUri;

namespace {

constexpr uint32_t kFrames = 64;
constexpr uint32_t kEditorStateMax = 2048;

LV2_URID_Map uridMap = {nullptr, mapUri};
LV2_Feature mapFeature = {LV2_URID__map, &uridMap};
const LV2_Feature* features[] = {&mapFeature, nullptr};

// One instance with every port connected; the editor's ports and the bypass are the test's.
struct Plugin {
  Plugin() {
    for (int32_t i = 0; i < kNumParams; ++i) controls[i] = portValue(i, kTable[i].defaultStep);
    handle = d->instantiate(d, 48000.0, "", features);
    for (int32_t i = 0; i < kNumParams; ++i)
      d->connect_port(handle, kFirstControl + i, &controls[i]);
    for (uint32_t k = 0; k < 6; ++k) d->connect_port(handle, kPeakLeft + k, &outputs[k]);
    for (int c = 0; c < 2; ++c) {
      in[c].resize(kFrames);
      out[c].resize(kFrames);
      for (uint32_t k = 0; k < kFrames; ++k) in[c][k] = std::sin(0.3f * k + c);
      d->connect_port(handle, kInLeft + c, in[c].data());
      d->connect_port(handle, kOutLeft + c, out[c].data());
    }
    d->activate(handle);
  }
  ~Plugin() { d->cleanup(handle); }

  void connectEditor(size_t outCapacity = 8192) {
    editorIn.assign(8192, 0);
    editorOut.assign(outCapacity, 0);
    testhost::writeEditorMessage(uridMap, editorIn, nullptr, false);
    d->connect_port(handle, kEditorIn, editorIn.data());
    d->connect_port(handle, kEditorOut, editorOut.data());
  }
  // One run carrying a state (when not null) and a request (when asked); the states sent back.
  std::vector<std::string> run(const char* text = nullptr, bool get = false) {
    testhost::writeEditorMessage(uridMap, editorIn, text, get);
    return runAsWritten();
  }
  std::vector<std::string> runAsWritten() {
    if (!editorOut.empty()) testhost::clearOutputSequence(editorOut);
    d->run(handle, kFrames);
    return editorOut.empty() ? std::vector<std::string>() : testhost::editorReplies(editorOut);
  }
  const LV2_State_Interface* state() const {
    return static_cast<const LV2_State_Interface*>(d->extension_data(LV2_STATE__interface));
  }

  const LV2_Descriptor* d = lv2_descriptor(0);
  LV2_Handle handle = nullptr;
  float controls[kNumParams];
  float outputs[6] = {};
  std::vector<float> in[2], out[2];
  std::vector<uint8_t> editorIn, editorOut;
};

struct BypassCase {
  const char* what;
  bool connected;
  float enabled;
  bool passesThrough;
};

TEST(Lv2PluginBypass, TheEnabledPortBypassesBelowOrAtZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const BypassCase cases[] = {
      {"unconnected", false, 0.0f, false}, {"enabled", true, 1.0f, false},
      {"not a number", true, nan, false},  {"off", true, 0.0f, true},
      {"below zero", true, -1.0f, true},
  };
  for (const BypassCase& c : cases) {
    Plugin p;
    float enabled = c.enabled;
    if (c.connected) p.d->connect_port(p.handle, kEnabled, &enabled);
    p.run();
    bool same = true;
    for (int ch = 0; ch < 2; ++ch)
      for (uint32_t k = 0; k < kFrames; ++k) same = same && p.out[ch][k] == p.in[ch][k];
    EXPECT_EQ(same, c.passesThrough) << c.what;
  }
}

TEST(Lv2PluginEditorState, KeptAndSentBackOnlyWhenAskedFor) {
  Plugin p;
  p.connectEditor();
  EXPECT_EQ(p.run(nullptr, true), std::vector<std::string>{""}) << "a fresh plug-in keeps no state";
  EXPECT_TRUE(p.run("state one\n").empty()) << "a state kept is not echoed";
  EXPECT_TRUE(p.run().empty());
  EXPECT_EQ(p.run(nullptr, true), std::vector<std::string>{"state one\n"});
  EXPECT_TRUE(p.run().empty()) << "one answer per request";
  // A state and a request in one run: the answer is the state of that run.
  EXPECT_EQ(p.run("state two\n", true), std::vector<std::string>{"state two\n"});
}

TEST(Lv2PluginEditorState, AnswerWaitsForRoomOnTheNotifyPort) {
  Plugin p;
  p.connectEditor(64);
  const std::string big(1000, 'x');
  p.run(big.c_str());
  EXPECT_TRUE(p.run(nullptr, true).empty());
  p.editorOut.assign(4096, 0);
  p.d->connect_port(p.handle, kEditorOut, p.editorOut.data());
  EXPECT_EQ(p.run(), std::vector<std::string>{big});
}

// A store and a retrieve over a map, as a host's project file holds the plug-in's state.
struct SavedState {
  std::map<LV2_URID, std::pair<std::string, LV2_URID>> values;  // bytes, type
  static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size,
                                uint32_t type, uint32_t) {
    static_cast<SavedState*>(h)->values[key] = {std::string(static_cast<const char*>(value), size),
                                                type};
    return LV2_STATE_SUCCESS;
  }
  static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags) {
    auto& values = static_cast<SavedState*>(h)->values;
    auto it = values.find(key);
    if (it == values.end()) return nullptr;
    *size = it->second.first.size();
    *type = it->second.second;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return it->second.first.data();
  }
};

TEST(Lv2PluginEditorState, SavedWithTheProjectAndSentToTheUiAfterARestore) {
  SavedState saved;
  {
    Plugin p;
    p.connectEditor();
    p.state()->save(p.handle, SavedState::store, &saved, 0, nullptr);
    EXPECT_TRUE(saved.values.empty()) << "nothing to save before an editor gave a state";
    p.run("qzDelay editor state 1\nactiveSetup 1\n");
    p.state()->save(p.handle, SavedState::store, &saved, 0, nullptr);
  }
  const LV2_URID key = mapUri(nullptr, testhost::kEditorStateKey);
  ASSERT_EQ(saved.values.count(key), 1u);
  EXPECT_EQ(saved.values[key].second, mapUri(nullptr, LV2_ATOM__String));

  Plugin q;
  q.connectEditor();
  q.run("an older state\n");
  q.state()->restore(q.handle, SavedState::retrieve, &saved, 0, nullptr);
  EXPECT_EQ(q.run(), std::vector<std::string>{"qzDelay editor state 1\nactiveSetup 1\n"})
      << "an open editor is told of the restored state";
  EXPECT_TRUE(q.run().empty());

  // A preset of the parameters alone (no state of the editor) leaves the kept one.
  SavedState none;
  q.state()->restore(q.handle, SavedState::retrieve, &none, 0, nullptr);
  EXPECT_EQ(q.run(nullptr, true),
            std::vector<std::string>{"qzDelay editor state 1\nactiveSetup 1\n"});
}

// Writes a sequence of one event holding raw atom bytes into an input buffer of exactly the
// sequence's size, so that the sanitizers catch any read past it.
std::vector<uint8_t> oneEventSequence(const std::vector<uint8_t>& body, uint32_t claimedBodySize) {
  const uint32_t eventBytes = sizeof(LV2_Atom_Event) + ((body.size() - sizeof(LV2_Atom) + 7) & ~7u);
  std::vector<uint8_t> buffer(sizeof(LV2_Atom_Sequence) + eventBytes, 0);
  LV2_Atom_Sequence* seq = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
  seq->atom.type = mapUri(nullptr, LV2_ATOM__Sequence);
  seq->atom.size = sizeof(LV2_Atom_Sequence_Body) + eventBytes;
  LV2_Atom_Event* event = reinterpret_cast<LV2_Atom_Event*>(seq + 1);
  std::memcpy(&event->body, body.data(), body.size());
  event->body.size = claimedBodySize;
  return buffer;
}

// The bytes of a patch:Set of the editor's state with a value atom of the given type and bytes.
std::vector<uint8_t> setObject(LV2_URID valueType, const std::string& valueBytes,
                               LV2_URID property) {
  std::vector<uint8_t> bytes(sizeof(LV2_Atom_Object) + 2 * sizeof(LV2_Atom_Property_Body) + 8 +
                             ((valueBytes.size() + 7) & ~size_t(7)));
  LV2_Atom_Object* object = reinterpret_cast<LV2_Atom_Object*>(bytes.data());
  object->atom.type = mapUri(nullptr, LV2_ATOM__Object);
  object->atom.size = static_cast<uint32_t>(bytes.size() - sizeof(LV2_Atom));
  object->body.otype = mapUri(nullptr, LV2_PATCH__Set);
  LV2_Atom_Property_Body* p = reinterpret_cast<LV2_Atom_Property_Body*>(object + 1);
  p->key = mapUri(nullptr, LV2_PATCH__property);
  p->value = {sizeof(LV2_URID), mapUri(nullptr, LV2_ATOM__URID)};
  *reinterpret_cast<LV2_URID*>(p + 1) = property;
  p = reinterpret_cast<LV2_Atom_Property_Body*>(reinterpret_cast<uint8_t*>(p + 1) + 8);
  p->key = mapUri(nullptr, LV2_PATCH__value);
  p->value = {static_cast<uint32_t>(valueBytes.size()), valueType};
  std::memcpy(p + 1, valueBytes.data(), valueBytes.size());
  return bytes;
}

TEST(Lv2PluginEditorState, MessagesThatDoNotFitAreIgnored) {
  const LV2_URID string = mapUri(nullptr, LV2_ATOM__String);
  const LV2_URID key = mapUri(nullptr, testhost::kEditorStateKey);
  const std::string good("new\n", 5);
  std::vector<uint8_t> headerOnly = setObject(string, good, key);
  headerOnly.resize(sizeof(LV2_Atom_Object));
  struct Case {
    const char* what;
    std::vector<uint8_t> object;
    int64_t sizeChange;  // added to the event's claimed body size
  };
  const std::vector<Case> cases = {
      {"unterminated text", setObject(string, "new\n", key), 0},
      {"text longer than the kept state",
       setObject(string, std::string(kEditorStateMax, 'x') + '\0', key), 0},
      {"value of another type",
       setObject(mapUri(nullptr, LV2_ATOM__Int), std::string(4, '\0'), key), 0},
      {"another property", setObject(string, good, mapUri(nullptr, "urn:other#property")), 0},
      {"event claiming more than the sequence holds", setObject(string, good, key), 64},
      {"object cut short of its last property", setObject(string, good, key), -8},
      {"object header alone", headerOnly, 0},
  };
  for (const Case& c : cases) {
    Plugin p;
    p.connectEditor();
    p.run("kept\n");
    const uint32_t claimed = static_cast<uint32_t>(c.object.size() - sizeof(LV2_Atom) +
                                                   c.sizeChange);
    std::vector<uint8_t> message = oneEventSequence(c.object, claimed);
    p.d->connect_port(p.handle, kEditorIn, message.data());
    p.runAsWritten();
    p.d->connect_port(p.handle, kEditorIn, p.editorIn.data());
    EXPECT_EQ(p.run(nullptr, true), std::vector<std::string>{"kept\n"}) << c.what;
  }
  // The well-formed message of the same shape is taken.
  Plugin p;
  p.connectEditor();
  std::vector<uint8_t> object = setObject(string, good, key);
  std::vector<uint8_t> message = oneEventSequence(object, static_cast<uint32_t>(object.size() -
                                                                                sizeof(LV2_Atom)));
  p.d->connect_port(p.handle, kEditorIn, message.data());
  p.runAsWritten();
  p.d->connect_port(p.handle, kEditorIn, p.editorIn.data());
  EXPECT_EQ(p.run(nullptr, true), std::vector<std::string>{"new\n"});
}

}  // namespace
