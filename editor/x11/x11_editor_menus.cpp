// The editor's popup menus on X11: a DrawnMenu, each of its open levels in an override-redirect
// window of its own, the pointer and the keyboard held by the menu while it is open.
#include <X11/keysym.h>

#include "x11_editor.h"

// An exposed part of one level repaints all the levels whole, so the rectangle goes unused.
void X11Editor::MenuLevelEvents::exposed(const PixelRect&) { editor.paintMenus(); }

void X11Editor::MenuLevelEvents::pointer(const PointerEvent& event) {
  if (!editor.menu) return;
  // The menu is laid out in screen coordinates, so the root position means the same whichever
  // level's window reports it. The outcome may end the menu and destroy this object with its
  // window: nothing of it may be touched after menuOutcome.
  const PixelPoint at = {event.rootX, event.rootY};
  switch (event.kind) {
    case PointerEvent::Press: editor.menuOutcome(editor.menu->pointerDown(at)); break;
    case PointerEvent::Release: editor.menuOutcome(editor.menu->pointerUp(at)); break;
    case PointerEvent::Move: editor.menuOutcome(editor.menu->pointerMove(at)); break;
    case PointerEvent::Wheel: editor.menuOutcome(editor.menu->wheel(at, event.wheelDelta)); break;
  }
}

// clang-format off
void X11Editor::MenuLevelEvents::key(const KeyEvent& event) {
  // Releases are ignored; a held key's repeats come as presses and keep moving the selection.
  if (!editor.menu || !event.down) return;
  MenuKey k;
  switch (event.keysym) {
    case XK_Up: case XK_KP_Up: k = MenuKey::Up; break;
    case XK_Down: case XK_KP_Down: k = MenuKey::Down; break;
    case XK_Left: case XK_KP_Left: k = MenuKey::Left; break;
    case XK_Right: case XK_KP_Right: k = MenuKey::Right; break;
    case XK_Home: case XK_KP_Home: k = MenuKey::Home; break;
    case XK_End: case XK_KP_End: k = MenuKey::End; break;
    case XK_Prior: case XK_KP_Prior: k = MenuKey::PageUp; break;
    case XK_Next: case XK_KP_Next: k = MenuKey::PageDown; break;
    case XK_Return: case XK_KP_Enter: case XK_space: k = MenuKey::Return; break;
    case XK_Escape: k = MenuKey::Escape; break;
    default: return;
  }
  editor.menuOutcome(editor.menu->key(k));
}
// clang-format on

// Another client took the pointer: the menu closes, as a Windows menu does.
void X11Editor::MenuLevelEvents::grabLost() { editor.endMenu(0, true); }

// The callback gets the chosen command, or 0 when the menu closes without a choice. A menu still
// open is ended and answered with 0 before the new one is built.
void X11Editor::popupMenu(const MenuModel& model, PixelPoint at, std::function<void(int)> chosen) {
  if (menu) endMenu(0, true);
  if (!editorWindow) {
    chosen(0);
    return;
  }
  menu = std::make_unique<DrawnMenu>(model, text, screenRect(), surfaceToScreen(at));
  menuChosen = std::move(chosen);
  syncMenuWindows();
  if (menuWindows.empty()) {
    endMenu(0, true);
    return;
  }
  // The pointer's events outside the menu's windows come to the first one; its keys too.
  menuWindows[0]->grabPointer();
  menuWindows[0]->grabKeyboard();
  paintMenus();
}

// Matches the windows to the menu's levels; index i is level i in all four vectors. Levels keep
// their windows up to the first whose rectangle differs, and from there on all are rebuilt: with
// three open and level 1 moved, windows 2 and 1 go, then 1 and 2 are made anew.
void X11Editor::syncMenuWindows() {
  const int levels = menu ? menu->levelCount() : 0;
  while (static_cast<int>(menuWindows.size()) > levels) dropMenuWindow();
  for (int i = 0; i < levels; ++i) {
    const PixelRect r = menu->levelRect(i);
    const bool same = i < static_cast<int>(menuWindows.size()) && menuRects[i].left == r.left &&
                      menuRects[i].top == r.top && menuRects[i].right == r.right &&
                      menuRects[i].bottom == r.bottom;
    if (same) continue;
    while (static_cast<int>(menuWindows.size()) > i) dropMenuWindow();
    // The events object comes first because the window is given a pointer to it.
    menuLevels.push_back(std::make_unique<MenuLevelEvents>(*this));
    menuWindows.emplace_back(X11Window::createPopup(connection, r.left, r.top, r.width(),
                                                    r.height(), menuLevels.back().get()));
    PixelBitmap pixels;
    pixels.pixels.assign(size_t(r.width()) * r.height(), 0);
    pixels.width = r.width();
    pixels.height = r.height();
    menuPixels.push_back(std::move(pixels));
    menuRects.push_back(r);
    // The null window was pushed with its three partners, so one drop takes all four off together.
    // Deeper levels then have no window either, which is why paintMenus checks both counts.
    if (!menuWindows.back()) {
      dropMenuWindow();
      return;
    }
  }
}

void X11Editor::dropMenuWindow() {
  // The window goes before the events object it points to.
  menuWindows.pop_back();
  menuLevels.pop_back();
  menuPixels.pop_back();
  menuRects.pop_back();
}

void X11Editor::paintMenus() {
  if (!menu) return;
  for (size_t i = 0; i < menuWindows.size() && static_cast<int>(i) < menu->levelCount(); ++i) {
    Canvas canvas = menuPixels[i].canvas();
    menu->paintLevel(static_cast<int>(i), canvas);
    const PixelRect whole = {0, 0, menuPixels[i].width, menuPixels[i].height};
    menuWindows[i]->present(menuPixels[i].pixels.data(), menuPixels[i].width, &whole, 1);
  }
}

void X11Editor::menuOutcome(const MenuOutcome& outcome) {
  switch (outcome.kind) {
    case MenuOutcome::Nothing: break;
    case MenuOutcome::Repaint: paintMenus(); break;
    case MenuOutcome::LevelsChanged:
      syncMenuWindows();
      paintMenus();
      break;
    case MenuOutcome::Chosen: endMenu(outcome.command, true); break;
    case MenuOutcome::Closed: endMenu(0, true); break;
  }
}

void X11Editor::endMenu(int command, bool answer) {
  if (!menu) return;
  // Everything of the menu goes before its answer, which may open the next menu.
  while (!menuWindows.empty()) dropMenuWindow();
  menu.reset();
  // Moved to a local so that menuChosen is already empty when the callback runs; a menu opened
  // from inside it stores its own callback there.
  std::function<void(int)> chosen = std::move(menuChosen);
  menuChosen = nullptr;
  connection.flush();
  if (answer && chosen) chosen(command);
}

// Closes the menu without any answer: the callback is discarded uncalled.
void X11Editor::cancelMenus() { endMenu(0, false); }
