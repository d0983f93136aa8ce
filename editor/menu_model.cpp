#include "editor/menu_model.h"

#include <cstddef>

MenuEntry& addCommand(std::vector<MenuEntry>& entries, const std::string& text, int command) {
  MenuEntry entry;
  entry.text = text;
  entry.command = command;
  entries.push_back(entry);
  return entries.back();
}

MenuEntry& MenuModel::addCommand(const std::string& text, int command) {
  return ::addCommand(entries, text, command);
}

void MenuModel::addSeparator() {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::Separator;
  entries.push_back(entry);
}

MenuEntry& MenuModel::addSubmenu(const std::string& text) {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::Submenu;
  entry.text = text;
  entries.push_back(entry);
  return entries.back();
}

MenuEntry& MenuModel::insertCommand(size_t position, const std::string& text, int command) {
  MenuEntry entry;
  entry.text = text;
  entry.command = command;
  if (position > entries.size()) position = entries.size();
  return *entries.insert(entries.begin() + std::ptrdiff_t(position), entry);
}

std::string menuLabel(const std::string& text, int* underlined) {
  std::string shown;
  if (underlined) *underlined = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      shown += '&';
      ++i;
    } else if (i + 1 < text.size() && underlined && *underlined < 0) {
      *underlined = int(shown.size());
    }
  }
  return shown;
}
