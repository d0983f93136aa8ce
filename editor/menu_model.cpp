#include "menu_model.h"

MenuEntry& addCommand(std::vector<MenuEntry>& entries, const std::string& text, int command) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Command;
  e.text = text;
  e.command = command;
  entries.push_back(e);
  return entries.back();
}

MenuEntry& MenuModel::addCommand(const std::string& text, int command) { return ::addCommand(entries, text, command); }

void MenuModel::addSeparator() {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Separator;
  entries.push_back(e);
}

MenuEntry& MenuModel::addSubmenu(const std::string& text) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Submenu;
  e.text = text;
  entries.push_back(e);
  return entries.back();
}

MenuEntry& MenuModel::insertCommand(size_t position, const std::string& text, int command) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Command;
  e.text = text;
  e.command = command;
  if (position > entries.size()) position = entries.size();
  return *entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), e);
}

std::string menuLabel(const std::string& text, int* underlined) {
  std::string shown;
  if (underlined) *underlined = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      shown += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '&') {
      shown += '&';
      ++i;
    } else if (underlined && *underlined < 0 && i + 1 < text.size()) {
      *underlined = static_cast<int>(shown.size());
    }
  }
  return shown;
}
