#include "delay_effect.h"

#include <cstring>
#include <new>

#include "hosted_editor.h"
#include "params/param_texts.h"

using params::kNumParams;

namespace {

const char kEffectName[] = "qz:Delay";
const char kVendorName[] = "Orvane";
// Major, minor and patch as the digits of thousands, hundreds and tens, as hosts read them.
static_assert(QZ_VERSION_MINOR < 10 && QZ_VERSION_PATCH < 10, "the release fits its number");
constexpr int32_t kVendorVersion = QZ_VERSION_MAJOR * 1000 + QZ_VERSION_MINOR * 100 +
                                   QZ_VERSION_PATCH * 10;

}  // namespace

DelayEffect::DelayEffect(audioMasterCallback host, EditorFactory makeEditor)
    : AudioEffectX(host, 1, kNumParams) {
  programs = new DelayProgram();
  setProgram(0);
  setNumInputs(2);
  setNumOutputs(2);
  canMono();
  canProcessReplacing();
  setUniqueID(kDelayUniqueId);
  suspend();
  if (PluginEditor* made = makeEditor ? makeEditor(*this) : nullptr) {
    AEffEditor* hosted = new (std::nothrow) HostedEditor(this, made);
    if (!hosted) delete made;
    setEditor(hosted);
  }
}

DelayEffect::~DelayEffect() {
  // A window still open closes while the effect it edits is whole: its cleanup writes the
  // editor's state and ends a gesture cut short.
  if (editor) editor->close();
  delete programs;
  engine.releaseLines();
}

void DelayEffect::valueStored(int32_t index, float value) {
  programs[curProgram].values[index] = value;
}

void DelayEffect::notifyEditor() {
  if (editor) editor->postUpdate();
}

void DelayEffect::setParameterStepAutomated(int32_t index, int32_t step) {
  setParameterStep(index, step);
  float value = getParameter(index);
  if (audioMaster) audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

void DelayEffect::beginEdit(int32_t index) {
  if (audioMaster) audioMaster(&cEffect, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
}

void DelayEffect::endEdit(int32_t index) {
  if (audioMaster) audioMaster(&cEffect, audioMasterEndEdit, index, 0, nullptr, 0.0f);
}

void DelayEffect::setProgram(int32_t program) {
  curProgram = program;
  for (int i = 0; i < kNumParams; ++i) setParameter(i, programs[curProgram].values[i]);
}

void DelayEffect::setProgramName(char* name) {
  // Longer names are cut: the record holds 23 characters and the terminator.
  params::copyText(name, programs[curProgram].name, kVstMaxProgNameLen - 1);
}

void DelayEffect::getProgramName(char* name) {
  params::copyText(programs[curProgram].name, name, kVstMaxProgNameLen - 1);
}

void DelayEffect::getParameterLabel(int32_t index, char* label) {
  if (params::isValidIndex(index))
    params::copyText(params::kTable[index].label, label, params::kTextMax);
}

void DelayEffect::getParameterDisplay(int32_t index, char* text) {
  if (params::isValidIndex(index)) params::formatDisplay(index, getParameterStep(index), text);
}

bool DelayEffect::getEffectName(char* name) {
  params::copyText(kEffectName, name, kVstMaxEffectNameLen - 1);
  return true;
}

bool DelayEffect::getVendorString(char* text) {
  params::copyText(kVendorName, text, kVstMaxVendorStrLen - 1);
  return true;
}

bool DelayEffect::getProductString(char* text) {
  params::copyText(kEffectName, text, kVstMaxProductStrLen - 1);
  return true;
}

int32_t DelayEffect::getVendorVersion() { return kVendorVersion; }

void DelayEffect::getParameterName(int32_t index, char* text) {
  if (params::isValidIndex(index))
    params::copyText(params::kTable[index].key, text, params::kTextMax);
}
