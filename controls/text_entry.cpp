#include "text_entry.h"

#include <algorithm>

#include "controls/text_painter.h"

namespace {

// The EDIT child's look: a one-pixel black frame (WS_BORDER), the window colour inside, the
// selection in the highlight colour; its text between margins of 1 and 2 pixels.
constexpr uint32_t kFrame = rgbPixel(0, 0, 0);
constexpr uint32_t kWindow = rgbPixel(255, 255, 255);
constexpr uint32_t kInk = rgbPixel(0, 0, 0);
constexpr uint32_t kSelection = rgbPixel(51, 153, 255);
constexpr uint32_t kSelectedInk = rgbPixel(255, 255, 255);
constexpr int kLeftMargin = 2;  // the frame and a margin
constexpr int kRightMargin = 3;
constexpr int kTop = 1;

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

}  // namespace

TextEntry::TextEntry(const char* text, PixelRect place, TextPainter& painter)
    : content(text ? text : ""), where(place), painter(painter) {
  if (content.size() > kMaxChars) content.resize(kMaxChars);
  anchor = 0;
  caretAt = static_cast<int>(content.size());
  keepCaretInView();
}

void TextEntry::replaceSelection(const std::string& with) {
  const int start = selectionStart(), end = selectionEnd();
  std::string inserted = with;
  const size_t room = kMaxChars - (content.size() - static_cast<size_t>(end - start));
  if (inserted.size() > room) inserted.resize(room);
  content.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
  caretAt = anchor = start + static_cast<int>(inserted.size());
  keepCaretInView();
  restartBlink();
}

bool TextEntry::type(const std::string& typed) {
  std::string printable;
  for (char c : typed)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) printable += c;
  if (printable.empty()) return false;
  replaceSelection(printable);
  return true;
}

bool TextEntry::paste(const std::string& clipboard) {
  const size_t end = std::find_if(clipboard.begin(), clipboard.end(), isLineBreak) -
                     clipboard.begin();
  const std::string line = clipboard.substr(0, end);
  if (line.empty()) return false;
  std::string kept;
  for (char c : line) kept += c == '\t' ? ' ' : c;
  return type(kept);
}

bool TextEntry::backspace() {
  if (selectionStart() == selectionEnd()) {
    if (caretAt == 0) return false;
    anchor = caretAt - 1;
  }
  replaceSelection("");
  return true;
}

bool TextEntry::erase() {
  if (selectionStart() == selectionEnd()) {
    if (caretAt >= static_cast<int>(content.size())) return false;
    anchor = caretAt + 1;
  }
  replaceSelection("");
  return true;
}

bool TextEntry::moveCaret(ControlKey key, bool extend) {
  const int length = static_cast<int>(content.size());
  int to = caretAt;
  const bool hadSelection = selectionStart() != selectionEnd();
  switch (key) {
    case ControlKey::Left:
      to = !extend && hadSelection ? selectionStart() : std::max(caretAt - 1, 0);
      break;
    case ControlKey::Right:
      to = !extend && hadSelection ? selectionEnd() : std::min(caretAt + 1, length);
      break;
    case ControlKey::Home: to = 0; break;
    case ControlKey::End: to = length; break;
    default: return false;
  }
  const bool changed = to != caretAt || (!extend && hadSelection);
  caretAt = to;
  if (!extend) anchor = to;
  keepCaretInView();
  restartBlink();
  return changed;
}

bool TextEntry::selectAll() {
  const int length = static_cast<int>(content.size());
  if (anchor == 0 && caretAt == length) return false;
  anchor = 0;
  caretAt = length;
  keepCaretInView();
  return true;
}

int TextEntry::textLeft() {
  const int area = where.width() - kLeftMargin - kRightMargin;
  const int total = painter.textWidth(FontRole::Control, content.c_str(),
                                      static_cast<int>(content.size()));
  if (total <= area) return kLeftMargin + area - total;  // right-aligned
  return kLeftMargin - scroll;
}

void TextEntry::keepCaretInView() {
  const int area = where.width() - kLeftMargin - kRightMargin;
  const int total = painter.textWidth(FontRole::Control, content.c_str(),
                                      static_cast<int>(content.size()));
  if (total <= area) {
    scroll = 0;
    return;
  }
  const int caretX = painter.textWidth(FontRole::Control, content.c_str(), caretAt);
  scroll = std::min(std::max(scroll, caretX - area), caretX);
  scroll = std::min(std::max(scroll, 0), total - area);
}

int TextEntry::positionAt(int x) {
  const int left = textLeft();
  const int length = static_cast<int>(content.size());
  for (int i = 0; i < length; ++i) {
    const int a = painter.textWidth(FontRole::Control, content.c_str(), i);
    const int b = painter.textWidth(FontRole::Control, content.c_str(), i + 1);
    if (x < left + (a + b) / 2) return i;
  }
  return length;
}

bool TextEntry::pointerDown(PixelPoint at, bool doubleClick) {
  if (doubleClick) return selectAll();
  caretAt = anchor = positionAt(at.x);
  selecting = true;
  keepCaretInView();
  restartBlink();
  return true;
}

bool TextEntry::pointerMove(PixelPoint at) {
  if (!selecting) return false;
  const int to = positionAt(at.x);
  if (to == caretAt) return false;
  caretAt = to;
  keepCaretInView();
  return true;
}

bool TextEntry::tick(uint32_t nowMs) {
  if (blinkRestart) {
    blinkRestart = false;
    lastBlinkMs = nowMs;
    return false;
  }
  if (nowMs - lastBlinkMs < kBlinkMs) return false;
  lastBlinkMs = nowMs;
  caretShown = !caretShown;
  return true;
}

void TextEntry::paint(Canvas& canvas) {
  const int w = where.width(), h = where.height();
  fillRect(canvas, {0, 0, w, h}, kWindow);
  drawLine(canvas, {0, 0, w, 0}, kFrame);
  drawLine(canvas, {0, h - 1, w, h - 1}, kFrame);
  drawLine(canvas, {0, 0, 0, h}, kFrame);
  drawLine(canvas, {w - 1, 0, w - 1, h}, kFrame);
  const PixelRect area = {1, 1, w - 1, h - 1};
  Canvas inside = canvas.part(area);
  const int left = textLeft() - area.left;
  const int length = static_cast<int>(content.size());
  const int total = painter.textWidth(FontRole::Control, content.c_str(), length);
  const PixelRect line = {left, kTop - area.top, left + total, h};
  painter.drawText(inside, FontRole::Control, content.c_str(), length, line, kInk, TextAlign::Left);
  const int start = selectionStart(), end = selectionEnd();
  if (start != end) {
    const int x1 = left + painter.textWidth(FontRole::Control, content.c_str(), start);
    const int x2 = left + painter.textWidth(FontRole::Control, content.c_str(), end);
    const PixelRect band = {x1, 0, x2, inside.height};
    fillRect(inside, band, kSelection);
    Canvas selected = inside.part(band);
    const PixelRect shifted = {line.left - x1, line.top, line.right - x1, line.bottom};
    painter.drawText(selected, FontRole::Control, content.c_str(), length, shifted, kSelectedInk,
                     TextAlign::Left);
  } else if (caretShown) {
    const int x = left + painter.textWidth(FontRole::Control, content.c_str(), caretAt);
    drawLine(inside, {x, kTop - area.top, x, kTop - area.top + 12}, kInk);
  }
}
