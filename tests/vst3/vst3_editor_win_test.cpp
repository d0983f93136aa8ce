// The VST 3 view of the real module under Wine: it opens in the host's HWND and closes again,
// the editor's gestures reach the host's handler as beginEdit, performEdit and endEdit (the
// Bypass button as the host's bypass parameter), and a host's changes show in the editor.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "controls/push_button.h"
#include "editor/editor_ids.h"
#include "params/parameters.h"
#include "test_module.h"
#include "tools/host/editor_host.h"
#include "tools/host/vst3_editor_window.h"
#include "tools/host/vst3_host.h"

using namespace vst3host;
using namespace editor_ids;

namespace {

constexpr v3_param_id kBypass = 21;

Module& module() { return testModule(); }

std::string textOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Empty when every performEdit lies inside a begin and an end of its parameter, each begin is
// ended once and nothing is left begun; else the first breach.
std::string gestureBreach(const std::vector<EditCall>& calls) {
  std::set<v3_param_id> open;
  for (size_t i = 0; i < calls.size(); ++i) {
    const EditCall& call = calls[i];
    const std::string at = " (call " + std::to_string(i) + ", parameter " +
                           std::to_string(call.id) + ")";
    if (call.kind == EditCall::Begin && !open.insert(call.id).second) return "begun twice" + at;
    if (call.kind == EditCall::End && open.erase(call.id) == 0) return "ended without a begin" + at;
    if (call.kind == EditCall::Perform && open.count(call.id) == 0)
      return "performed outside a gesture" + at;
  }
  return open.empty() ? "" : "left begun: parameter " + std::to_string(*open.begin());
}

class Vst3Editor : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(module().factory(), nullptr) << QZ_VST3_BUNDLE;
    ASSERT_TRUE(plugin.create(module(), error)) << error;
    ASSERT_TRUE(plugin.start(44100.0, 512, error)) << error;
  }
  void TearDown() override { closeVst3Editor(window); }

  void open() {
    ASSERT_TRUE(openVst3Editor(plugin, window, error)) << error;
    ASSERT_EQ(window.attachResult, V3_OK);
    ASSERT_NE(window.editor, nullptr);
    pumpMessages(100);
  }
  HWND control(int id) { return GetDlgItem(window.editor, id); }
  int32_t step(int32_t index) {
    return params::valueToStep(index, static_cast<float>(
                                          plugin.normalized(static_cast<v3_param_id>(index))));
  }

  Instance plugin;
  Vst3EditorWindow window;
  std::string error;
};

}  // namespace

TEST_F(Vst3Editor, OpensInTheHostsWindowAndClosesAgain) {
  open();
  v3_plugin_view* view = v3_cpp_obj(window.view);
  EXPECT_EQ(view->is_platform_type_supported(window.view, "HWND"), V3_TRUE);
  EXPECT_NE(view->is_platform_type_supported(window.view, "X11EmbedWindowID"), V3_TRUE);
  EXPECT_EQ(window.size.right - window.size.left, 506);
  EXPECT_EQ(window.size.bottom - window.size.top, 381);
  EXPECT_EQ(view->can_resize(window.view), V3_FALSE);
  RECT client = {};
  GetClientRect(window.editor, &client);
  EXPECT_EQ(client.right, 506);
  EXPECT_EQ(client.bottom, 381);
  EXPECT_TRUE(IsWindowVisible(window.editor));
  EXPECT_EQ(GetParent(window.editor), window.frame);
  EXPECT_EQ(textOf(control(kFeedbkBoxL)), "40");
  // One view at a time.
  EXPECT_EQ(v3_cpp_obj(plugin.controller)->create_view(plugin.controller, "editor"), nullptr);

  HWND editor = window.editor;
  EXPECT_EQ(view->removed(window.view), V3_OK);
  EXPECT_FALSE(IsWindow(editor));
  // Another window type is refused and makes nothing; the system's own opens again.
  EXPECT_NE(view->attached(window.view, window.frame, "X11EmbedWindowID"), V3_OK);
  EXPECT_EQ(GetWindow(window.frame, GW_CHILD), nullptr);
  EXPECT_EQ(view->attached(window.view, window.frame, "HWND"), V3_OK);
  window.editor = GetWindow(window.frame, GW_CHILD);
  EXPECT_NE(window.editor, nullptr);
  closeVst3Editor(window);

  // Released, the view lets the next one be made.
  v3_plugin_view** next = v3_cpp_obj(plugin.controller)->create_view(plugin.controller, "editor");
  ASSERT_NE(next, nullptr);
  v3_cpp_obj_unref(next);
  EXPECT_EQ(v3_cpp_obj(plugin.controller)->create_view(plugin.controller, "no such view"), nullptr);
}

