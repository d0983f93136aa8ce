// The value boxes' in-place text entry on X11: a TextEntry drawn over the box, taking the
// keyboard while it is open.
#include <X11/keysym.h>

#include "controls/value_box_control.h"
#include "x11_editor.h"

// Only one entry exists at a time: one still open is dropped uncommitted first, and the old text
// is lost.
void X11Editor::openTextEntry(ValueBoxControl& box, const char* shown, PixelRect place) {
  closeEntry(false);
  // The box's EDIT child: two pixels inside the box on every side.
  const PixelRect inside = {place.left + 2, place.top + 2, place.right - 2, place.bottom - 2};
  entry = std::make_unique<TextEntry>(shown, inside, text);
  entryBox = &box;
  surface.focus(nullptr);
  invalidateEntry();
}

void X11Editor::invalidateEntry() {
  if (entry) overlayDamage.push_back(entry->place());
}

void X11Editor::closeEntry(bool commit) {
  if (!entry) return;
  // The text and the box are saved and the members cleared before the commit, so whatever
  // commitTypedText sets off finds no entry open and can open another.
  const std::string typed = entry->text();
  overlayDamage.push_back(entry->place());
  ValueBoxControl* box = entryBox;
  entry.reset();
  entryBox = nullptr;
  entryDragging = false;
  if (commit && box) box->commitTypedText(typed.c_str());
}

// Needs an open entry, which it uses unchecked. Each key counts as taken, even one that changes
// nothing, and only a real change costs a repaint.
bool X11Editor::entryKey(const KeyEvent& event) {
  bool changed = false;
  switch (event.keysym) {
    case XK_Return:
    case XK_KP_Enter: closeEntry(true); return true;
    case XK_Escape: closeEntry(false); return true;
    case XK_BackSpace: changed = entry->backspace(); break;
    case XK_Delete:
    case XK_KP_Delete: changed = entry->erase(); break;
    case XK_Left:
    case XK_KP_Left: changed = entry->moveCaret(ControlKey::Left, event.shift); break;
    case XK_Right:
    case XK_KP_Right: changed = entry->moveCaret(ControlKey::Right, event.shift); break;
    case XK_Home:
    case XK_KP_Home: changed = entry->moveCaret(ControlKey::Home, event.shift); break;
    case XK_End:
    case XK_KP_End: changed = entry->moveCaret(ControlKey::End, event.shift); break;
    default:
      if (event.control && (event.keysym == XK_a || event.keysym == XK_A))
        changed = entry->selectAll();
      else if ((event.control && (event.keysym == XK_v || event.keysym == XK_V)) ||
               (event.shift && event.keysym == XK_Insert)) {
        // The text does not come back from this call but through clipboardText, so changed stays
        // false here and the repaint is left to the paste.
        if (editorWindow) editorWindow->requestClipboard();
      } else if (!event.control)
        changed = entry->type(event.text);
      break;
  }
  if (changed) invalidateEntry();
  return true;
}

void X11Editor::clipboardText(const std::string& pasted) {
  // The answer can come after the entry was closed; the pasted text is then dropped.
  if (entry && entry->paste(pasted)) invalidateEntry();
}
