// The drawn popup menu played as a Windows menu: where its levels stand on the screen, what
// the keys and the pointer do (a table of key sequences), submenus opening and closing, a store
// of 10,000 presets scrolling by wheel, keys and arrow bands, and the look of an entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/linux/freetype_text.h"
#include "editor/drawn_menu.h"

namespace {

constexpr PixelRect kScreen = {0, 0, 1280, 1024};

// "Add Preset..." style entries, a separator, two banks and a loose preset, the last checked.
MenuModel presetsMenu() {
  MenuModel m;
  m.addCommand("First", 10);
  m.addCommand("Second", 11);
  m.addSeparator();
  MenuEntry& bankA = m.addSubmenu("Bank A");
  addCommand(bankA.entries, "A one", 20);
  addCommand(bankA.entries, "A two", 21);
  MenuEntry& bankB = m.addSubmenu("Bank B && C");
  addCommand(bankB.entries, "B one", 30);
  m.addCommand("Loose", 40).checked = true;
  return m;
}

class DrawnMenuTest : public ::testing::Test {
protected:
  FreeTypeText text;
};

TEST_F(DrawnMenuTest, LevelsStayOnTheScreen) {
  DrawnMenu top(presetsMenu(), text, kScreen, {100, 50});
  EXPECT_EQ(top.levelRect(0).left, 100);
  EXPECT_EQ(top.levelRect(0).top, 50);
  // Near the right and bottom edges the menu moves in; a submenu opens to its parent's left.
  DrawnMenu corner(presetsMenu(), text, kScreen, {1270, 1020});
  const PixelRect r = corner.levelRect(0);
  EXPECT_EQ(r.right, kScreen.right);
  EXPECT_EQ(r.bottom, kScreen.bottom);
  corner.key(MenuKey::Down);
  corner.key(MenuKey::Down);
  corner.key(MenuKey::Down);  // the separator is skipped: Bank A
  ASSERT_EQ(corner.key(MenuKey::Right).kind, MenuOutcome::LevelsChanged);
  ASSERT_EQ(corner.levelCount(), 2);
  EXPECT_LE(corner.levelRect(1).right, r.left + DrawnMenu::kBorder);
}

struct KeyCase {
  const char* what;
  std::vector<MenuKey> keys;
  MenuOutcome::Kind end;
  int command;
};

// clang-format off
TEST_F(DrawnMenuTest, KeysPlayAsInAWindowsMenu) {
  using K = MenuKey;
  const KeyCase cases[] = {
      {"Down then Return takes the first entry", {K::Down, K::Return}, MenuOutcome::Chosen, 10},
      {"Up from nothing wraps to the last", {K::Up, K::Return}, MenuOutcome::Chosen, 40},
      {"Down past the end wraps to the first", {K::End, K::Down, K::Return}, MenuOutcome::Chosen, 10},
      {"the separator is stepped over", {K::Down, K::Down, K::Down, K::Return}, MenuOutcome::LevelsChanged, 0},
      {"Right opens a submenu at its first entry", {K::Home, K::Down, K::Down, K::Right, K::Return},
       MenuOutcome::Chosen, 20},
      {"Left closes it again", {K::End, K::Up, K::Up, K::Right, K::Left, K::Down, K::Return}, MenuOutcome::LevelsChanged, 0},
      {"Escape in a submenu closes only it", {K::End, K::Up, K::Right, K::Escape, K::Down, K::Return},
       MenuOutcome::Chosen, 40},
      {"Escape on the menu closes it", {K::Escape}, MenuOutcome::Closed, 0},
      {"Return with nothing highlighted does nothing", {K::Return}, MenuOutcome::Nothing, 0},
  };
  for (const KeyCase& c : cases) {
    DrawnMenu menu(presetsMenu(), text, kScreen, {100, 50});
    MenuOutcome last;
    for (MenuKey k : c.keys) {
      last = menu.key(k);
      if (last.kind == MenuOutcome::Chosen || last.kind == MenuOutcome::Closed) break;
    }
    EXPECT_EQ(last.kind, c.end) << c.what;
    EXPECT_EQ(last.command, c.command) << c.what;
  }
}
// clang-format on

TEST_F(DrawnMenuTest, ThePointerOpensSubmenusAndChoosesOnRelease) {
  DrawnMenu menu(presetsMenu(), text, kScreen, {100, 50});
  auto middle = [](PixelRect r) {
    return PixelPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  EXPECT_EQ(menu.pointerMove(middle(menu.entryRect(0, 0))).kind, MenuOutcome::Repaint);
  EXPECT_EQ(menu.highlighted(0), 0);
  EXPECT_EQ(menu.pointerMove(middle(menu.entryRect(0, 2))).kind, MenuOutcome::Repaint)
      << "the separator";
  EXPECT_EQ(menu.highlighted(0), -1);
  EXPECT_EQ(menu.pointerMove(middle(menu.entryRect(0, 3))).kind, MenuOutcome::LevelsChanged)
      << "Bank A opens";
  ASSERT_EQ(menu.levelCount(), 2);
  EXPECT_EQ(menu.pointerMove(middle(menu.entryRect(0, 4))).kind, MenuOutcome::LevelsChanged)
      << "Bank B instead";
  ASSERT_EQ(menu.levelCount(), 2);
  const MenuOutcome chosen = menu.pointerUp(middle(menu.entryRect(1, 0)));
  EXPECT_EQ(chosen.kind, MenuOutcome::Chosen);
  EXPECT_EQ(chosen.command, 30);
  EXPECT_EQ(menu.pointerUp(middle(menu.entryRect(0, 2))).kind, MenuOutcome::Nothing)
      << "a separator chooses nothing";
  EXPECT_EQ(menu.pointerDown({5, 5}).kind, MenuOutcome::Closed) << "a press outside";
}

TEST_F(DrawnMenuTest, TenThousandPresetsScroll) {
  MenuModel big;
  MenuEntry& bank = big.addSubmenu("Huge");
  for (int i = 0; i < 10000; ++i) addCommand(bank.entries, "Preset " + std::to_string(i), 3501 + i);
  DrawnMenu menu(big, text, kScreen, {100, 50});
  menu.key(MenuKey::Down);
  menu.key(MenuKey::Right);
  ASSERT_EQ(menu.levelCount(), 2);
  const PixelRect level = menu.levelRect(1);
  EXPECT_LE(level.height(), kScreen.height()) << "no taller than the screen";
  EXPECT_EQ(menu.firstShown(1), 0);
  EXPECT_EQ(menu.wheel({level.left + 10, level.top + 100}, -120).kind, MenuOutcome::Repaint);
  EXPECT_EQ(menu.firstShown(1), DrawnMenu::kWheelEntries);
  EXPECT_EQ(menu.wheel({level.left + 10, level.top + 100}, 240).kind, MenuOutcome::Repaint);
  EXPECT_EQ(menu.firstShown(1), 0) << "not above the first";
  // The keys keep the highlighted entry in sight: End shows the last one.
  menu.key(MenuKey::End);
  EXPECT_EQ(menu.highlighted(1), 9999);
  const PixelRect last = menu.entryRect(1, 9999);
  EXPECT_GT(last.bottom, last.top);
  EXPECT_LE(last.bottom, level.bottom);
  EXPECT_EQ(menu.key(MenuKey::PageUp).kind, MenuOutcome::Repaint);
  EXPECT_LT(menu.highlighted(1), 9999);
  EXPECT_GT(menu.entryRect(1, menu.highlighted(1)).bottom, 0);
  // A pointer resting on the top band scrolls an entry each step.
  const int first = menu.firstShown(1);
  menu.pointerMove({level.left + 10, level.top + DrawnMenu::kBorder + 2});
  menu.tick(1000);
  menu.tick(1000 + DrawnMenu::kScrollStepMs);
  EXPECT_EQ(menu.firstShown(1), first - 2);
  const MenuOutcome chosen = menu.key(MenuKey::Return);
  EXPECT_EQ(chosen.kind, MenuOutcome::Chosen);
  EXPECT_EQ(chosen.command, 3501 + menu.highlighted(1));
}

// An entry's look: the highlight behind the text, the radio mark of a checked entry, the
// underline of an "&" mark, the submenu's arrow.
TEST_F(DrawnMenuTest, EntriesAreDrawnAsMenuEntries) {
  MenuModel m;
  m.addCommand("&Open", 1);
  m.addCommand("Checked", 2).checked = true;
  addCommand(m.addSubmenu("More").entries, "x", 3);
  DrawnMenu menu(m, text, kScreen, {0, 0});
  menu.key(MenuKey::Down);
  const PixelRect r = menu.levelRect(0);
  PixelBitmap pixels;
  pixels.resize(r.width(), r.height());
  Canvas canvas = pixels.canvas();
  menu.paintLevel(0, canvas);
  auto at = [&](int x, int y) { return pixels.pixels[size_t(y) * pixels.width + x]; };
  const PixelRect open = menu.entryRect(0, 0), checked = menu.entryRect(0, 1),
                  more = menu.entryRect(0, 2);
  EXPECT_EQ(at(open.left + 2, open.top + 2), rgbPixel(51, 153, 255)) << "highlighted";
  EXPECT_EQ(at(checked.left + DrawnMenu::kMarkColumn / 2, checked.top + DrawnMenu::kItemHeight / 2),
            rgbPixel(0, 0, 0))
      << "the radio mark";
  int underline = 0;
  for (int x = open.left + DrawnMenu::kMarkColumn; x < open.left + DrawnMenu::kMarkColumn + 8; ++x)
    underline += at(x, open.top + 14) == rgbPixel(255, 255, 255);
  EXPECT_GE(underline, 4) << "the O of &Open underlined";
  EXPECT_EQ(at(more.right - DrawnMenu::kArrowColumn / 2 + 1, more.top + DrawnMenu::kItemHeight / 2),
            rgbPixel(0, 0, 0))
      << "the submenu's arrow";
  EXPECT_EQ(at(0, 0), rgbPixel(151, 151, 151)) << "the frame";
}

}  // namespace
