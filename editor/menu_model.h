// The editor's popup menus as data: entries with their command numbers, separators, submenus
// and radio marks. The editor builds each menu here; Windows turns it into the HMENU it tracks
// (editor/win32/), a system without native popup menus draws it. Texts are kept as Windows menus
// take them: "&&" shows one "&", a single "&" underlines the next character (menuLabel gives
// what is shown). Plain data, no window types.
#pragma once

#include <string>
#include <vector>

struct MenuEntry {
  enum class Kind { Command, Separator, Submenu };
  Kind kind = Kind::Command;
  std::string text;
  int command = 0;                 // a command entry's number (never 0: 0 means no choice)
  bool checked = false;            // the radio mark
  std::vector<MenuEntry> entries;  // a submenu's
};

struct MenuModel {
  std::vector<MenuEntry> entries;

  MenuEntry& addCommand(const std::string& text, int command);
  void addSeparator();
  MenuEntry& addSubmenu(const std::string& text);
  MenuEntry& insertCommand(size_t position, const std::string& text, int command);
};

// Helpers for a submenu's entries, as for the menu's own.
MenuEntry& addCommand(std::vector<MenuEntry>& entries, const std::string& text, int command);

// What a menu text shows: "&&" as "&", a single "&" dropped; `underlined` receives the index
// (in the shown text) of the character a single "&" marks, or -1.
std::string menuLabel(const std::string& text, int* underlined = nullptr);
