#include "hosted_editor.h"

#include <cstdint>

HostedEditor::HostedEditor(AudioEffect* effect, PluginEditor* editor)
    : AEffEditor(effect), editor(editor) {
  rect.top = 0;
  rect.left = 0;
  rect.bottom = static_cast<int16_t>(editor->height());
  rect.right = static_cast<int16_t>(editor->width());
}

HostedEditor::~HostedEditor() { delete editor; }

bool HostedEditor::getRect(ERect** result) {
  *result = &rect;
  return true;
}

bool HostedEditor::open(void* parentWindow) {
  const bool opened = editor->open(parentWindow);
  systemWindow = opened ? parentWindow : nullptr;
  return opened;
}

void HostedEditor::close() {
  editor->close();
  systemWindow = nullptr;
}

void HostedEditor::idle() { editor->idle(); }

void HostedEditor::postUpdate() { editor->postUpdate(); }
