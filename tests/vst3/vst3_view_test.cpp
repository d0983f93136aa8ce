// The view's life on Linux with an editor that records what it is asked: attached to the
// host's X11 window it opens the editor there, the host's run loop idles it through the timer
// the view registers and through the watch of the editor's event descriptor, and removing the
// view closes the editor and lets go of the run loop; the view holds the plug-in until the host
// releases it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "editor/plugin_editor.h"
#include "params/parameters.h"
#include "tools/host/vst3_host.h"
#include "vst3/delay_vst3.h"

namespace {

struct Record {
  int opens = 0, closes = 0, idles = 0, updates = 0, deleted = 0;
  void* parent = nullptr;
  bool opening = true;  // what open answers
  int fd = -1;          // the editor's event descriptor while open (a pipe's reading end)
};
Record record;

class RecordingEditor : public PluginEditor {
public:
  ~RecordingEditor() override { ++record.deleted; }
  int width() const override { return 506; }
  int height() const override { return 381; }
  bool open(void* parentWindow) override {
    ++record.opens;
    record.parent = parentWindow;
    isOpen = record.opening;
    return isOpen;
  }
  void close() override {
    ++record.closes;
    isOpen = false;
  }
  // Reads what has come, as the X11 editor's idle reads its events.
  void idle() override {
    ++record.idles;
    char bytes[64];
    if (record.fd >= 0)
      while (read(record.fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
      }
  }
  void postUpdate() override { ++record.updates; }
  int eventFd() const override { return isOpen ? record.fd : -1; }

private:
  bool isOpen = false;
};

PluginEditor* makeRecordingEditor(EditorEffect&) { return new RecordingEditor; }

void* const kHostWindow = reinterpret_cast<void*>(static_cast<uintptr_t>(0x3a00007));

class View : public ::testing::Test {
protected:
  void SetUp() override {
    record = Record();
    plugin = new DelayVst3(makeRecordingEditor);
    controller = reinterpret_cast<v3_edit_controller**>(&plugin->controllerFace);
  }
  void TearDown() override {
    if (plugin) plugin->release();
  }
  v3_plugin_view** createView() {
    return v3_cpp_obj(controller)->create_view(controller, "editor");
  }

