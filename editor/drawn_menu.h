// A popup menu the editor draws itself, for systems without native popup menus: a MenuModel
// laid out and played as a Windows popup menu. Each open level (the menu, then each submenu
// opened from it) is a column of entries with a radio mark, the shown text ("&&" as "&", the
// "&" mark underlined) and a submenu's arrow; a level taller than the screen scrolls, with arrow
// bands at its ends, the wheel and the keys. The pointer opens a submenu by resting on it, a
// release on a command chooses it, a press outside every level closes the menu; the keys go as
// in a Windows menu (Up and Down through the entries, Right or Return into a submenu, Left or
// Escape out of it, Return chooses, Escape on the menu itself closes it). Screen coordinates
// throughout; the platform puts each level in a window of its own and paints it here. Window
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/canvas.h"
#include "editor/menu_model.h"

class TextPainter;

enum class MenuKey { Up, Down, Left, Right, Home, End, Return, Escape, PageUp, PageDown };

struct MenuOutcome {
  enum Kind {
    Nothing,
    Repaint,        // a level's look changed: paint the levels again
    LevelsChanged,  // a submenu opened or closed: the windows change
    Chosen,         // `command` was chosen: the menu is over
    Closed,         // closed without a choice: the menu is over
  };
  Kind kind = Nothing;
  int command = 0;
};

class DrawnMenu {
public:
  static constexpr int kBorder = 3;
  static constexpr int kItemHeight = 18;
  static constexpr int kSeparatorHeight = 8;
  static constexpr int kMarkColumn = 18;    // the radio mark's room left of the texts
  static constexpr int kArrowColumn = 18;   // the submenu arrow's room right of them
  static constexpr int kScrollBand = 12;    // each arrow band of a scrolled level
  static constexpr int kScrollStepMs = 60;  // a band under the pointer scrolls an entry this often
  static constexpr int kWheelEntries = 3;

  // The menu's top-left at `anchor`, moved to stay on `screen`; texts measured with `text`.
  DrawnMenu(const MenuModel& model, TextPainter& text, PixelRect screen, PixelPoint anchor);

  int levelCount() const { return static_cast<int>(levels.size()); }
  PixelRect levelRect(int level) const { return levels[level].rect; }
  // A level's pixels, the size of its rectangle.
  void paintLevel(int level, Canvas& canvas);

  MenuOutcome pointerMove(PixelPoint at);
  MenuOutcome pointerDown(PixelPoint at);
  MenuOutcome pointerUp(PixelPoint at);
  MenuOutcome wheel(PixelPoint at, int wheelDelta);
  MenuOutcome key(MenuKey key);
  // The time, for the scroll bands under a resting pointer.
  MenuOutcome tick(uint32_t nowMs);

  // The entry highlighted in a level (-1 none), and the first shown of a scrolled level.
  int highlighted(int level) const { return levels[level].highlight; }
  int firstShown(int level) const { return levels[level].first; }
  // Where an entry of a level lies on the screen (for tests and the platform); empty when it
  // is scrolled out of sight.
  PixelRect entryRect(int level, int entry) const;

private:
  struct Level {
    const std::vector<MenuEntry>* entries;
    PixelRect rect;      // on the screen
    int first = 0;       // the first entry shown
    int highlight = -1;  // the highlighted entry
    bool scrolled = false;
    int textWidth = 0;
  };
  int entryHeight(const MenuEntry& e) const;
  int contentHeight(const Level& level) const;
  void placeLevel(Level& level, PixelPoint wanted, int parentLeft);
  Level makeLevel(const std::vector<MenuEntry>& entries);
  int levelAt(PixelPoint at) const;
  int entryAt(const Level& level, PixelPoint at) const;
  int bandAt(const Level& level, PixelPoint at) const;  // -1 top band, +1 bottom band, 0 none
  int visibleHeight(const Level& level) const;
  void showEntry(Level& level, int entry);
  bool scrollBy(Level& level, int entries);
  bool selectable(const MenuEntry& e) const { return e.kind != MenuEntry::Kind::Separator; }
  int nextSelectable(const Level& level, int from, int direction) const;
  MenuOutcome openSubmenu(int level, bool selectFirst);
  MenuOutcome closeAbove(int level);
  MenuOutcome activate(int level, int entry);

  MenuModel model;
  TextPainter& text;
  PixelRect screen;
  std::vector<Level> levels;
  bool pressedInside = false;  // the press that ends with a release on a command
  int scrollLevel = -1, scrollDirection = 0;
  uint32_t lastScrollMs = 0;
  bool scrollTimed = false;
};
