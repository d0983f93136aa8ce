// Writes the bundle's Turtle files from the parameter table, the port table (port_table.h says
// how steps become port values) and the factory preset file: manifest.ttl, qzDelay.ttl (the
// plug-in and its ports) and presets.ttl.
//   qz_lv2_ttl <bundle folder> <factory preset file> [--with-ui]   (the UI in manifest.ttl)
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "editor_state_keeper.h"
#include "lv2_uri.h"
#include "port_table.h"
#include "presets/data_line.h"
#include "presets/portable_ini.h"
#include "presets/preset_format.h"

using namespace params;
using namespace lv2ports;

namespace {

const char kPrefixes[] =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

struct FactoryPreset {
  std::string name, bank;
  int32_t steps[kNumParams];
};

// A float as the shortest decimal that reads back as the same float, always with a point.
std::string number(float value) {
  char text[32];
  for (int digits = 0; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    if (std::strtof(text, nullptr) == value) break;
  }
  std::string s = text;
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string quoted(const std::string& text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') s += '\\';
    s += c;
  }
  return s + "\"";
}

std::string symbol(int32_t index) {
  char text[16];
  portSymbol(index, text);
  return text;
}

std::string presetUri(size_t number) {
  return std::string(kQzDelayUri) + "#preset" + std::to_string(number);
}

std::string bankUri(size_t number) {
  return std::string(kQzDelayUri) + "#bank" + std::to_string(number);
}

std::string groupUri(const char* name) { return std::string("<") + kQzDelayUri + "#" + name + ">"; }

// The named steps that have a label, in the order of the parameter's texts.
std::string scalePoints(int32_t index) {
  const ParamTexts& texts = kTexts[index];
  std::string s;
  for (int k = 0; k < texts.namedCount; ++k) {
    const NamedStep& point = texts.named[k];
    if (!point.label) continue;
    s += std::string(s.empty() ? "" : " ,\n") + "        [ rdfs:label " + quoted(point.label) +
         " ; rdf:value " + number(portValue(index, point.step)) + " ]";
  }
  return s.empty() ? s : " ;\n        lv2:scalePoint\n" + s;
}

std::string properties(int32_t index) {
  const ParamInfo& info = kTable[index];
  switch (kControls[index].kind) {
    case ControlKind::Logarithmic: return " ;\n        lv2:portProperty pprops:logarithmic";
    case ControlKind::Integer: return " ;\n        lv2:portProperty lv2:integer";
    case ControlKind::Enumeration:
      return " ;\n        lv2:portProperty lv2:integer, lv2:enumeration";
    case ControlKind::Toggle: return " ;\n        lv2:portProperty lv2:integer, lv2:toggled";
    case ControlKind::Number: break;
  }
  // Evenly spaced steps: hosts that offer a step size take it from here.
  return " ;\n        pprops:rangeSteps " + std::to_string(info.maxStep - info.minStep + 1);
}

std::string audioPort(uint32_t index, bool input, bool left) {
  const char* side = left ? "Left" : "Right";
  return std::string("[\n        a lv2:AudioPort, ") +
         (input ? "lv2:InputPort" : "lv2:OutputPort") + " ;\n        lv2:index " +
         std::to_string(index) + " ;\n        lv2:symbol \"" + (input ? "in_" : "out_") +
         (left ? "l" : "r") + "\" ;\n        lv2:name \"" + (input ? "In " : "Out ") + side +
         "\" ;\n        pg:group " + groupUri(input ? "in" : "out") +
         " ;\n        lv2:designation pg:" + (left ? "left" : "right") + "\n    ]";
}

std::string controlPort(int32_t index) {
  const ParamInfo& info = kTable[index];
  const ControlPort& port = kControls[index];
  std::string s = "[\n        a lv2:ControlPort, lv2:InputPort ;\n        lv2:index " +
                  std::to_string(kFirstControl + index) + " ;\n        lv2:symbol \"" +
                  symbol(index) + "\" ;\n        lv2:name \"" + info.key +
                  "\" ;\n        lv2:default " + number(portValue(index, info.defaultStep)) +
                  " ;\n        lv2:minimum " + number(portValue(index, info.minStep)) +
                  " ;\n        lv2:maximum " + number(portValue(index, info.maxStep));
  if (port.unit) s += std::string(" ;\n        units:unit units:") + port.unit;
  s += properties(index) + scalePoints(index);
  // Link acts in the qz:Delay editor alone (the bundle's UI), never on the sound: generic host
  // windows leave it out rather than show a switch that changes nothing there.
  if (index == kLink) s += " ;\n        lv2:portProperty pprops:notOnGUI";
  s += " ;\n        rdfs:comment " + quoted(port.comment) + "\n    ]";
  return s;
}

std::string outputPort(uint32_t index, const char* sym, const char* name, const std::string& range,
                       const char* extra) {
  return "[\n        a lv2:ControlPort, lv2:OutputPort ;\n        lv2:index " +
         std::to_string(index) + " ;\n        lv2:symbol \"" + sym + "\" ;\n        lv2:name \"" +
         name + "\" ;\n" + range + extra + "\n    ]";
}

// The two ports between the plug-in and our editor (lv2/editor_state_keeper.h); a message with
// the longest state the plug-in keeps fits the size asked for.
std::string editorPort(uint32_t index, bool input) {
  return std::string("[\n        a atom:AtomPort, ") +
         (input ? "lv2:InputPort" : "lv2:OutputPort") + " ;\n        lv2:index " +
         std::to_string(index) + " ;\n        lv2:symbol \"" + (input ? "control" : "notify") +
         "\" ;\n        lv2:name \"" + (input ? "Editor In" : "Editor Out") +
         "\" ;\n        lv2:designation lv2:control ;\n        atom:bufferType atom:Sequence ;\n"
         "        atom:supports patch:Message ;\n        rsz:minimumSize " +
         std::to_string(2 * kEditorStateMax) +
         " ;\n        lv2:portProperty lv2:connectionOptional ;\n        rdfs:comment \"" +
         (input ? "The editor's state to keep, or a request for it."
                : "The kept editor state, for the editor.") +
         "\"\n    ]";
}

std::string rangeOf(float low, float high, float start) {
  return "        lv2:minimum " + number(low) + " ;\n        lv2:maximum " + number(high) +
         " ;\n        lv2:default " + number(start);
}

std::string pluginTurtle() {
  std::string s = kPrefixes;
  s += groupUri("in") +
       "\n    a pg:InputGroup, pg:StereoGroup ;\n    lv2:symbol \"in\" ;\n    rdfs:label \"Input\" .\n\n";
  s += groupUri("out") +
       "\n    a pg:OutputGroup, pg:StereoGroup ;\n    lv2:symbol \"out\" ;\n    rdfs:label \"Output\" ;\n"
       "    pg:source " +
       groupUri("in") + " .\n\n";
  s += std::string("<") + kQzDelayUri +
       ">\n    a lv2:Plugin, lv2:DelayPlugin, doap:Project ;\n    doap:name \"qz:Delay\" ;\n"
       "    doap:license <https://spdx.org/licenses/MIT> ;\n    doap:maintainer [ foaf:name \"Orvane\" ] ;\n"
       "    rdfs:comment \"Stereo delay with feedback, cross-feed, diffusion, low and high cut, and tempo sync.\" ;\n"
       "    lv2:minorVersion 2 ;\n    lv2:microVersion 0 ;\n"
       "    lv2:requiredFeature urid:map ;\n    lv2:optionalFeature lv2:hardRTCapable ;\n"
       "    lv2:extensionData state:interface ;\n"
       "    pg:mainInput " +
       groupUri("in") + " ;\n    pg:mainOutput " + groupUri("out") + " ;\n    lv2:port ";
  std::vector<std::string> ports = {audioPort(kInLeft, true, true),
                                    audioPort(kInRight, true, false),
                                    audioPort(kOutLeft, false, true),
                                    audioPort(kOutRight, false, false)};
  for (int32_t i = 0; i < kNumParams; ++i) ports.push_back(controlPort(i));
  const std::string peak = rangeOf(kPeakFloorDb, kPeakCeilingDb, kPeakFloorDb);
  const char* dbUnit = " ;\n        units:unit units:db";
  const char* toggle = " ;\n        lv2:portProperty lv2:toggled, lv2:integer";
  const std::string delays = rangeOf(portValue(kDelayL, kTable[kDelayL].minStep),
                                     portValue(kDelayL, kTable[kDelayL].maxStep),
                                     portValue(kDelayL, kTable[kDelayL].defaultStep));
  const char* msUnit = " ;\n        units:unit units:ms";
  const std::string level = std::string(dbUnit) + " ;\n        rdfs:comment " +
                            quoted(
                                "The output level as the qz:Delay editor's meter shows it: it rises "
                                "at once and falls 2 dB every 75 ms.");
  const std::string held = std::string(dbUnit) + " ;\n        rdfs:comment " +
                           quoted(
                               "The held peak of the qz:Delay editor's meter: it stays 2.25 s after "
                               "the level last rose above it, then falls 3 dB every 75 ms.");
  ports.push_back(outputPort(kPeakLeft, "peakl", "Peak Left", peak, level.c_str()));
  ports.push_back(outputPort(kPeakRight, "peakr", "Peak Right", peak, level.c_str()));
  ports.push_back(outputPort(kClipLeft, "clipl", "Clip Left", rangeOf(0, 1, 0), toggle));
  ports.push_back(outputPort(kClipRight, "clipr", "Clip Right", rangeOf(0, 1, 0), toggle));
  ports.push_back(outputPort(kDelayLeftInUse, "delayl_used", "DelayL in use", delays, msUnit));
  ports.push_back(outputPort(kDelayRightInUse, "delayr_used", "DelayR in use", delays, msUnit));
  ports.push_back("[\n        a atom:AtomPort, lv2:InputPort ;\n        lv2:index " +
                  std::to_string(kTimePosition) +
                  " ;\n        lv2:symbol \"time\" ;\n        lv2:name \"Host Time\" ;\n"
                  "        atom:bufferType atom:Sequence ;\n        atom:supports time:Position ;\n"
                  "        lv2:portProperty lv2:connectionOptional ;\n"
                  "        rdfs:comment \"The host's tempo for UseTempo Host.\"\n    ]");
  ports.push_back(
      "[\n        a lv2:ControlPort, lv2:InputPort ;\n        lv2:index " +
      std::to_string(kEnabled) +
      " ;\n        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
      "        lv2:designation lv2:enabled ;\n" +
      rangeOf(0, 1, 1) + toggle +
      " ;\n        rdfs:comment \"0 bypasses the plug-in: the input passes through untouched "
      "(the editor's Bypass).\"\n    ]");
  ports.push_back(editorPort(kEditorIn, true));
  ports.push_back(editorPort(kEditorOut, false));
  ports.push_back(outputPort(kPeakHoldLeft, "peakholdl", "Peak Hold Left", peak, held.c_str()));
  ports.push_back(outputPort(kPeakHoldRight, "peakholdr", "Peak Hold Right", peak, held.c_str()));
  for (size_t k = 0; k < ports.size(); ++k) s += (k ? " , " : "") + ports[k];
  return s + " .\n";
}

std::vector<FactoryPreset> readFactoryPresets(const char* file) {
  std::vector<FactoryPreset> list;
  presets::PortableIni ini;
  presets::Preset preset;
  for (int n = 1; presets::readPresetSection(ini, file, n, preset); ++n) {
    FactoryPreset p{preset.name, preset.bank, {}};
    for (int i = 0; i < kNumParams; ++i) p.steps[i] = kTable[i].defaultStep;
    presets::readDataLine(preset.data.c_str(), p.steps);
    list.push_back(p);
  }
  return list;
}

// Banks numbered in the order of their first preset.
std::map<std::string, size_t> bankNumbers(const std::vector<FactoryPreset>& list) {
  std::map<std::string, size_t> banks;
  for (const FactoryPreset& p : list)
    if (!p.bank.empty() && !banks.count(p.bank)) banks.emplace(p.bank, banks.size() + 1);
  return banks;
}

std::string presetsTurtle(const std::vector<FactoryPreset>& list) {
  std::string s = kPrefixes;
  for (const auto& bank : bankNumbers(list))
    s += "<" + bankUri(bank.second) + ">\n    a pset:Bank ;\n    rdfs:label " + quoted(bank.first) +
         " .\n\n";
  const std::map<std::string, size_t> banks = bankNumbers(list);
  for (size_t k = 0; k < list.size(); ++k) {
    const FactoryPreset& p = list[k];
    s += "<" + presetUri(k + 1) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + kQzDelayUri +
         "> ;\n    rdfs:label " + quoted(p.name) + " ;\n";
    if (!p.bank.empty()) s += "    pset:bank <" + bankUri(banks.at(p.bank)) + "> ;\n";
    s += "    lv2:port ";
    for (int32_t i = 0; i < kNumParams; ++i)
      s += std::string(i ? " , " : "") + "[\n        lv2:symbol \"" + symbol(i) +
           "\" ;\n        pset:value " + number(portValue(i, p.steps[i])) + "\n    ]";
    s += " .\n\n";
  }
  return s;
}

// The editor: an X11 UI in the host's window, driven by its idle, told of the outputs it shows
// (levels, clip lamps, the delays in use) and of the plug-in's messages.
std::string uiTurtle() {
  std::string s =
      std::string("<") + kUiUri + ">\n    a ui:X11UI ;\n    ui:binary <" + kUiBinary +
      "> ;\n    lv2:requiredFeature urid:map, ui:parent, ui:idleInterface ;\n"
      "    lv2:optionalFeature ui:touch, ui:resize ;\n    lv2:extensionData ui:idleInterface ;\n"
      "    ui:portNotification ";
  const char* shown[] = {"peakl", "peakr", "clipl", "clipr", "delayl_used", "delayr_used"};
  for (const char* symbol : shown)
    s += std::string("[\n        ui:plugin <") + kQzDelayUri + "> ;\n        lv2:symbol \"" +
         symbol + "\" ;\n        ui:protocol ui:floatProtocol\n    ] , ";
  return s + "[\n        ui:plugin <" + kQzDelayUri +
         "> ;\n        lv2:symbol \"notify\" ;\n        ui:notifyType atom:Object ;\n"
         "        ui:protocol atom:eventTransfer\n    ] .\n\n";
}

// The UI is told of in the manifest alone, so that a bundle built without it (a cross build
// lacking the target's X11 libraries) differs from the others there only.
std::string manifestTurtle(size_t presetCount, bool withUi) {
  std::string s = kPrefixes;
  s += std::string("<") + kQzDelayUri + ">\n    a lv2:Plugin ;\n    lv2:binary <" + kBundleBinary +
       (withUi ? std::string("> ;\n    ui:ui <") + kUiUri : std::string()) +
       "> ;\n    rdfs:seeAlso <qzDelay.ttl> .\n\n";
  if (withUi) s += uiTurtle();
  for (size_t k = 1; k <= presetCount; ++k)
    s += "<" + presetUri(k) + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + kQzDelayUri +
         "> ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
  return s;
}

bool writeFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bool withUi = argc == 4 && std::string(argv[3]) == "--with-ui";
  if (argc != 3 && !withUi) {
    std::fprintf(stderr, "usage: qz_lv2_ttl <bundle folder> <factory preset file> [--with-ui]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<FactoryPreset> list = readFactoryPresets(argv[2]);
  if (list.empty()) {
    std::fprintf(stderr, "qz_lv2_ttl: no presets in %s\n", argv[2]);
    return 1;
  }
  if (!writeFile(folder + "/qzDelay.ttl", pluginTurtle()) ||
      !writeFile(folder + "/presets.ttl", presetsTurtle(list)) ||
      !writeFile(folder + "/manifest.ttl", manifestTurtle(list.size(), withUi))) {
    std::fprintf(stderr, "qz_lv2_ttl: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
