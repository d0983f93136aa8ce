#include "editor_state_text.h"

#include <cstdlib>
#include <cstring>

#include "presets/data_line.h"

namespace {

// A preset's name, bank or data with a line break cannot stand on one line; the key then goes.
bool fitsOneLine(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos;
}

bool readSteps(const std::string& value, int32_t steps[params::kNumParams]) {
  int32_t read[params::kNumParams];
  for (int i = 0; i < params::kNumParams; ++i) read[i] = steps[i];
  if (presets::readDataLine(value.c_str(), read) != params::kNumParams) return false;
  for (int i = 0; i < params::kNumParams; ++i) steps[i] = read[i];
  return true;
}

bool readInt(const std::string& value, int32_t& number) {
  char* end = nullptr;
  const long long n = std::strtoll(value.c_str(), &end, 10);
  if (end == value.c_str() || *end != 0 || n < INT32_MIN || n > INT32_MAX) return false;
  number = static_cast<int32_t>(n);
  return true;
}

}  // namespace

std::string editorStateText(const EditorState& state) {
  std::string text = std::string(kEditorStateHeader) + " " + std::to_string(kEditorStateVersion) +
                     "\n";
  text += "activeSetup " + std::to_string(state.activeSetup) + "\n";
  text += "otherSetup " + presets::formatDataLine(state.otherSetupSteps) + "\n";
  text += "undoSteps " + presets::formatDataLine(state.undoSteps) + "\n";
  text += "undoControl " + std::to_string(state.undoControlId) + "\n";
  text += "presetId " + std::to_string(state.currentPresetId) + "\n";
  const presets::PresetKey& key = state.currentPresetKey;
  if (key.valid && fitsOneLine(key.name) && fitsOneLine(key.bank) && fitsOneLine(key.data))
    text += "presetName " + key.name + "\npresetBank " + key.bank + "\npresetData " + key.data +
            "\n";
  return text;
}

// clang-format off
bool readEditorStateText(const char* text, EditorState& state) {
  const size_t headerLength = std::strlen(kEditorStateHeader);
  if (!text || std::strncmp(text, kEditorStateHeader, headerLength) != 0 || text[headerLength] != ' ') return false;
  int32_t version = 0;
  const char* lineEnd = std::strchr(text, '\n');
  if (!readInt(std::string(text + headerLength + 1, lineEnd ? lineEnd : text + std::strlen(text)), version) ||
      version < 1)
    return false;
  presets::PresetKey key;
  bool haveName = false, haveBank = false, haveData = false;
  for (const char* line = lineEnd; line && *line;) {
    ++line;
    const char* end = std::strchr(line, '\n');
    const std::string entry(line, end ? end : line + std::strlen(line));
    line = end;
    const size_t blank = entry.find(' ');
    if (blank == std::string::npos) continue;
    const std::string name = entry.substr(0, blank), value = entry.substr(blank + 1);
    int32_t number = 0;
    if (name == "activeSetup" && readInt(value, number)) state.activeSetup = number == 1 ? 1 : 0;
    else if (name == "otherSetup") readSteps(value, state.otherSetupSteps);
    else if (name == "undoSteps") readSteps(value, state.undoSteps);
    else if (name == "undoControl" && readInt(value, number)) state.undoControlId = number;
    else if (name == "presetId" && readInt(value, number)) state.currentPresetId = number;
    else if (name == "presetName") key.name = value, haveName = true;
    else if (name == "presetBank") key.bank = value, haveBank = true;
    else if (name == "presetData") key.data = value, haveData = true;
  }
  key.valid = haveName && haveBank && haveData;
  state.currentPresetKey = key;
  return true;
}
// clang-format on
