// The library's window class names and style bits: plain constants without window types, so
// that the editor's portable layout table names the same ones the classes register and read.
#pragma once

#include <cstdint>

constexpr const char* kPushButtonClassName = "qz:PushButton";
constexpr const char* kSliderClassName = "qz:Slider";
constexpr const char* kValueEditClassName = "qz:Edit";
constexpr const char* kMeterClassName = "qz:Meter";
constexpr const char* kStaticTextClassName = "qz:StaticText";
constexpr const char* kStaticImageClassName = "qz:StaticImage";
constexpr const char* kStaticNoHitImageClassName = "qz:StaticNoHitImage";

// Style bits of the push button.
constexpr uint32_t PUSHBTNS_MENUARROW = 0x0001;   // downward triangle at the right, caption left
constexpr uint32_t PUSHBTNS_CYCLEGLYPH = 0x0002;  // BITMAP 7500 at the right, caption left
// Of the slider.
constexpr uint32_t SLIDERS_VERTICAL = 0x0001;  // value grows upwards
constexpr uint32_t SLIDERS_BITMAP = 0x0002;    // a colour-keyed track bitmap instead of the skin
// Of the value box.
constexpr uint32_t VALBOXS_LINEAR = 0x0001;  // no quadratic drag response
constexpr uint32_t VALBOXS_RIGHT = 0x0002;   // right-aligned text
// Of the meter.
constexpr uint32_t METERS_VERTICAL = 0x0001;
constexpr uint32_t METERS_BALLISTICS = 0x0008;
