#include "drawn_menu.h"

#include <algorithm>

#include "controls/text_painter.h"

namespace {

// The look: a light face with a grey frame, the highlighted entry in the selection blue with
// white text, as the desktop's menus beside the editor show them.
constexpr uint32_t kFace = rgbPixel(240, 240, 240);
constexpr uint32_t kFrame = rgbPixel(151, 151, 151);
constexpr uint32_t kHighlight = rgbPixel(51, 153, 255);
constexpr uint32_t kText = rgbPixel(0, 0, 0);
constexpr uint32_t kHighlightText = rgbPixel(255, 255, 255);
constexpr uint32_t kSeparator = rgbPixel(205, 205, 205);
constexpr uint32_t kArrowDim = rgbPixel(170, 170, 170);
// The GUI font's cell (ascent 10 of 12) within an entry: its top, and the underline's row.
constexpr int kTextTop = 3;
constexpr int kUnderlineRow = 14;
constexpr int kTextPadding = 8;  // beyond the widest text

}  // namespace

DrawnMenu::DrawnMenu(const MenuModel& model, TextPainter& text, PixelRect screen, PixelPoint anchor)
    : model(model), text(text), screen(screen) {
  Level top = makeLevel(this->model.entries);
  placeLevel(top, anchor, -1);
  levels.push_back(top);
}

int DrawnMenu::entryHeight(const MenuEntry& e) const {
  return e.kind == MenuEntry::Kind::Separator ? kSeparatorHeight : kItemHeight;
}

int DrawnMenu::contentHeight(const Level& level) const {
  int h = 0;
  for (const MenuEntry& e : *level.entries) h += entryHeight(e);
  return h;
}

DrawnMenu::Level DrawnMenu::makeLevel(const std::vector<MenuEntry>& entries) {
  Level level;
  level.entries = &entries;
  for (const MenuEntry& e : entries) {
    if (e.kind == MenuEntry::Kind::Separator) continue;
    const std::string shown = menuLabel(e.text);
    level.textWidth = std::max(level.textWidth,
                               text.textWidth(FontRole::Gui, shown.c_str(), int(shown.size())));
  }
  const int width = 2 * kBorder + kMarkColumn + level.textWidth + kTextPadding + kArrowColumn;
  int height = 2 * kBorder + contentHeight(level);
  const int room = screen.height();
  if (height > room) {
    level.scrolled = true;
    height = room;
  }
  level.rect = {0, 0, width, height};
  return level;
}

void DrawnMenu::placeLevel(Level& level, PixelPoint wanted, int parentLeft) {
  const int w = level.rect.width(), h = level.rect.height();
  int x = wanted.x, y = wanted.y;
  // Off the right edge: a submenu opens to the left of its parent, the menu moves left.
  if (x + w > screen.right) x = parentLeft >= 0 ? parentLeft - w : screen.right - w;
  if (x < screen.left) x = screen.left;
  if (y + h > screen.bottom) y = screen.bottom - h;
  if (y < screen.top) y = screen.top;
  level.rect = {x, y, x + w, y + h};
}

int DrawnMenu::visibleHeight(const Level& level) const {
  return level.rect.height() - 2 * kBorder - (level.scrolled ? 2 * kScrollBand : 0);
}

PixelRect DrawnMenu::entryRect(int levelIndex, int entry) const {
  const Level& level = levels[levelIndex];
  if (entry < level.first) return {0, 0, 0, 0};
  int y = level.rect.top + kBorder + (level.scrolled ? kScrollBand : 0);
  const int bottom = y + visibleHeight(level);
  for (int i = level.first; i < entry; ++i) y += entryHeight((*level.entries)[i]);
  const int h = entryHeight((*level.entries)[entry]);
  if (y + h > bottom) return {0, 0, 0, 0};
  return {level.rect.left + kBorder, y, level.rect.right - kBorder, y + h};
}

int DrawnMenu::levelAt(PixelPoint at) const {
  for (int i = levelCount() - 1; i >= 0; --i) {
    const PixelRect& r = levels[i].rect;
    if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) return i;
  }
  return -1;
}

