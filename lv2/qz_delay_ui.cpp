// The LV2 UI: the qz:Delay editor as an X11 UI embedded in the host's window (ui:parent),
// driven by the host's idle (ui:idleInterface), talking to the plug-in through its ports alone.
// Thin glue: the effect the editor edits is UiEffect, the editor's window X11Editor.
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <time.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "editor/layout_logic.h"
#include "editor/x11/x11_editor.h"
#include "lv2_uri.h"
#include "ui_effect.h"

namespace {

struct QzDelayUi {
  QzDelayUi(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2_URID_Map& map,
            const LV2UI_Touch* touch, const X11EditorFiles& files)
      : effect(write, controller, map, touch), editor(effect, files) {}
  UiEffect effect;
  X11Editor editor;
};

uint32_t nowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
  if (!pluginUri || std::strcmp(pluginUri, kQzDelayUri) != 0 || !write || !widget) return nullptr;
  const LV2_URID_Map* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  const void* parent = feature(features, LV2_UI__parent);
  if (!map || !parent) return nullptr;
  const LV2UI_Touch* touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
  // The bundle carries the editor's files (the help, the factory presets, the presets program).
  const X11EditorFiles files = x11EditorFilesIn(bundlePath ? bundlePath : "");
  QzDelayUi* ui = new (std::nothrow) QzDelayUi(write, controller, *map, touch, files);
  if (!ui) return nullptr;
  if (!ui->editor.open(reinterpret_cast<uintptr_t>(parent))) {
    delete ui;
    return nullptr;
  }
  *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->editor.window()));
  if (const LV2UI_Resize* resize = static_cast<const LV2UI_Resize*>(
          feature(features, LV2_UI__resize)))
    resize->ui_resize(resize->handle, kEditorWidth, kEditorHeight);
  ui->effect.sync(nowMs());
  return ui;
}

void cleanup(LV2UI_Handle handle) {
  QzDelayUi* ui = static_cast<QzDelayUi*>(handle);
  // The editor hands the current preset back as it closes; the plug-in hears of it.
  ui->editor.close();
  ui->effect.sync(nowMs());
  delete ui;
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
  QzDelayUi* ui = static_cast<QzDelayUi*>(handle);
  if (ui->effect.portEvent(port, size, format, buffer)) ui->editor.postUpdate();
}

int idle(LV2UI_Handle handle) {
  QzDelayUi* ui = static_cast<QzDelayUi*>(handle);
  if (ui->effect.takeEditorStateNews()) ui->editor.editor().editorStateChanged();
  ui->editor.idle();
  ui->effect.sync(nowMs());
  return 0;
}

const LV2UI_Idle_Interface kIdle = {idle};

const void* extensionData(const char* uri) {
  return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdle : nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