  DelayVst3* plugin = nullptr;
  v3_edit_controller** controller = nullptr;
  vst3host::PlugFrame frame;
};

}  // namespace

TEST_F(View, AttachedItOpensTheEditorAndTheHostsRunLoopIdlesIt) {
  v3_plugin_view** view = createView();
  ASSERT_NE(view, nullptr);
  v3_plugin_view* calls = v3_cpp_obj(view);
  EXPECT_EQ(calls->is_platform_type_supported(view, "X11EmbedWindowID"), V3_TRUE);
  EXPECT_NE(calls->is_platform_type_supported(view, "HWND"), V3_TRUE);
  EXPECT_NE(calls->attached(view, kHostWindow, "HWND"), V3_OK);
  EXPECT_EQ(record.opens, 0);

  ASSERT_EQ(calls->set_frame(view, frame.face()), V3_OK);
  ASSERT_EQ(calls->attached(view, kHostWindow, "X11EmbedWindowID"), V3_OK);
  EXPECT_EQ(record.opens, 1);
  EXPECT_EQ(record.parent, kHostWindow);
  ASSERT_EQ(frame.timers.size(), 1u);
  EXPECT_GE(frame.timers[0].milliseconds, 10u);
  EXPECT_LE(frame.timers[0].milliseconds, 50u);
  for (int i = 0; i < 3; ++i) frame.fireTimers();
  EXPECT_EQ(record.idles, 3);

  EXPECT_EQ(calls->removed(view), V3_OK);
  EXPECT_EQ(record.closes, 1);
  EXPECT_TRUE(frame.timers.empty());
  EXPECT_EQ(frame.runLoopRefs.load(), 0);
  frame.fireTimers();
  EXPECT_EQ(record.idles, 3);
  v3_cpp_obj_unref(view);
  EXPECT_EQ(record.closes, 1);
}

TEST_F(View, AFrameGivenLateStillBringsTheRunLoop) {
  v3_plugin_view** view = createView();
  ASSERT_NE(view, nullptr);
  // Without a frame the editor opens but nothing idles it.
  ASSERT_EQ(v3_cpp_obj(view)->attached(view, kHostWindow, "X11EmbedWindowID"), V3_OK);
  EXPECT_EQ(record.opens, 1);
  v3_cpp_obj(view)->set_frame(view, frame.face());
  ASSERT_EQ(frame.timers.size(), 1u);
  frame.fireTimers();
  EXPECT_EQ(record.idles, 1);
  // Released while attached: the editor closes and the timer goes with the view.
  v3_cpp_obj_unref(view);
  EXPECT_EQ(record.closes, 1);
  EXPECT_TRUE(frame.timers.empty());
}

TEST_F(View, TheViewHoldsThePlugInUntilTheHostReleasesIt) {
  v3_plugin_view** view = createView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(createView(), nullptr) << "one view at a time";
  plugin->release();  // the host lets the plug-in go before its view
  plugin = nullptr;
  EXPECT_EQ(record.deleted, 0);
  v3_view_rect size = {};
  ASSERT_EQ(v3_cpp_obj(view)->get_size(view, &size), V3_OK);
  EXPECT_EQ(size.right - size.left, 506);
  EXPECT_EQ(size.bottom - size.top, 381);
  v3_cpp_obj_unref(view);
  EXPECT_EQ(record.deleted, 1);
}

TEST_F(View, TheHostsChangesAskTheEditorToRedraw) {
  const int before = record.updates;
  v3_cpp_obj(controller)->set_parameter_normalised(controller, params::kFeedbkL, 0.5);
  v3_cpp_obj(controller)->set_parameter_normalised(controller, 21, 1.0);
  EXPECT_EQ(record.updates, before + 2);
}

TEST_F(View, TheEditorsOwnChangesMarkTheHostsProjectFromTheIdle) {
  vst3host::ComponentHandler handler;
  v3_cpp_obj(controller)->set_component_handler(controller, handler.face());
  v3_plugin_view** view = createView();
  ASSERT_NE(view, nullptr);
  v3_cpp_obj(view)->set_frame(view, frame.face());
  ASSERT_EQ(v3_cpp_obj(view)->attached(view, kHostWindow, "X11EmbedWindowID"), V3_OK);
  frame.fireTimers();
  EXPECT_EQ(handler.dirtyMarks, 0);
  plugin->editorState.activeSetup = 1;  // as the editor's Setup button leaves it
  frame.fireTimers();
  frame.fireTimers();
  EXPECT_EQ(handler.dirtyMarks, 1);
  // A loaded state is what the host knows.
  vst3host::MemoryStream saved;
  auto component = reinterpret_cast<v3_component**>(&plugin->componentFace);
  ASSERT_EQ(v3_cpp_obj(component)->get_state(component, saved.face()), V3_OK);
  plugin->editorState.activeSetup = 0;
  saved.position = 0;
  ASSERT_EQ(v3_cpp_obj(component)->set_state(component, saved.face()), V3_OK);
  frame.fireTimers();
  EXPECT_EQ(handler.dirtyMarks, 1);
  EXPECT_EQ(plugin->editorState.activeSetup, 1);
  v3_cpp_obj_unref(view);
  v3_cpp_obj(controller)->set_component_handler(controller, nullptr);
}

// A pipe as the editor's event descriptor: readable when written to, drained by the idle.
class EventView : public View {
protected:
  void SetUp() override {
    View::SetUp();
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    record.fd = ends[0];
  }
  void TearDown() override {
    View::TearDown();
    close(ends[0]);
    close(ends[1]);
  }
  void event() { ASSERT_EQ(write(ends[1], "e", 1), 1); }
  // A view given the host's frame, as hosts give it before they attach the view.
  v3_plugin_view** framedView() {
    v3_plugin_view** view = createView();
    if (view) v3_cpp_obj(view)->set_frame(view, frame.face());
    return view;
  }
  v3_result attach(v3_plugin_view** view) {
    return v3_cpp_obj(view)->attached(view, kHostWindow, "X11EmbedWindowID");
  }
  int ends[2] = {-1, -1};
};

TEST_F(EventView, TheEditorsEventsIdleItAsSoonAsTheyCome) {
  v3_plugin_view** view = framedView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(attach(view), V3_OK);
  ASSERT_EQ(frame.eventHandlers.size(), 1u);
  EXPECT_EQ(frame.eventHandlers[0].second, ends[0]);
  // Nothing to read: only the timer idles, about every 30 ms.
  frame.run(100);
  EXPECT_EQ(frame.eventCalls, 0);
  EXPECT_GE(record.idles, 1);
  EXPECT_LE(record.idles, 4);
  // An event idles the editor at once, once: its idle reads it.
  for (int i = 0; i < 3; ++i) {
    event();
    const int before = record.idles;
    frame.run(5);
    EXPECT_EQ(frame.eventCalls, i + 1);
    EXPECT_GE(record.idles, before + 1);
  }
  // Removed, the descriptor is watched no more; opened again, the new one is.
  ASSERT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
  EXPECT_TRUE(frame.eventHandlers.empty());
  EXPECT_TRUE(frame.timers.empty());
  ASSERT_EQ(attach(view), V3_OK);
  EXPECT_EQ(frame.eventHandlers.size(), 1u);
  v3_cpp_obj_unref(view);
  EXPECT_TRUE(frame.eventHandlers.empty());
  EXPECT_EQ(frame.runLoopRefs.load(), 0);
}

TEST_F(EventView, ARunLoopWithoutEventHandlersStillIdlesByTheTimer) {
  frame.refusesEventHandlers = true;
  v3_plugin_view** view = framedView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(attach(view), V3_OK);
  EXPECT_TRUE(frame.eventHandlers.empty());
  ASSERT_EQ(frame.timers.size(), 1u);
  event();
  frame.run(100);
  EXPECT_GE(record.idles, 1);
  EXPECT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
  EXPECT_TRUE(frame.timers.empty());
  EXPECT_EQ(frame.runLoopRefs.load(), 0);
  v3_cpp_obj_unref(view);
}

TEST_F(EventView, AFrameTakenAwayTakesTheRunLoopsCallsWithIt) {
  v3_plugin_view** view = framedView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(attach(view), V3_OK);
  v3_cpp_obj(view)->set_frame(view, nullptr);
  EXPECT_TRUE(frame.timers.empty());
  EXPECT_TRUE(frame.eventHandlers.empty());
  EXPECT_EQ(frame.runLoopRefs.load(), 0);
  // Given again, it brings them back.
  v3_cpp_obj(view)->set_frame(view, frame.face());
  EXPECT_EQ(frame.timers.size(), 1u);
  EXPECT_EQ(frame.eventHandlers.size(), 1u);
  v3_cpp_obj_unref(view);
  EXPECT_EQ(frame.runLoopRefs.load(), 0);
}

TEST_F(EventView, AnEditorThatCannotOpenLeavesTheViewUnattached) {
  record.opening = false;
  v3_plugin_view** view = framedView();
  ASSERT_NE(view, nullptr);
  EXPECT_NE(attach(view), V3_OK);
  EXPECT_TRUE(frame.timers.empty());
  EXPECT_TRUE(frame.eventHandlers.empty());
  EXPECT_EQ(v3_cpp_obj(view)->removed(view), V3_FALSE);
  EXPECT_EQ(record.closes, 0);
  record.opening = true;
  EXPECT_EQ(attach(view), V3_OK);
  v3_cpp_obj_unref(view);
  EXPECT_EQ(record.closes, 1);
}
