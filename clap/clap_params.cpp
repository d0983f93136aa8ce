#include "clap_params.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "params/param_texts.h"

namespace clap_params {

namespace {

// Bypass reads and shows as a switch.
const params::NamedStep kBypassNames[] = {{0, "Off", nullptr}, {1, "On", nullptr}};

bool sameWord(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

int32_t minStep(clap::Id id) { return id == kBypassId ? 0 : params::kTable[id].minStep; }
int32_t maxStep(clap::Id id) { return id == kBypassId ? 1 : params::kTable[id].maxStep; }

}  // namespace

bool isValidId(clap::Id id) { return id < kCount; }

bool isChoice(clap::Id id) {
  return id == kBypassId ||
         (isValidId(id) && (params::kTable[id].display == params::Display::Factor ||
                            params::kTable[id].display == params::Display::OnOff));
}

void describe(clap::Id id, clap::ParamInfo& info) {
  std::memset(&info, 0, sizeof info);
  info.id = id;
  info.flags = clap::kParamIsAutomatable;
  if (isChoice(id)) info.flags |= clap::kParamIsStepped | clap::kParamIsEnum;
  if (id == kBypassId) info.flags |= clap::kParamIsBypass;
  std::snprintf(info.name, sizeof info.name, "%s",
                id == kBypassId ? "Bypass" : params::kTable[id].key);
  info.minValue = valueOfStep(id, minStep(id));
  info.maxValue = valueOfStep(id, maxStep(id));
  info.defaultValue = valueOfStep(id, id == kBypassId ? 0 : params::kTable[id].defaultStep);
}

double valueOfStep(clap::Id id, int32_t step) {
  return id == kBypassId ? static_cast<double>(step)
                         : params::unitValue(static_cast<int32_t>(id), step);
}

bool stepOfValue(clap::Id id, double value, int32_t& step) {
  if (!isValidId(id) || std::isnan(value)) return false;
  if (isChoice(id)) value = std::trunc(value);
  if (id == kBypassId)
    step = value >= 1.0 ? 1 : 0;
  else
    step = params::stepOfUnitValue(static_cast<int32_t>(id), value);
  return true;
}

bool valueToText(clap::Id id, double value, char* text, size_t capacity) {
  int32_t step = 0;
  if (!text || capacity == 0 || !stepOfValue(id, value, step)) return false;
  if (id == kBypassId)
    std::snprintf(text, capacity, "%s", kBypassNames[step].text);
  else
    params::formatHostText(static_cast<int32_t>(id), step, text, capacity);
  return true;
}

bool textToValue(clap::Id id, const char* text, double& value) {
  if (!isValidId(id) || !text) return false;
  int32_t step = 0;
  if (id == kBypassId) {
    char word[8] = {};
    std::sscanf(text, " %7s", word);
    for (const params::NamedStep& name : kBypassNames) {
      char number[4];
      std::snprintf(number, sizeof number, "%d", name.step);
      if (sameWord(word, name.text) || std::strcmp(word, number) == 0) {
        value = name.step;
        return true;
      }
    }
    return false;
  }
  if (!params::readHostText(static_cast<int32_t>(id), text, step)) return false;
  value = valueOfStep(id, step);
  return true;
}

}  // namespace clap_params