TEST_F(Vst3Editor, GesturesReachTheHostsHandler) {
  open();
  plugin.handler.calls.clear();
  // Link is on: the drag holds FeedbkL and its partner FeedbkR from the press to the release.
  dragControl(control(kFeedbkSliderL), 60, 8, 20, 0, 20);
  pumpMessages(30);
  const std::vector<EditCall> drag = plugin.handler.calls;
  EXPECT_EQ(gestureBreach(drag), "");
  ASSERT_GE(drag.size(), 6u);
  EXPECT_EQ(drag.front().kind, EditCall::Begin);
  EXPECT_EQ(drag.back().kind, EditCall::End);
  std::set<v3_param_id> performed;
  for (const EditCall& call : drag)
    if (call.kind == EditCall::Perform) performed.insert(call.id);
  EXPECT_EQ(performed, (std::set<v3_param_id>{params::kFeedbkL, params::kFeedbkR}));
  EXPECT_EQ(step(params::kFeedbkL), 60);
  EXPECT_EQ(step(params::kFeedbkR), 60);
  // The last value the host heard is the plug-in's.
  for (auto it = drag.rbegin(); it != drag.rend(); ++it) {
    if (it->kind != EditCall::Perform || it->id != params::kFeedbkL) continue;
    EXPECT_EQ(it->value, plugin.normalized(params::kFeedbkL));
    break;
  }

  // The Bypass button is the host's bypass parameter.
  plugin.handler.calls.clear();
  clickControl(control(kBypassButton), 10, 10);
  pumpMessages(30);
  ASSERT_EQ(plugin.handler.calls.size(), 3u);
  EXPECT_EQ(gestureBreach(plugin.handler.calls), "");
  EXPECT_EQ(plugin.handler.calls[1].id, kBypass);
  EXPECT_EQ(plugin.handler.calls[1].value, 1.0);
  EXPECT_EQ(plugin.normalized(kBypass), 1.0);
}

TEST_F(Vst3Editor, TheHostsChangesShowInTheEditor) {
  open();
  plugin.setNormalized(params::kFeedbkL, params::stepToValue(params::kFeedbkL, 77));
  plugin.setNormalized(params::kMuteInpt, 1.0);
  plugin.setNormalized(kBypass, 1.0);
  pumpMessages(200);  // the view's idle timer runs on this thread
  EXPECT_EQ(textOf(control(kFeedbkBoxL)), "77");
  EXPECT_EQ(textOf(control(kMuteButton)), "Delay");
  EXPECT_EQ(SendMessageA(control(kBypassButton), PUSHBTNM_GETLATCH, 0, 0), 1);
  EXPECT_TRUE(plugin.handler.calls.empty()) << "the host's own changes are not told back to it";
}

TEST_F(Vst3Editor, TheEditorsOwnChangesMarkTheProjectChanged) {
  open();
  pumpMessages(100);
  EXPECT_EQ(plugin.handler.dirtyMarks, 0) << "opening changes nothing the host keeps";
  // The Setup button changes no step the host knows as a value, but the state it saves.
  clickControl(control(kSetupButton), 10, 10);
  pumpMessages(100);
  EXPECT_EQ(plugin.handler.dirtyMarks, 1);
  // What the host saves is what it knows; a host's own change is no change of the editor's.
  vst3host::MemoryStream component, controller;
  ASSERT_TRUE(plugin.saveState(component, controller));
  plugin.setNormalized(params::kFeedbkL, params::stepToValue(params::kFeedbkL, 12));
  pumpMessages(100);
  EXPECT_EQ(plugin.handler.dirtyMarks, 1);
  clickControl(control(kSetupButton), 10, 10);
  pumpMessages(100);
  EXPECT_EQ(plugin.handler.dirtyMarks, 2);
}
