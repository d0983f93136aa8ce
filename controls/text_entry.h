// The in-place text entry drawn over a value box on systems without an edit control of their own
// (X11): one line of text in the control font, right-aligned as the Windows box's EDIT child
// (ES_RIGHT | ES_AUTOHSCROLL) with its border, a caret that blinks and a selection. Typing
// replaces the selection; Backspace, Delete, Left, Right, Home and End (with Shift to select)
// and Ctrl+A edit as an EDIT does; a paste takes the first line of the clipboard's text; the
// pointer places the caret and drags a selection, a double click selects all. It starts with
// the box's text all selected. What Return and Escape mean is its owner's. Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "controls/canvas.h"
#include "controls/control.h"

class TextPainter;

class TextEntry {
public:
  static constexpr int kMaxChars = 255;  // the box reads at most this much back
  static constexpr uint32_t kBlinkMs = 530;

  TextEntry(const char* text, PixelRect place, TextPainter& painter);

  const std::string& text() const { return content; }
  PixelRect place() const { return where; }  // in the coordinates of what hosts it
  int caret() const { return caretAt; }
  int selectionStart() const { return caretAt < anchor ? caretAt : anchor; }
  int selectionEnd() const { return caretAt < anchor ? anchor : caretAt; }

  // Edits; each returns whether the look changed. `typed` is text as the keyboard typed it.
  bool type(const std::string& typed);
  bool paste(const std::string& clipboard);
  bool backspace();
  bool erase();                                 // Delete
  bool moveCaret(ControlKey key, bool extend);  // Left, Right, Home, End
  bool selectAll();

  // The pointer, in the entry's own coordinates (0, 0 its top-left).
  bool pointerDown(PixelPoint at, bool doubleClick);
  bool pointerMove(PixelPoint at);
  void pointerUp() { selecting = false; }

  // The caret's blink; true when it turned.
  bool tick(uint32_t nowMs);

  // The entry, the size of its place.
  void paint(Canvas& canvas);

private:
  void replaceSelection(const std::string& with);
  int positionAt(int x);
  void keepCaretInView();
  int textLeft();  // where the text's first character lies, its scroll counted
  void restartBlink() { caretShown = true, blinkRestart = true; }

  std::string content;
  PixelRect where;
  TextPainter& painter;
  int caretAt = 0;
  int anchor = 0;
  int scroll = 0;  // pixels the text is moved right by when the caret would leave the box's left
  bool selecting = false;
  bool caretShown = true;
  bool blinkRestart = true;
  uint32_t lastBlinkMs = 0;
};