int DrawnMenu::bandAt(const Level& level, PixelPoint at) const {
  if (!level.scrolled) return 0;
  if (at.y < level.rect.top + kBorder + kScrollBand) return -1;
  if (at.y >= level.rect.bottom - kBorder - kScrollBand) return 1;
  return 0;
}

int DrawnMenu::entryAt(const Level& level, PixelPoint at) const {
  const int index = static_cast<int>(&level - levels.data());
  for (int i = level.first; i < static_cast<int>(level.entries->size()); ++i) {
    const PixelRect r = entryRect(index, i);
    if (r.bottom <= r.top) break;
    if (at.y >= r.top && at.y < r.bottom && at.x >= r.left && at.x < r.right) return i;
  }
  return -1;
}

bool DrawnMenu::scrollBy(Level& level, int entries) {
  if (!level.scrolled) return false;
  const int count = static_cast<int>(level.entries->size());
  // The last first entry that still fills the level.
  int lastFirst = count - 1;
  for (int h = 0; lastFirst >= 0; --lastFirst) {
    h += entryHeight((*level.entries)[lastFirst]);
    if (h > visibleHeight(level)) {
      ++lastFirst;
      break;
    }
  }
  lastFirst = std::max(lastFirst, 0);
  const int first = std::min(std::max(level.first + entries, 0), lastFirst);
  if (first == level.first) return false;
  level.first = first;
  return true;
}

void DrawnMenu::showEntry(Level& level, int entry) {
  if (entry < level.first) {
    level.first = entry;
    return;
  }
  // Below the shown ones: the first is the one from which the entry just fits at the bottom.
  int first = entry, h = entryHeight((*level.entries)[entry]);
  while (first > level.first &&
         h + entryHeight((*level.entries)[first - 1]) <= visibleHeight(level))
    h += entryHeight((*level.entries)[--first]);
  level.first = first;
}

int DrawnMenu::nextSelectable(const Level& level, int from, int direction) const {
  const int count = static_cast<int>(level.entries->size());
  for (int step = 1; step <= count; ++step) {
    const int i = ((from + direction * step) % count + count) % count;
    if (selectable((*level.entries)[i])) return i;
  }
  return -1;
}

MenuOutcome DrawnMenu::closeAbove(int level) {
  if (levelCount() <= level + 1) return {};
  levels.resize(level + 1);
  if (scrollLevel > level) scrollLevel = -1;
  return {MenuOutcome::LevelsChanged};
}

MenuOutcome DrawnMenu::openSubmenu(int level, bool selectFirst) {
  Level& parent = levels[level];
  const MenuEntry& e = (*parent.entries)[parent.highlight];
  closeAbove(level);
  Level sub = makeLevel(e.entries);
  const PixelRect item = entryRect(level, parent.highlight);
  placeLevel(sub, {levels[level].rect.right - kBorder, item.top - kBorder},
             levels[level].rect.left + kBorder);
  if (selectFirst) sub.highlight = nextSelectable(sub, -1, 1);
  levels.push_back(sub);
  return {MenuOutcome::LevelsChanged};
}

MenuOutcome DrawnMenu::activate(int level, int entry) {
  const MenuEntry& e = (*levels[level].entries)[entry];
  if (e.kind == MenuEntry::Kind::Command) return {MenuOutcome::Chosen, e.command};
  if (e.kind == MenuEntry::Kind::Submenu) {
    levels[level].highlight = entry;
    return openSubmenu(level, true);
  }
  return {};
}

MenuOutcome DrawnMenu::pointerMove(PixelPoint at) {
  const int level = levelAt(at);
  if (level < 0) {
    scrollLevel = -1;
    return {};
  }
  Level& l = levels[level];
  if (const int band = bandAt(l, at)) {
    scrollLevel = level;
    scrollDirection = band;
    scrollTimed = false;
    return {};
  }
  scrollLevel = -1;
  int entry = entryAt(l, at);
  if (entry >= 0 && !selectable((*l.entries)[entry])) entry = -1;
  if (entry == l.highlight) {
    // Back on the entry whose submenu is open: the submenu's own highlight goes.
    if (levelCount() > level + 1 && levels[level + 1].highlight >= 0) {
      levels[level + 1].highlight = -1;
      return {MenuOutcome::Repaint};
    }
    return {};
  }
  if (entry < 0 && levelCount() > level + 1) return {};  // keep the path to the open submenu
  l.highlight = entry;
  MenuOutcome outcome = closeAbove(level);
  if (entry >= 0 && (*l.entries)[entry].kind == MenuEntry::Kind::Submenu)
    return openSubmenu(level, false);
  if (outcome.kind == MenuOutcome::Nothing) outcome.kind = MenuOutcome::Repaint;
  return outcome;
}

