// The editor's message boxes on X11, drawn over the editor itself: a title bar, the message with
// its icon, and the buttons of its kind (OK; Yes and No; Yes, No and Cancel), the first the
// default. Return takes the focused button, Escape the box's way out (OK, No or Cancel), Tab
// and the arrows move the focus; the pointer presses a button and takes it on the release over
// it. Boxes asked for while one is shown wait their turn.
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>

#include "x11_editor.h"

namespace {

constexpr uint32_t kFace = rgbPixel(240, 240, 240);
constexpr uint32_t kFrame = rgbPixel(100, 100, 100);
constexpr uint32_t kTitleBar = rgbPixel(0, 84, 153);
constexpr uint32_t kTitleText = rgbPixel(255, 255, 255);
constexpr uint32_t kInk = rgbPixel(0, 0, 0);
constexpr uint32_t kButtonFace = rgbPixel(225, 225, 225);
constexpr uint32_t kButtonPressed = rgbPixel(204, 228, 247);
constexpr uint32_t kButtonFrame = rgbPixel(173, 173, 173);
constexpr uint32_t kFocusFrame = rgbPixel(0, 120, 215);
constexpr uint32_t kErrorIcon = rgbPixel(232, 17, 35);
constexpr uint32_t kQuestionIcon = rgbPixel(0, 103, 192);

// Pixel sizes shared by ask(), which computes the box, and by buttonRect() and paintBox(), which
// place its parts; changing one moves both together.
constexpr int kTitleHeight = 20;
constexpr int kMargin = 12;
constexpr int kIconSize = 24;
constexpr int kLineHeight = 14;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kMinWidth = 240;
constexpr int kMaxTextWidth = 400;

using ButtonKind = X11Editor::BoxButton;

// The order carries meaning: the first button has the focus at the start, and Escape answers with
// the last, so No for YesNo and Cancel for YesNoCancel.
std::vector<ButtonKind> buttonsOf(presets::MessageKind kind) {
  switch (kind) {
    case presets::MessageKind::Error: return {{"OK", presets::Reply::Ok}};
    case presets::MessageKind::YesNo:
      return {{"Yes", presets::Reply::Yes}, {"No", presets::Reply::No}};
    case presets::MessageKind::YesNoCancel:
      return {{"Yes", presets::Reply::Yes},
              {"No", presets::Reply::No},
              {"Cancel", presets::Reply::Cancel}};
  }
  // Any other value gets an OK box, so the list is not empty; boxKey() relies on that when it
  // divides by the count and takes the last button.
  return {{"OK", presets::Reply::Ok}};
}

// The right and bottom edges lie just outside the rectangle, so the last column and row are one
// less.
void outline(Canvas& canvas, PixelRect r, uint32_t colour) {
  drawLine(canvas, {r.left, r.top, r.right, r.top}, colour);
  drawLine(canvas, {r.left, r.bottom - 1, r.right, r.bottom - 1}, colour);
  drawLine(canvas, {r.left, r.top, r.left, r.bottom}, colour);
  drawLine(canvas, {r.right - 1, r.top, r.right - 1, r.bottom}, colour);
}

// A round icon of kIconSize pixels with a white mark ("!" for an error, "?" for a question).
void icon(Canvas& canvas, TextPainter& text, int x, int y, presets::MessageKind kind) {
  const uint32_t colour = kind == presets::MessageKind::Error ? kErrorIcon : kQuestionIcon;
  const int r = kIconSize / 2;
  // Tests each pixel's centre, half a pixel in, with everything doubled to stay in integers. With
  // r 12 the limit is 576: the pixel at dx -12, dy 0 gives 529 + 1 and is drawn, while the corner
  // at -12, -12 gives 1058 and is not.
  for (int dy = -r; dy < r; ++dy)
    for (int dx = -r; dx < r; ++dx)
      if ((2 * dx + 1) * (2 * dx + 1) + (2 * dy + 1) * (2 * dy + 1) <= 4 * r * r)
        fillRect(canvas, {x + r + dx, y + r + dy, x + r + dx + 1, y + r + dy + 1}, colour);
  const char* mark = kind == presets::MessageKind::Error ? "!" : "?";
  text.drawText(canvas, FontRole::Gui, mark, 1, {x, y + r - 6, x + kIconSize, y + r + 6},
                kTitleText, TextAlign::Centre);
}

}  // namespace

