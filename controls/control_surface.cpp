// Controls on one canvas: the pointer by hitting or holding, the keyboard by focus, damage by
// rectangles, each control painted whole into its place.
#include "controls/control_surface.h"

#include "controls/value_box_control.h"

// The surface's side of each control: its id, place and what it asks of its host.
struct ControlSurface::Placed {
  std::unique_ptr<Control> control;
  int id;
  PixelRect place;
  std::unique_ptr<Site> site;
};

class ControlSurface::Site : public ControlSite {
public:
  Site(ControlSurface& surface, Placed& placed) : surface(surface), placed(placed) {}

  void invalidate() override { surface.invalidate(placed.place); }
  void invalidate(PixelRect part) override {
    surface.invalidate(
        intersectRects({placed.place.left + part.left, placed.place.top + part.top,
                        placed.place.left + part.right, placed.place.top + part.bottom},
                       placed.place));
  }
  // Nothing is drawn outside a paint: what Windows paints at once waits for paintDamage.
  void paintNow() override { invalidate(); }
  void updateNow() override {}
  void paintSkin(Canvas& canvas, PixelRect r) override {
    copyImage(canvas, r.left, r.top, PixelImage::of(surface.background),
              {placed.place.left + r.left, placed.place.top + r.top, placed.place.left + r.right,
               placed.place.top + r.bottom});
  }
  TextPainter& textPainter() override { return surface.host.textPainter(); }
  bool loadBitmap(int id, PixelBitmap& bitmap) override {
    return surface.host.loadBitmap(id, bitmap);
  }
  bool hasFocus() override { return surface.focusedControl == placed.control.get(); }
  void takeFocus() override { surface.focus(placed.control.get()); }
  void enabledChanged(bool enabled) override {
    if (enabled) return;
    // A disabled control keeps neither the focus nor the pointer, as a disabled window does.
    if (hasFocus()) surface.focus(nullptr);
    if (surface.pointerHolder == placed.control.get()) releasePointer();
  }
  void textChanged(const char*) override {}
  void capturePointer() override {
    if (surface.pointerHolder == placed.control.get()) return;
    surface.pointerHolder = placed.control.get();
    surface.host.grabPointer();
  }
  void releasePointer() override {
    if (surface.pointerHolder != placed.control.get()) return;
    surface.pointerHolder = nullptr;
    surface.host.ungrabPointer();
  }
  void hidePointer() override { surface.host.hidePointer(); }
  void showPointer() override { surface.host.showPointer(); }
  PixelPoint toScreen(PixelPoint at) override {
    return surface.host.surfaceToScreen({placed.place.left + at.x, placed.place.top + at.y});
  }
  PixelRect screenRect() override { return surface.host.screenRect(); }
  PixelRect controlScreenRect() override {
    const PixelPoint corner = surface.host.surfaceToScreen({placed.place.left, placed.place.top});
    return {corner.x, corner.y, corner.x + placed.place.width(), corner.y + placed.place.height()};
  }
  bool warpPointer(PixelPoint screen) override { return surface.host.warpPointer(screen); }
  void dropPendingPress() override {}
  intptr_t notify(ControlEvent event, int32_t value, PixelPoint at) override {
    return surface.host.controlEvent(placed.id, event, value, at);
  }
  void openTextEntry(const char* text, PixelRect place) override {
    auto* box = dynamic_cast<ValueBoxControl*>(placed.control.get());
    if (!box) return;
    surface.host.openTextEntry(*box, text,
                               {placed.place.left + place.left, placed.place.top + place.top,
                                placed.place.left + place.right, placed.place.top + place.bottom});
  }
  bool textEntryOpen() override { return surface.host.textEntryOpen(); }

private:
  ControlSurface& surface;
  Placed& placed;
};

ControlSurface::ControlSurface(SurfaceHost& host, int width, int height) : host(host) {
  ownPixels.resize(width, height);
  target = ownPixels.canvas();
  background.resize(width, height);
  damage.push_back({0, 0, width, height});
}

void ControlSurface::paintInto(const Canvas& pixels) {
  if (pixels.width != width() || pixels.height != height()) return;
  target = pixels;
  invalidate({0, 0, width(), height()});
}

// A surface that goes mid-drag leaves the pointer neither hidden nor held.
ControlSurface::~ControlSurface() {
  for (auto& p : placed) p->control->abandon();
  if (pointerHolder) host.ungrabPointer();
}

void ControlSurface::setBackground(const PixelImage& image) {
  Canvas target = background.canvas();
  fillRect(target, target.bounds(), 0);
  copyImage(target, 0, 0, image, {0, 0, image.width, image.height});
  invalidate({0, 0, width(), height()});
}

Control* ControlSurface::add(std::unique_ptr<Control> control, int id, PixelRect place) {
  if (!control) return nullptr;
  auto p = std::make_unique<Placed>();
  p->control = std::move(control);
  p->id = id;
  p->place = place;
  p->site = std::make_unique<Site>(*this, *p);
  p->control->setSize(place.width(), place.height());
  p->control->attach(p->site.get());
  Control* added = p->control.get();
  placed.push_back(std::move(p));
  invalidate(place);
  return added;
}

Control* ControlSurface::control(int id) const {
  for (const auto& p : placed)
    if (p->id == id) return p->control.get();
  return nullptr;
}

