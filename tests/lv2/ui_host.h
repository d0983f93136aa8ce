// Our LV2 UI host for the tests: the bundle's plug-in and its UI, both loaded from the built
// bundle by their descriptors, joined through ports alone as a host joins them. The UI is given
// ui:parent in a window of ours on the display, ui:touch and urid:map, and is driven by its idle
// interface; every write and touch it makes is recorded. A cycle carries the UI's writes into
// the plug-in's ports (atoms into its control sequence), runs the plug-in over a block, tells
// the UI of the outputs that changed and of the plug-in's messages, then calls the UI's idle.
// The test reads the screen with XGetImage and plays the pointer and keyboard with XTest.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/canvas.h"
#include "lv2/port_table.h"

struct _XDisplay;  // Xlib's, without its macros

class UiHost {
public:
  struct Write {
    uint32_t port;
    uint32_t format;   // 0 for a float, else the URID of atom:eventTransfer
    float value;       // a float write's value
    std::string text;  // an atom message's editor state, when it carries one
    bool request;      // an atom message asking for the state
    int order;         // among the writes and touches
  };
  struct Touch {
    uint32_t port;
    bool grabbed;
    int order;
  };
  // The plug-in's saved state, as a host's project keeps it.
  struct Saved {
    std::map<uint32_t, std::pair<std::string, uint32_t>> values;
    float controls[params::kNumParams];
    float enabled;
  };

  explicit UiHost(const std::string& bundle);
  ~UiHost();
  UiHost(const UiHost&) = delete;
  UiHost& operator=(const UiHost&) = delete;

  bool ready() const { return plugin && display; }
  // The UI made in our window and told every input port's value; false when it cannot be.
  bool openUi();
  void closeUi();
  bool uiOpen() const { return ui != nullptr; }
  unsigned long uiWindow() const;

  // Host cycles, each `pauseMs` apart (the UI's timer counts real time).
  void cycle(int times = 1, int pauseMs = 0);
  // Cycles until `ms` have passed.
  void runFor(int ms);

  // A change of the host's: the plug-in's port and the UI's port event.
  void setControl(int32_t index, float value);
  void setEnabled(float value);
  float control(int32_t index) const { return controls[index]; }
  float enabledPort() const { return enabled; }
  float output(uint32_t port) const { return outputs[port - lv2ports::kPeakLeft]; }
  // The audio in: silence, or a sine of the amplitude (1 is full scale) on both sides.
  void setTone(float amplitude) { tone = amplitude; }

  // The project saved, then loaded into a new instance of the plug-in (the UI closed first).
  Saved save();
  bool reload(const Saved& saved);

  // While set, the cycles run the plug-in but not the UI's idle (a host busy elsewhere).
  bool holdIdle = false;

  std::vector<Write> writes;
  std::vector<Touch> touches;
  void forget() {
    writes.clear();
    touches.clear();
  }
  int nextOrder = 0;
  // The float writes to a port, in order.
  std::vector<float> writesTo(uint32_t port) const;

  // The screen: the UI's pixels, and input at points of the UI (its own coordinates).
  PixelBitmap capture();
  // The pixels of a window given by id (a popup menu's); its whole size for a size of 0.
  PixelBitmap captureWindow(unsigned long window, int width, int height);
  // The screen's top-left corner, width x height: the UI and the windows over it.
  PixelBitmap captureScreen(int width, int height);
  // Override-redirect windows of the UI's shown on the screen (its menus), top last.
  std::vector<unsigned long> popups();
  void move(int x, int y);
  void press(int button = 1);
  void release(int button = 1);
  void click(int x, int y, int button = 1);
  void doubleClick(int x, int y);
  void key(unsigned long keysym, bool shift = false, bool control = false, bool alt = false);
  void typeText(const std::string& text);
  // The presets program's windows of this UI (owned by the host's window, directly or through
  // another dialog): the top one shown on the screen with this title (0: none), how many are
  // shown; and the window a window's WM_TRANSIENT_FOR names (0: none).
  unsigned long titledWindow(const std::string& title);
  int titledCount(const std::string& title);
  unsigned long transientFor(unsigned long window);
  // Cycles until `count` windows of this title are shown (a message box may have the title of
  // the dialog under it), then gives the top one the keyboard as a window manager would (the
  // test's display has none); false when they did not come within the time.
  bool focusTitled(const std::string& title, int count = 1, int ms = 10000);
  // Cycles until no window of this title is shown; false when one still is after the time.
  bool waitGone(const std::string& title, int ms = 10000);
  // Whether the test's own client can take the pointer (no one else holds it).
  bool pointerFree();
  void wheel(int x, int y, int notches);
  unsigned long hostWindow() const { return parent; }
  _XDisplay* x() const { return display; }

private:
  static void writeFromUi(LV2UI_Controller controller, uint32_t port, uint32_t size,
                          uint32_t format, const void* buffer);
  static void touchFromUi(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
  bool makePlugin(const Saved* restore);
  void freePlugin();
  void sendInputsToUi();
  void deliverNotifications();
  void sync();

  std::string bundle;
  void* pluginModule = nullptr;
  void* uiModule = nullptr;
  const LV2_Descriptor* pluginDescriptor = nullptr;
  const LV2UI_Descriptor* uiDescriptor = nullptr;
  LV2_Handle plugin = nullptr;
  LV2UI_Handle ui = nullptr;
  const LV2UI_Idle_Interface* uiIdle = nullptr;
  LV2UI_Widget widget = nullptr;

  _XDisplay* display = nullptr;
  unsigned long parent = 0;

  float controls[params::kNumParams];
  float enabled = 1.0f;
  float outputs[6] = {};
  float toldOutputs[6];
  bool outputsTold = false;
  float tone = 0.0f;
  double phase = 0.0;
  std::vector<float> audio[4];
  std::vector<uint8_t> controlIn, notifyOut;
  std::vector<std::vector<uint8_t>> pendingAtoms;  // the UI's messages for the next run
};
