// The editor's 45 controls as data: one row per control in creation order (which is also their
// order among the editor window's children), and the slider ranges. Plain numbers, so the
// layout can be checked without windows.
#pragma once

#include <cstdint>

enum class ControlKind { PushButton, Slider, ValueBox, Meter, StaticText, ClipLamp };

// What a control receives right after creation, beyond its images and caption.
enum class ControlSetup {
  None,
  BypassLatch,        // latched with the effect's bypass state, no immediate repaint
  SetupCaption,       // "Setup B" when Setup B is active, else "Setup A"; focus insets (0, 0, 1, 0)
  ArrowFocusInsets,   // focus insets (-2, 0, 0, 0)
  DelaySlider,        // acceleration on, page step 1000, tick step 1000
  PercentSlider,      // tick step 5
  FilterSlider,       // tick step 20
  LevelMeter,         // range -600..0, decay 20
  PeakText,           // the label font
};

// Control style bits of the library's classes and the standard static styles.
constexpr uint32_t kButtonMenuArrow = 0x0001;
constexpr uint32_t kButtonCycleGlyph = 0x0002;
constexpr uint32_t kBoxLinear = 0x0001;
constexpr uint32_t kBoxRight = 0x0002;
constexpr uint32_t kMeterVertical = 0x0001;
constexpr uint32_t kMeterBallistics = 0x0008;
constexpr uint32_t kStaticCenter = 0x0001;   // SS_CENTER
constexpr uint32_t kStaticBitmap = 0x000E;   // SS_BITMAP
constexpr uint32_t kStaticNotify = 0x0100;   // SS_NOTIFY

struct LayoutRow {
  int id;
  ControlKind kind;
  uint32_t style;  // the control's own style bits; WS_CHILD | WS_VISIBLE (| WS_TABSTOP) are added
  int x, y, width, height;
  const char* caption;  // null: no caption is set
  int image;            // released (or only) SkinImage; 0 none
  int pressedImage;     // 0 none
  ControlSetup setup;
};

constexpr int kLayoutRows = 45;
extern const LayoutRow kLayout[kLayoutRows];

// Window class of a control kind.
const char* controlClassName(ControlKind kind);
// The qz push buttons, sliders and value boxes take the keyboard focus by tab.
bool takesTabStop(ControlKind kind);
// The skin bitmap is the creation parameter of every skinned control (not meters and lamps).
bool takesSkin(ControlKind kind);

struct SliderRange {
  int id;
  int32_t minimum;
  int32_t maximum;
};
constexpr int kSliderRanges = 10;
extern const SliderRange kSliderRangeTable[kSliderRanges];

// The editor window and the skin.
constexpr int kEditorWidth = 506;
constexpr int kEditorHeight = 381;
constexpr int kSkinWidth = 506;
constexpr int kSkinHeight = 346;

constexpr const char* kInitialPeakText = "-Inf     -Inf";