PixelRect ControlSurface::placeOf(int id) const {
  for (const auto& p : placed)
    if (p->id == id) return p->place;
  return {0, 0, 0, 0};
}

ControlSurface::Placed* ControlSurface::placedAt(PixelPoint at, bool enabledOnly) const {
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    const PixelRect& r = (*it)->place;
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom)
      return enabledOnly && !(*it)->control->enabled() ? nullptr : it->get();
  }
  return nullptr;
}

ControlSurface::Placed* ControlSurface::placedOf(const Control* control) const {
  for (const auto& p : placed)
    if (p->control.get() == control) return p.get();
  return nullptr;
}

namespace {

PixelPoint within(PixelPoint at, PixelRect place) { return {at.x - place.left, at.y - place.top}; }

}  // namespace

// --- Input ----------------------------------------------------------------------------------

void ControlSurface::pointerDown(PixelPoint at, bool doubleClick) {
  if (Placed* holder = placedOf(pointerHolder)) {
    holder->control->pointerDown(within(at, holder->place), doubleClick);
    return;
  }
  Placed* hit = placedAt(at, true);
  if (!hit) {
    host.backgroundPressed(at);
    return;
  }
  hit->control->pointerDown(within(at, hit->place), doubleClick);
}

void ControlSurface::pointerMove(PixelPoint at) {
  Placed* to = pointerHolder ? placedOf(pointerHolder) : placedAt(at, true);
  if (to) to->control->pointerMove(within(at, to->place));
}

void ControlSurface::pointerUp(PixelPoint at) {
  Placed* to = pointerHolder ? placedOf(pointerHolder) : placedAt(at, true);
  if (to) to->control->pointerUp(within(at, to->place));
}

intptr_t ControlSurface::rightPointerDown(PixelPoint at) {
  Placed* to = pointerHolder ? placedOf(pointerHolder) : placedAt(at, true);
  if (!to) return 0;
  auto* box = dynamic_cast<ValueBoxControl*>(to->control.get());
  if (box && box->dragging()) return 0;  // swallowed during a drag
  return to->control->rightPointerDown(within(at, to->place));
}

void ControlSurface::wheel(PixelPoint at, int wheelDelta, uint32_t timeMs) {
  Placed* hit = placedAt(at, true);
  Control* to = hit && hit->control->takesFocus() ? hit->control.get() : focusedControl;
  if (to) to->wheel(wheelDelta, timeMs);
}

bool ControlSurface::keyDown(ControlKey key, bool shift) {
  if (focusedControl && focusedControl->keyDown(key)) return true;
  if (key != ControlKey::Tab) return false;
  focusNext(shift);
  return true;
}

void ControlSurface::keyUp(ControlKey key) {
  if (focusedControl) focusedControl->keyUp(key);
}

void ControlSurface::pointerLost() {
  Placed* holder = placedOf(pointerHolder);
  if (!holder) return;
  holder->control->pointerUp({-1, -1});
  pointerHolder = nullptr;
}

void ControlSurface::focus(Control* control) {
  if (control == focusedControl) return;
  Control* old = focusedControl;
  // The new focus is in place when the old control hears of its loss, as GetFocus tells a
  // window in its WM_KILLFOCUS.
  focusedControl = control;
  if (old) old->focusChanged(false);
  if (control && focusedControl == control) control->focusChanged(true);
}

void ControlSurface::focusNext(bool backwards) {
  const int count = int(placed.size());
  if (count == 0) return;
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (placed[i]->control.get() == focusedControl) at = i;
  for (int n = 1; n <= count; ++n) {
    const int i = ((backwards ? at - n : at + n) % count + count) % count;
    Control* c = placed[i]->control.get();
    if (c->takesFocus() && c->enabled()) {
      focus(c);
      return;
    }
  }
}

// --- Painting -------------------------------------------------------------------------------

void ControlSurface::invalidate(PixelRect r) {
  r = intersectRects(r, {0, 0, width(), height()});
  if (rectIsEmpty(r)) return;
  const bool first = damage.empty();
  for (PixelRect& d : damage) {
    if (!rectIsEmpty(intersectRects(d, r))) {
      d = unionRects(d, r);
      return;
    }
  }
  damage.push_back(r);
  if (first) host.damaged();
}

// The background of the area, then every control meeting it, whole and in order. The area
// first grows to hold every control it meets, so that a control painted whole never covers a
// later one's pixels outside it.
PixelRect ControlSurface::paintArea(PixelRect area) {
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& p : placed) {
      if (rectIsEmpty(intersectRects(p->place, area))) continue;
      const PixelRect more = unionRects(area, p->place);
      if (more.left != area.left || more.top != area.top || more.right != area.right ||
          more.bottom != area.bottom) {
        area = more;
        grown = true;
      }
    }
  }
  Canvas all = target;
  copyImage(all, area.left, area.top, PixelImage::of(background), area);
  for (const auto& p : placed) {
    if (rectIsEmpty(intersectRects(p->place, area))) continue;
    Canvas part = all.part(p->place);
    p->control->paint(part);
  }
  return area;
}

std::vector<PixelRect> ControlSurface::paintDamage() {
  std::vector<PixelRect> asked, painted;
  asked.swap(damage);
  for (const PixelRect& r : asked) painted.push_back(paintArea(r));
  return painted;
}
