#include "port_table.h"

#include <cctype>
#include <cmath>

using namespace params;

namespace lv2ports {

namespace {

constexpr const char* kDelayComment =
    "Delay time, 0.1 ms steps. With UseTempo at Man or Host the delay comes from the tempo and "
    "this side's factor instead, and the DelayL/DelayR in use outputs show it.";
constexpr const char* kFactorComment =
    "Beat factor of this side's delay when UseTempo is Man or Host.";

}  // namespace

const ControlPort kControls[kNumParams] = {
    {ControlKind::Number, "ms", kDelayComment},
    {ControlKind::Enumeration, nullptr, kFactorComment},
    {ControlKind::Integer, "pc", "Feedback of the left delay into itself."},
    {ControlKind::Integer, "pc", "Feed of the left delay's output into the right line."},
    {ControlKind::Integer, "pc", "Left dry/wet balance: 0 dry only, 100 wet only."},
    {ControlKind::Number, "ms", kDelayComment},
    {ControlKind::Enumeration, nullptr, kFactorComment},
    {ControlKind::Integer, "pc", "Feedback of the right delay into itself."},
    {ControlKind::Integer, "pc", "Feed of the right delay's output into the left line."},
    {ControlKind::Integer, "pc", "Right dry/wet balance: 0 dry only, 100 wet only."},
    {ControlKind::Integer, nullptr, "Length of the diffusers."},
    {ControlKind::Integer, "pc", "Diffusion amount; 0 switches the diffusers off."},
    {ControlKind::Logarithmic, "hz",
     "Low-cut corner, 20 Hz to 20 kHz in hundredths of a decade; the next point below, 19.54 Hz, is off."},
    {ControlKind::Number, nullptr, "Low-cut Q, 0.01 steps; 1.00 is Butterworth."},
    {ControlKind::Logarithmic, "hz",
     "High-cut corner, 20 Hz to 20 kHz in hundredths of a decade; the next point above, 20465.9 Hz, is off."},
    {ControlKind::Number, nullptr, "High-cut Q, 0.01 steps; 1.00 is Butterworth."},
    {ControlKind::Number, "db", "Output gain, 0.1 dB steps; -36.1 dB is silence."},
    {ControlKind::Enumeration, nullptr,
     "Off: the delay times count. Man: both delays from Tempo and the factors. Host: both delays "
     "from the host's tempo (time:Position) and the factors; without a host tempo the delay "
     "times count."},
    {ControlKind::Number, "bpm", "Manual tempo, 0.1 BPM steps, used when UseTempo is Man."},
    {ControlKind::Toggle, nullptr,
     "Links the left and right delay controls in the qz:Delay editor (the plug-in's own UI); the "
     "sound does not depend on it."},
    {ControlKind::Enumeration, nullptr,
     "Mix: dry and delayed signal. Delay: the dry signal muted."},
};

void portSymbol(int32_t index, char* text) {
  const char* key = kTable[index].key;
  int i = 0;
  for (; key[i] != 0; ++i)
    text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[i])));
  text[i] = 0;
}

namespace {

// Decades above 20 Hz of the step's corner.
double cornerDecades(Display display, int32_t step) {
  return (display == Display::LowCutHz ? step - 1 : step) / 100.0;
}

bool isCut(Display display) {
  return display == Display::LowCutHz || display == Display::HighCutHz;
}

}  // namespace

float portValue(int32_t index, int32_t step) {
  const Display display = kTable[index].display;
  if (isCut(display))
    return static_cast<float>(20.0 * std::pow(10.0, cornerDecades(display, step)));
  return static_cast<float>(unitValue(index, step));
}

int32_t stepFromPort(int32_t index, float value) {
  const ParamInfo& info = kTable[index];
  if (!isCut(info.display)) return stepOfUnitValue(index, value);
  if (std::isnan(value)) return info.defaultStep;
  if (!(value > 0.0f)) return info.minStep;
  const double steps = std::floor(100.0 * std::log10(value / 20.0) + 0.5) +
                       (info.display == Display::LowCutHz ? 1 : 0);
  if (steps < info.minStep) return info.minStep;
  if (steps > info.maxStep) return info.maxStep;
  return static_cast<int32_t>(steps);
}

float levelDb(double level) {
  const double db = level * 0.1;
  if (!(db > kPeakFloorDb)) return kPeakFloorDb;
  if (db > kPeakCeilingDb) return kPeakCeilingDb;
  return static_cast<float>(db);
}

}  // namespace lv2ports