MenuOutcome DrawnMenu::pointerDown(PixelPoint at) {
  const int level = levelAt(at);
  if (level < 0) return {MenuOutcome::Closed};
  pressedInside = true;
  const int entry = entryAt(levels[level], at);
  if (entry >= 0 && (*levels[level].entries)[entry].kind == MenuEntry::Kind::Submenu &&
      levelCount() <= level + 1) {
    levels[level].highlight = entry;
    return openSubmenu(level, false);
  }
  return {};
}

MenuOutcome DrawnMenu::pointerUp(PixelPoint at) {
  const int level = levelAt(at);
  if (level < 0) return {};
  const int entry = entryAt(levels[level], at);
  if (entry < 0 || (*levels[level].entries)[entry].kind != MenuEntry::Kind::Command) return {};
  return {MenuOutcome::Chosen, (*levels[level].entries)[entry].command};
}

MenuOutcome DrawnMenu::wheel(PixelPoint at, int wheelDelta) {
  int level = levelAt(at);
  if (level < 0) level = levelCount() - 1;
  const int notches = wheelDelta / 120 != 0 ? wheelDelta / 120 : (wheelDelta > 0 ? 1 : -1);
  return scrollBy(levels[level], -notches * kWheelEntries) ? MenuOutcome{MenuOutcome::Repaint}
                                                           : MenuOutcome{};
}

MenuOutcome DrawnMenu::key(MenuKey key) {
  const int level = levelCount() - 1;
  Level& l = levels[level];
  const int count = static_cast<int>(l.entries->size());
  auto select = [&](int entry) -> MenuOutcome {
    if (entry < 0 || entry == l.highlight) return {};
    l.highlight = entry;
    showEntry(l, entry);
    return {MenuOutcome::Repaint};
  };
  switch (key) {
    case MenuKey::Down: return select(nextSelectable(l, l.highlight < 0 ? -1 : l.highlight, 1));
    case MenuKey::Up: return select(nextSelectable(l, l.highlight < 0 ? count : l.highlight, -1));
    case MenuKey::Home: return select(nextSelectable(l, -1, 1));
    case MenuKey::End: return select(nextSelectable(l, count, -1));
    case MenuKey::PageDown:
    case MenuKey::PageUp: {
      const int page = std::max(1, visibleHeight(l) / kItemHeight - 1);
      const int from = l.highlight < 0 ? 0 : l.highlight;
      int target = key == MenuKey::PageDown ? std::min(from + page, count - 1)
                                            : std::max(from - page, 0);
      if (!selectable((*l.entries)[target]))
        target = nextSelectable(l, target, key == MenuKey::PageDown ? 1 : -1);
      return select(target);
    }
    case MenuKey::Right:
      if (l.highlight >= 0 && (*l.entries)[l.highlight].kind == MenuEntry::Kind::Submenu)
        return openSubmenu(level, true);
      return {};
    case MenuKey::Return:
      if (l.highlight < 0) return {};
      return activate(level, l.highlight);
    case MenuKey::Left: return level > 0 ? closeAbove(level - 1) : MenuOutcome{};
    case MenuKey::Escape:
      return level > 0 ? closeAbove(level - 1) : MenuOutcome{MenuOutcome::Closed};
  }
  return {};
}

