// The portable editor as a system without child windows runs it: the editor core on a control
// surface, over a platform that records what it is asked (menus, questions, the pointer, the
// text entry, the timer) and answers as the test says, with the compiled-in artwork. Driven by
// synthetic events in surface coordinates. Natively and under Wine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/bitmap_file.h"
#include "controls/control_surface.h"
#include "controls/text_painter.h"
#include "controls/value_box_control.h"
#include "editor/editor_core.h"
#include "editor/layout_logic.h"
#include "resources/art_files.h"
#include "resources/resource_ids.h"

// Text of known widths that draws nothing: what is compared outside the texts' boxes does not
// depend on any font.
class BlankTextPainter : public TextPainter {
public:
  int textWidth(FontRole, const char*, int length) override { return 6 * length; }
  void drawText(Canvas&, FontRole, const char*, int, PixelRect, uint32_t, TextAlign) override {}
};

inline bool loadArtBitmap(int id, PixelBitmap& bitmap) {
  const ArtFile* file = findArtFile(id);
  return file && readBitmapFile(file->bytes, file->size, bitmap);
}

// The skin with the band below it, the editor's whole background.
inline PixelBitmap editorBackground() {
  PixelBitmap whole, part;
  whole.resize(kEditorWidth, kEditorHeight);
  Canvas canvas = whole.canvas();
  if (loadArtBitmap(IDB_SKIN, part))
    copyImage(canvas, 0, 0, PixelImage::of(part), {0, 0, part.width, part.height});
  if (loadArtBitmap(IDB_SKIN_BAND, part))
    copyImage(canvas, 0, kSkinHeight, PixelImage::of(part), {0, 0, part.width, part.height});
  return whole;
}

class SurfaceEditor : public EditorPlatform, public SurfaceHost {
public:
  SurfaceEditor(EditorEffect& effect, TextPainter& text)
      : text(text), surface(*this, kEditorWidth, kEditorHeight), core(effect, *this) {
    const PixelBitmap background = editorBackground();
    surface.setBackground(PixelImage::of(background));
  }
  ~SurfaceEditor() override { core.close(); }

  void open() { core.open(); }
  std::vector<PixelRect> paint() { return surface.paintDamage(); }
  Control* control(int id) { return surface.control(id); }
  // The centre of a control, in surface coordinates.
  PixelPoint centreOf(int id) {
    const PixelRect r = surface.placeOf(id);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void click(int id) {
    surface.pointerDown(centreOf(id), false);
    surface.pointerUp(centreOf(id));
  }
  void doubleClick(int id) {
    click(id);
    surface.pointerDown(centreOf(id), true);
    surface.pointerUp(centreOf(id));
  }
  void drag(int id, int dx, int dy, int steps) {
    PixelPoint at = centreOf(id);
    surface.pointerDown(at, false);
    for (int i = 1; i <= steps; ++i)
      surface.pointerMove({at.x + dx * i / steps, at.y + dy * i / steps});
    surface.pointerUp({at.x + dx, at.y + dy});
  }
  // Types into the box through its text entry, as the user's Return commits it.
  void type(int id, const std::string& typed) {
    doubleClick(id);
    if (entryBox) entryBox->commitTypedText(typed.c_str());
    entryBox = nullptr;
  }
  void tick() { core.tick(); }

  // EditorPlatform.
  Control* createControl(const LayoutRow& row) override {
    return surface.add(newSurfaceControl(row), row.id,
                       {row.x, row.y, row.x + row.width, row.y + row.height});
  }
  SkinImage skinImage(int id) override {
    const ArtFile* file = findArtFile(id);
    return file ? reinterpret_cast<SkinImage>(file->bytes) : nullptr;
  }
  TextPainter& textPainter() override { return text; }
  void startTimer(int periodMs) override { timerPeriod = periodMs; }
  void stopTimer() override { timerPeriod = 0; }
  uint32_t milliseconds() override { return clock; }
  struct Menu {
    MenuModel model;
    PixelPoint at;
    std::function<void(int)> chosen;
  };
  // The menu stays open until the test chooses (as a drawn menu does); choose(0) closes it.
  void popupMenu(const MenuModel& menu, PixelPoint at, std::function<void(int)> chosen) override {
    menus.push_back({menu, at, std::move(chosen)});
  }
  void choose(int command) {
    if (menus.empty()) return;
    Menu menu = std::move(menus.back());
    menus.pop_back();
    menu.chosen(command);
  }
  void cancelMenus() override { menus.clear(); }
  void ask(const std::string& question, const std::string&, presets::MessageKind,
           std::function<void(presets::Reply)> answered) override {
    questions.push_back(question);
    answered(answer);
  }
  void showHelp() override { ++helpShown; }
  presets::ModuleHandle presetModule() override { return nullptr; }
  presets::WindowHandle presetOwner() override { return nullptr; }
  bool hasPresetDialogs() override { return false; }
  void runPresetManager(presets::PresetStore&, std::function<void(int32_t)> done) override {
    done(0);
  }
  void runAddPreset(presets::PresetStore&, std::function<void()> done) override { done(); }

  // SurfaceHost.
  void grabPointer() override { grabbed = true; }
  void ungrabPointer() override { grabbed = false; }
  void hidePointer() override { pointerHidden = true; }
  void showPointer() override { pointerHidden = false; }
  PixelPoint surfaceToScreen(PixelPoint at) override { return {at.x + 300, at.y + 200}; }
  PixelRect screenRect() override { return {0, 0, 1280, 1024}; }
  bool warpPointer(PixelPoint screen) override {
    warps.push_back(screen);
    return true;
  }
  bool loadBitmap(int id, PixelBitmap& bitmap) override { return loadArtBitmap(id, bitmap); }
  intptr_t controlEvent(int id, ControlEvent event, int32_t value, PixelPoint) override {
    events.push_back({id, event, value});
    return core.controlEvent(id, event, value);
  }
  void backgroundPressed(PixelPoint) override { entryBox = nullptr; }
  void openTextEntry(ValueBoxControl& box, const char* entryText, PixelRect place) override {
    surface.focus(nullptr);
    entryBox = &box;
    entryShown = entryText;
    entryPlace = place;
  }
  bool textEntryOpen() override { return entryBox != nullptr; }

  struct Event {
    int id;
    ControlEvent event;
    int32_t value;
  };

  TextPainter& text;
  ControlSurface surface;
  EditorCore core;
  uint32_t clock = 1000;
  int timerPeriod = 0;
  std::vector<Menu> menus;
  std::vector<std::string> questions;
  presets::Reply answer = presets::Reply::No;
  int helpShown = 0;
  bool grabbed = false;
  bool pointerHidden = false;
  std::vector<PixelPoint> warps;
  std::vector<Event> events;
  ValueBoxControl* entryBox = nullptr;
  std::string entryShown;
  PixelRect entryPlace = {0, 0, 0, 0};
};
