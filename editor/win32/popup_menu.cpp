/*
 * Turns a list of menu entries into native menu items; a submenu is filled by recursion before it
 * is attached to its parent.
 */
#include "editor/win32/popup_menu.h"

void appendMenuEntries(HMENU menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntry::Kind::Separator: AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); break;
      case MenuEntry::Kind::Command:
        AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(entry.command), entry.text.c_str());
        break;
      case MenuEntry::Kind::Submenu: {
        HMENU submenu = CreatePopupMenu();
        if (!submenu) break;
        appendMenuEntries(submenu, entry.entries);
        AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                    entry.text.c_str());
        break;
      }
    }
    // An appended entry sits last, at position 3 in a menu of four; the one-item range leaves
    // other marks alone.
    if (entry.checked) {
      const UINT last = static_cast<UINT>(GetMenuItemCount(menu) - 1);
      CheckMenuRadioItem(menu, last, last, last, MF_BYPOSITION);
    }
  }
}