MenuOutcome DrawnMenu::tick(uint32_t nowMs) {
  if (scrollLevel < 0 || scrollLevel >= levelCount()) return {};
  if (scrollTimed && nowMs - lastScrollMs < static_cast<uint32_t>(kScrollStepMs)) return {};
  scrollTimed = true;
  lastScrollMs = nowMs;
  return scrollBy(levels[scrollLevel], scrollDirection) ? MenuOutcome{MenuOutcome::Repaint}
                                                        : MenuOutcome{};
}

namespace {

// A small triangle of one-pixel lines, pointing right (the submenu arrow), up or down (the
// scroll bands), its tip at (x, y).
void triangle(Canvas& canvas, int x, int y, int direction, uint32_t colour) {
  for (int i = 0; i < 4; ++i) {
    if (direction == 0)
      drawLine(canvas, {x - i, y - i, x - i, y + i + 1}, colour);
    else
      drawLine(canvas, {x - i, y + direction * i, x + i + 1, y + direction * i}, colour);
  }
}

// The radio mark: a round dot of 6 pixels centred on (x, y).
void radioMark(Canvas& canvas, int x, int y, uint32_t colour) {
  static const int kHalfWidth[6] = {1, 2, 3, 3, 2, 1};
  for (int r = 0; r < 6; ++r)
    fillRect(canvas, {x - kHalfWidth[r], y - 3 + r, x + kHalfWidth[r], y - 2 + r}, colour);
}

}  // namespace

void DrawnMenu::paintLevel(int levelIndex, Canvas& canvas) {
  const Level& l = levels[levelIndex];
  const int w = l.rect.width(), h = l.rect.height();
  fillRect(canvas, {0, 0, w, h}, kFace);
  drawLine(canvas, {0, 0, w, 0}, kFrame);
  drawLine(canvas, {0, h - 1, w, h - 1}, kFrame);
  drawLine(canvas, {0, 0, 0, h}, kFrame);
  drawLine(canvas, {w - 1, 0, w - 1, h}, kFrame);
  if (l.scrolled) {
    const int count = static_cast<int>(l.entries->size());
    const bool atEnd = entryRect(levelIndex, count - 1).bottom >
                       entryRect(levelIndex, count - 1).top;
    triangle(canvas, w / 2, kBorder + kScrollBand / 2 - 2, 1, l.first > 0 ? kText : kArrowDim);
    triangle(canvas, w / 2, h - kBorder - kScrollBand / 2 + 1, -1, atEnd ? kArrowDim : kText);
  }
  for (int i = l.first; i < static_cast<int>(l.entries->size()); ++i) {
    PixelRect r = entryRect(levelIndex, i);
    if (r.bottom <= r.top) break;
    r = {r.left - l.rect.left, r.top - l.rect.top, r.right - l.rect.left, r.bottom - l.rect.top};
    const MenuEntry& e = (*l.entries)[i];
    if (e.kind == MenuEntry::Kind::Separator) {
      const int y = r.top + kSeparatorHeight / 2 - 1;
      drawLine(canvas, {r.left + 1, y, r.right - 1, y}, kSeparator);
      continue;
    }
    const bool lit = i == l.highlight;
    const uint32_t ink = lit ? kHighlightText : kText;
    if (lit) fillRect(canvas, r, kHighlight);
    if (e.checked) radioMark(canvas, r.left + kMarkColumn / 2, r.top + kItemHeight / 2, ink);
    int underlined = -1;
    const std::string shown = menuLabel(e.text, &underlined);
    const PixelRect box = {r.left + kMarkColumn, r.top + kTextTop, r.right - kArrowColumn,
                           r.top + kItemHeight};
    text.drawText(canvas, FontRole::Gui, shown.c_str(), static_cast<int>(shown.size()), box, ink,
                  TextAlign::Left);
    if (underlined >= 0) {
      const int x = box.left + text.textWidth(FontRole::Gui, shown.c_str(), underlined);
      const int cw = text.textWidth(FontRole::Gui, shown.c_str() + underlined, 1);
      drawLine(canvas, {x, r.top + kUnderlineRow, x + cw, r.top + kUnderlineRow}, ink);
    }
    if (e.kind == MenuEntry::Kind::Submenu)
      triangle(canvas, r.right - kArrowColumn / 2 + 1, r.top + kItemHeight / 2, 0, ink);
  }
}
