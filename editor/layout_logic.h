// The editor's 45 controls as data: one row per control in creation order (which is also their
// order among the editor window's children) with everything known of it: class, rectangle,
// images, caption, set-up values, the parameter behind it, how a refresh redraws it, when it is
// enabled and what it does when used. Creation, binding, redrawing and command handling all
// read this one table. Plain numbers, so it can be checked without windows.
#pragma once

#include <cstdint>

#include "controls/control_names.h"

enum class ControlKind { PushButton, Slider, ValueBox, Meter, StaticText, ClipLamp };

// The Setup button's caption for the active setup (0 A, 1 B).
inline const char* setupCaption(int32_t activeSetup) {
  return activeSetup == 1 ? "Setup B" : "Setup A";
}

// What a control receives right after creation, beyond its images and caption.
enum class ControlSetup {
  None,
  BypassLatch,       // latched with the effect's bypass state, no immediate repaint
  SetupCaption,      // "Setup B" when Setup B is active, else "Setup A"; focus insets (0, 0, 1, 0)
  ArrowFocusInsets,  // focus insets (-2, 0, 0, 0)
  DelaySlider,       // acceleration on, page step 1000, tick step 1000
  PercentSlider,     // tick step 5
  FilterSlider,      // tick step 20
  LevelMeter,        // range -600..0, decay 20
  PeakText,          // the label font
};

// What a refresh of the controls does for a control. A box's slider (the box's id + 1) is
// redrawn with its box, whichever of the two the refresh asks for.
enum class Redraw {
  None,
  WithItsBox,    // a slider: its position, in its box's refresh
  BoxAndSlider,  // the box's text and its slider's position
  Box,           // the box's text
  TempoMode,     // the tempo mode caption
  Link,          // the latch
  Mute,          // the latch and "Delay" / "Mix"
};

// When a control is enabled, from the tempo mode and Link.
enum class Enabling {
  Always,
  TempoOn,      // the tempo box: tempo mode Manual or Host
  TempoOff,     // the delay boxes and sliders: set by hand only with the tempo mode off
  TempoOrLink,  // the factor boxes and arrows: a factor means something with either
};

// What a control does when the user uses it, beyond the value it stands for. Menu buttons act
// on the press, the others on the click; the lamps and the peak text on any notification.
enum class Command {
  None,
  Bypass,
  Undo,
  SwitchSetup,
  SetupMenu,
  Reset,
  PresetsMenu,
  Help,
  FactorMenu,
  TempoMode,
  Link,
  Mute,
  ResetClipHold,
  ResetPeaks,
};

// The standard static control's styles (the layout is portable and names them itself).
constexpr uint32_t kStaticCenter = 0x0001;  // SS_CENTER
constexpr uint32_t kStaticBitmap = 0x000E;  // SS_BITMAP
constexpr uint32_t kStaticNotify = 0x0100;  // SS_NOTIFY

struct LayoutRow {
  int id;
  ControlKind kind;
  uint32_t style;  // the control's own style bits; WS_CHILD | WS_VISIBLE (| WS_TABSTOP) are added
  int x, y, width, height;
  const char* caption;  // null: no caption is set
  int image;            // released (or only) SkinImage; 0 none
  int pressedImage;     // 0 none
  ControlSetup setup;
  int32_t parameter;  // the parameter index behind the control, -1 none
  Redraw redraw;
  Enabling enabling;
  Command command;
};

constexpr int kLayoutRows = 45;
extern const LayoutRow kLayout[kLayoutRows];

// The row of a control id, or null.
const LayoutRow* layoutRow(int controlId);
// Parameter index behind a control id, or -1 for an id without a parameter.
int32_t controlParameter(int controlId);
// The control that stands for a parameter: the first in the table, a box before its slider.
int parameterControl(int32_t index);
// The value boxes take typed text (every one of them).
bool isTypedTextBox(int controlId);

// Window class of a control kind.
const char* controlClassName(ControlKind kind);
// The qz push buttons, sliders and value boxes take the keyboard focus by tab.
bool takesTabStop(ControlKind kind);
// The skin bitmap is the creation parameter of every skinned control (not meters and lamps).
bool takesSkin(ControlKind kind);

// A slider's range is its parameter's range of steps.
struct SliderRange {
  int32_t minimum;
  int32_t maximum;
};
SliderRange sliderRange(const LayoutRow& row);
constexpr int kSliderRanges = 10;

// The editor window and the skin.
constexpr int kEditorWidth = 506;
constexpr int kEditorHeight = 381;
constexpr int kSkinWidth = 506;
constexpr int kSkinHeight = 346;

constexpr const char* kInitialPeakText = "-Inf     -Inf";