// Breaks the message into lines and fixes the box's size once, then puts the box at the end of the
// queue and returns; the reply comes later through answered, from answerBox().
void X11Editor::ask(const std::string& message, const std::string& title, presets::MessageKind kind,
                    std::function<void(presets::Reply)> answered) {
  auto box = std::make_unique<Box>();
  box->message = message;
  box->title = title;
  box->kind = kind;
  box->answered = std::move(answered);
  box->buttons = buttonsOf(kind);
  // The message's lines, long ones broken between words (or anywhere, for a long path).
  size_t start = 0;
  int widest = 0;
  // One turn for each piece between newlines. An empty piece adds no line, so "a\n\nb" gives two
  // lines.
  for (;;) {
    const size_t end = message.find('\n', start);
    std::string line = message.substr(start,
                                      end == std::string::npos ? std::string::npos : end - start);
    while (!line.empty()) {
      size_t take = line.size();
      // Shortens the line until it fits, back to the last blank if there is one, else by one:
      // "save the file" is tried as 13, then 8 ("save the"), then 4. It stops at 1, so that each
      // turn takes something and the loop ends.
      while (take > 1 &&
             text.width(FontRole::Gui, line.c_str(), static_cast<int>(take)) > kMaxTextWidth) {
        const size_t blank = line.rfind(' ', take - 1);
        take = blank != std::string::npos && blank > 0 ? blank : take - 1;
      }
      box->lines.push_back(line.substr(0, take));
      widest = std::max(widest, text.width(FontRole::Gui, line.c_str(), static_cast<int>(take)));
      line.erase(0, take);
      // The blank at the break is dropped, or the next line would start indented.
      if (!line.empty() && line[0] == ' ') line.erase(0, 1);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The last button has no gap after it: three buttons take 3 * 83 - 8 = 241.
  const int buttonsWidth = static_cast<int>(box->buttons.size()) * (kButtonWidth + kButtonGap) -
                           kButtonGap;
  // The three margins lie left of the icon, between icon and text, and right of the text. Three
  // buttons need 24 + 241 = 265, more than the minimum of 240.
  box->width = std::max({kMinWidth, 3 * kMargin + kIconSize + widest, 2 * kMargin + buttonsWidth});
  const int textHeight = std::max(kIconSize, static_cast<int>(box->lines.size()) * kLineHeight);
  // The text area is at least as high as the icon, so a one-line box is 20 + 12 + 24 + 12 + 23 +
  // 12 = 103 high.
  box->height = kTitleHeight + kMargin + textHeight + kMargin + kButtonHeight + kMargin;
  boxes.push_back(std::move(box));
  // Only a box that finds the queue empty is shown from here; the others are shown by answerBox().
  if (boxes.size() == 1) showNextBox();
}

void X11Editor::showNextBox() {
  if (boxes.empty()) return;
  // A box over the controls ends what they were doing.
  closeEntry(false);
  // The box will take the coming release, so a control still held down has to be told now that it
  // will not get it.
  surface.pointerLost();
  boxPressed = -1;
  overlayDamage.push_back(boxRect());
}

// Centred, in the editor's coordinates, and empty when no box waits. Painting, hit testing and
// damage all use it, so they agree on the place.
PixelRect X11Editor::boxRect() const {
  if (boxes.empty()) return {0, 0, 0, 0};
  const Box& b = *boxes.front();
  const int x = (kEditorWidth - b.width) / 2, y = (kEditorHeight - b.height) / 2;
  return {x, y, x + b.width, y + b.height};
}

namespace {

// Relative to the box's corner. In a box 240 wide, two buttons take 158 and start at x 41 and 124.
PixelRect buttonRect(int width, int height, int count, int index) {
  const int total = count * (kButtonWidth + kButtonGap) - kButtonGap;
  const int x = (width - total) / 2 + index * (kButtonWidth + kButtonGap);
  const int y = height - kMargin - kButtonHeight;
  return {x, y, x + kButtonWidth, y + kButtonHeight};
}

}  // namespace

// The canvas starts at the box's corner, so all places are relative to it. A box must be shown;
// compose() checks that.
void X11Editor::paintBox(Canvas& canvas) {
  const Box& b = *boxes.front();
  fillRect(canvas, {0, 0, b.width, b.height}, kFace);
  fillRect(canvas, {0, 0, b.width, kTitleHeight}, kTitleBar);
  outline(canvas, {0, 0, b.width, b.height}, kFrame);
  text.drawText(canvas, FontRole::Gui, b.title.c_str(), static_cast<int>(b.title.size()),
                {8, 4, b.width - 8, kTitleHeight}, kTitleText, TextAlign::Left);
  const int top = kTitleHeight + kMargin;
  icon(canvas, text, kMargin, top, b.kind);
  const int textLeft = 2 * kMargin + kIconSize;
  for (size_t i = 0; i < b.lines.size(); ++i) {
    const int y = top + static_cast<int>(i) * kLineHeight;
    text.drawText(canvas, FontRole::Gui, b.lines[i].c_str(), static_cast<int>(b.lines[i].size()),
                  {textLeft, y, b.width - kMargin, y + kLineHeight}, kInk, TextAlign::Left);
  }
  const int count = static_cast<int>(b.buttons.size());
  for (int i = 0; i < count; ++i) {
    const PixelRect r = buttonRect(b.width, b.height, count, i);
    // Only boxPressed counts here, so a held button keeps its pressed look when the pointer slides
    // off it.
    fillRect(canvas, r, i == boxPressed ? kButtonPressed : kButtonFace);
    outline(canvas, r, i == b.focused ? kFocusFrame : kButtonFrame);
    const char* caption = b.buttons[i].caption;
    text.drawText(canvas, FontRole::Gui, caption, static_cast<int>(std::strlen(caption)),
                  {r.left, r.top + 5, r.right, r.bottom}, kInk, TextAlign::Centre);
  }
}

bool X11Editor::boxPointer(const PointerEvent& event) {
  const PixelRect where = boxRect();
  const Box& b = *boxes.front();
  const int count = static_cast<int>(b.buttons.size());
  // Stays -1 when the pointer is on no button, or outside the box.
  int over = -1;
  for (int i = 0; i < count; ++i) {
    const PixelRect r = buttonRect(b.width, b.height, count, i);
    const int x = event.x - where.left, y = event.y - where.top;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) over = i;
  }
  if (event.kind == PointerEvent::Press && event.button == 1 && over >= 0) {
    boxPressed = over;
    boxes.front()->focused = over;
    overlayDamage.push_back(where);
  } else if (event.kind == PointerEvent::Release && event.button == 1 && boxPressed >= 0) {
    // Copied and cleared first, because answerBox() may show the next box, which must start with
    // no button held.
    const int pressed = boxPressed;
    boxPressed = -1;
    overlayDamage.push_back(where);
    // A release off the pressed button cancels the press. answerBox() erases the box that b refers
    // to, so b must not be used after it.
    if (pressed == over) answerBox(b.buttons[pressed].reply);
  }
  return true;
}

bool X11Editor::boxKey(const KeyEvent& event) {
  Box& b = *boxes.front();
  const int count = static_cast<int>(b.buttons.size());
  switch (event.keysym) {
    case XK_Return:
    case XK_KP_Enter:
    case XK_space: answerBox(b.buttons[b.focused].reply); return true;
    case XK_Escape: answerBox(b.buttons.back().reply); return true;
    case XK_Tab:
    case XK_Right: b.focused = (b.focused + 1) % count; break;
    case XK_ISO_Left_Tab:
    // Adding count keeps the remainder from going negative: from button 0 of 3, (0 + 3 - 1) % 3 is
    // 2.
    case XK_Left: b.focused = (b.focused + count - 1) % count; break;
    // Other keys are swallowed without a repaint, so they do not reach the controls below.
    default: return true;
  }
  overlayDamage.push_back(boxRect());
  return true;
}

void X11Editor::answerBox(presets::Reply reply) {
  // Marked before the erase, while boxRect() still gives the old box's place; the next box may be
  // smaller and would not cover it.
  overlayDamage.push_back(boxRect());
  // Moved out because the erase destroys the box that holds it.
  std::function<void(presets::Reply)> answered = std::move(boxes.front()->answered);
  boxes.erase(boxes.begin());
  showNextBox();
  // Called last, when the queue is already in order: the callback may ask() again, and that box is
  // then shown at once if no other waits. No member is touched after it, so it may also close the
  // editor.
  if (answered) answered(reply);
}
