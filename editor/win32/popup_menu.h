// The portable menus (menu_model.h) as Windows popup menus: the same HMENU, entry for entry, that
// the editor always built with AppendMenu and CheckMenuRadioItem.
#pragma once

#include <windows.h>

#include <vector>

#include "editor/menu_model.h"

// Appends the entries to `menu` (submenus made as popup menus that menu then owns), each radio
// mark set by its position in the menu that holds it.
void appendMenuEntries(HMENU menu, const std::vector<MenuEntry>& entries);
