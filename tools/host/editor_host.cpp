/*
 * Opens a VST 2 plug-in's editor in a real window and lets a program work it: send it mouse and
 * key input, copy its pixels and write them as a PNG. openEditorSession builds a top window with a
 * frame child as the editor's parent, starts an idle timer and, if asked, a thread that feeds the
 * plug-in audio. The window and the thread both keep the session's address, so it must stay in
 * place until closeEditorSession has run. The timer's messages are handled only while the opening
 * thread pumps messages, for which pumpMessages is there.
 */
#include "editor_host.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

const char kTopClass[] = "qzHostTopWindow";
const char kFrameClass[] = "qzHostEditorFrame";
constexpr UINT_PTR kIdleTimer = 1;
constexpr int kBlockFrames = 512;
constexpr float kSampleRate = 44100.0f;

// Defaults for the trailing arguments, as most opcodes use only one or two of them.
intptr_t dispatchTo(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                    void* ptr = nullptr, float opt = 0.0f) {
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

LRESULT CALLBACK topProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kIdleTimer) {
    // The window's user data is zero until openEditorSession stores the session, and the session's
    // effect is null after closing, so both are tested before the idle call.
    auto* session = reinterpret_cast<EditorSession*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (session && session->effect) dispatchTo(session->effect, effEditIdle);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Fills the frame with the margin colour itself; returning 1 tells Windows that the background is
// done. The frame has WS_CLIPCHILDREN, so the fill does not paint over the editor inside it.
LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(kMarginColour);
    FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
    DeleteObject(brush);
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void registerClasses() {
  // A class name can be registered only once per process, and both createEditorFrame and
  // openEditorSession call this.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc = {};
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = topProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kTopClass;
  RegisterClassA(&wc);
  // The same struct serves for the second class; only the procedure, background and name change.
  // The background is null because frameProc does the erasing.
  wc.lpfnWndProc = frameProc;
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kFrameClass;
  RegisterClassA(&wc);
}

// Peak levels with 1.0 as full scale: 0.25 is about -12 dB, and 2.0 is about 6 dB over it, so the
// input itself goes beyond the normal range.
float signalAmplitude(TestSignal signal) {
  switch (signal) {
    case TestSignal::Silence: return 0.0f;
    case TestSignal::Tone: return 0.25f;
    case TestSignal::Loud: return 0.9f;
    case TestSignal::Clipping: return 2.0f;
  }
  return 0.0f;
}

// The audio thread: blocks of a 440 Hz tone at about the pace of real time.
void runAudio(EditorSession* session) {
  std::vector<float> inL(kBlockFrames), inR(kBlockFrames), outL(kBlockFrames), outR(kBlockFrames);
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {outL.data(), outR.data()};
  double phase = 0.0;
  // About 0.0627 radians a sample, or some 100 samples a cycle. The phase runs on from block to
  // block, so the tone has no break at their borders.
  const double increment = 2.0 * 3.14159265358979 * 440.0 / kSampleRate;
  while (session->running.load()) {
    // Read again for each block, so a change of the signal during a session is heard from the next
    // block on.
    const float amplitude = signalAmplitude(session->signal.load());
    for (int i = 0; i < kBlockFrames; ++i) {
      float s = amplitude * static_cast<float>(std::sin(phase));
      phase += increment;
      inL[i] = s;
      // The right channel has half the level, so the two sides can be told apart.
      inR[i] = 0.5f * s;
    }
    session->effect->processReplacing(session->effect, inputs, outputs, kBlockFrames);
    // 512 frames at 44100 Hz last about 11.6 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(11));
  }
}

// PNG and the zlib checksum store numbers with the highest byte first: 640 is written as 00 00 02
// 80.
void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The CRC-32 that PNG uses, over data from index from to the end. The table is filled on the first
// call and kept.
uint32_t crc32(const std::string& data, size_t from) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < data.size(); ++i)
    c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends length, type, body and checksum. The length counts the body alone, but the checksum
// covers the type too, so start is taken after the length is written.
void putChunk(std::string& png, const char* type, const std::string& body) {
  putBigEndian(png, static_cast<uint32_t>(body.size()));
  size_t start = png.size();
  png += type;
  png += body;
  putBigEndian(png, crc32(png, start));
}

}  // namespace

// Makes the top window and the frame child that fills its client area. The margin is added once to
// each dimension: a 640 by 480 editor with a margin of 20 gets a client area of 660 by 500.
bool createEditorFrame(int width, int height, const EditorHostOptions& options, HWND& top, HWND& frame,
                       std::string& error) {
  registerClasses();
  DWORD exStyle = options.toolWindow ? WS_EX_TOOLWINDOW : 0;
  // With showAfterOpen the window starts hidden, and openEditorSession shows it once the editor is
  // open.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (options.showAfterOpen ? 0 : WS_VISIBLE);
  RECT outer = {0, 0, width + options.margin, height + options.margin};
  // Grows the wanted client area by caption and borders. Left and top become negative, which is
  // why the size below is a difference.
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  top = CreateWindowExA(exStyle, kTopClass, "qz editor host", style, 20, 20, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!top) {
    error = "cannot create the host window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  frame = CreateWindowExA(0, kFrameClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width + options.margin,
                          height + options.margin, top, nullptr, GetModuleHandleA(nullptr), nullptr);
  return true;
}

// Returns false if the plug-in has no editor or the window cannot be made. A refused effEditOpen
// still gives true and is kept in openResult for the caller to look at.
bool openEditorSession(EditorSession& session, AEffect* effect, const EditorHostOptions& options,
                       std::string& error) {
  if (!(effect->flags & effFlagsHasEditor)) {
    error = "the plug-in has no editor";
    return false;
  }
  registerClasses();
  session.effect = effect;
  session.signal = options.signal;
  ERect* rect = nullptr;
  // The plug-in hands back a pointer to its own rectangle, so the contents are copied. The size is
  // asked for before the editor opens because the window needs it, and again afterwards, as it may
  // differ by then.
  if (dispatchTo(effect, effEditGetRect, 0, 0, &rect) && rect) session.rectBefore = *rect;

  int width = session.rectBefore.right - session.rectBefore.left;
  int height = session.rectBefore.bottom - session.rectBefore.top;
  // A plug-in that gives no usable size before opening still gets a window.
  if (width <= 0 || height <= 0) width = 640, height = 480;
  if (!createEditorFrame(width, height, options, session.top, session.frame, error)) return false;
  SetWindowLongPtrA(session.top, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session));

  // A host's window is usually on the screen, painted and settled, long before the editor opens.
  if (options.settleBeforeOpen > 0) pumpMessages(options.settleBeforeOpen);

  // Rate and block size are set before the plug-in is switched on, so it starts with the values
  // runAudio uses.
  dispatchTo(effect, effSetSampleRate, 0, 0, nullptr, kSampleRate);
  dispatchTo(effect, effSetBlockSize, 0, kBlockFrames);
  dispatchTo(effect, effMainsChanged, 0, 1);
  session.openResult = dispatchTo(effect, effEditOpen, 0, 0, session.frame) != 0;
  rect = nullptr;
  if (dispatchTo(effect, effEditGetRect, 0, 0, &rect) && rect) session.rectAfter = *rect;
  // The editor is taken to be the frame's first child window; null if the plug-in made none.
  session.editor = GetWindow(session.frame, GW_CHILD);
  ShowWindow(session.top, SW_SHOW);
  UpdateWindow(session.top);
  // Every 50 ms, so up to 20 idle calls a second.
  SetTimer(session.top, kIdleTimer, 50, nullptr);
  // Set before the thread starts, because runAudio leaves its loop as soon as it reads false.
  session.running = options.playAudio;
  if (options.playAudio) session.audio = std::thread(runAudio, &session);
  return true;
}

void closeEditorSession(EditorSession& session) {
  // A session that was never opened, or is already closed, has no effect, so a second call does
  // nothing.
  if (!session.effect) return;
  session.running = false;
  // The thread must have ended before the plug-in is switched off, or processReplacing could still
  // be running. The timer stops before the editor closes, and the windows go last, so the editor's
  // parent still exists during effEditClose.
  if (session.audio.joinable()) session.audio.join();
  if (session.top) KillTimer(session.top, kIdleTimer);
  dispatchTo(session.effect, effEditClose);
  dispatchTo(session.effect, effMainsChanged, 0, 0);
  if (session.top) DestroyWindow(session.top);
  session.top = session.frame = session.editor = nullptr;
  session.effect = nullptr;
}

// Handles messages for about the given time. The queue is emptied before the clock is looked at,
// so even 0 ms handles what is waiting.
void pumpMessages(int milliseconds) {
  DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // The signed difference stays right when the tick counter wraps: with end at 5 and the counter
    // at 0xFFFFFFFE it is -7, so the wait goes on.
    if (static_cast<int32_t>(GetTickCount() - end) >= 0) return;
    // Sleeps until a message arrives, 5 ms at most, so the end time is noticed without a busy
    // loop.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Copies the client area into pixels, row by row from the top, as 0x00RRGGBB. A null window or an
// empty client area gives false and leaves pixels as it was.
bool captureWindow(HWND window, std::vector<uint32_t>& pixels, int& width, int& height) {
  RECT client;
  if (!window || !GetClientRect(window, &client)) return false;
  width = client.right;
  height = client.bottom;
  if (width <= 0 || height <= 0) return false;
  HDC windowDC = GetDC(window);
  HDC memory = CreateCompatibleDC(windowDC);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down; with a positive one the rows would come out
  // bottom first.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = dib && bits;
  if (ok) {
    HGDIOBJ previous = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, windowDC, 0, 0, SRCCOPY);
    // GDI may batch its drawing, so it is flushed before the bits are read directly.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    pixels.assign(p, p + static_cast<size_t>(width) * height);
    // The copy does not give the top byte a meaningful value; clearing it lets pixels be compared
    // as whole numbers.
    for (uint32_t& px : pixels) px &= 0x00FFFFFF;
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, previous);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(window, windowDC);
  return ok;
}

// Uncompressed (stored) deflate blocks: large files, but no library needed.
bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  // Each row is a filter byte, 0 for none, followed by three bytes a pixel: 640 by 480 gives 480 *
  // 1921 = 922080 bytes.
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      uint32_t px = pixels[static_cast<size_t>(y) * width + x];
      raw += static_cast<char>((px >> 16) & 0xFF);
      raw += static_cast<char>((px >> 8) & 0xFF);
      raw += static_cast<char>(px & 0xFF);
    }
  }
  std::string z = "\x78\x01";
  for (size_t at = 0; at < raw.size() || at == 0; ) {
    // A stored block has a 16-bit length, so 922080 bytes become 14 blocks of 65535 and a last one
    // of 4590. The loop's test on at lets empty data still get its one final block.
    size_t n = raw.size() - at > 65535 ? 65535 : raw.size() - at;
    bool last = at + n >= raw.size();
    z += static_cast<char>(last ? 1 : 0);
    // The length, low byte first, and then its complement: 4590 is 0x11EE, written as EE 11 11 EE.
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
    if (last) break;
  }
  // The Adler-32 sum that ends a zlib stream, taken over the raw bytes and not over the blocks
  // with their headers.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  // Eight bits a channel in RGB, matching the three bytes a pixel above. The length 5 is given
  // because the text holds zero bytes, the first of which would otherwise end it.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", "");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Buffered data may be written only on closing, so a failed close counts as a failed write. The
  // file is closed in either case.
  return std::fclose(file) == 0 && ok;
}

HWND editorControl(const EditorSession& session, int id) {
  return session.editor ? GetDlgItem(session.editor, id) : nullptr;
}

// SendMessageA returns once the control has handled the message, so the click is over when this
// returns. The position is in the control's client coordinates.
void clickControl(HWND control, int x, int y) {
  SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The order Windows itself uses: the second press arrives as a double-click message in place of a
// button-down.
void doubleClickControl(HWND control, int x, int y) {
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  SendMessageA(control, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void dragControl(HWND control, int x, int y, int dx, int dy, int steps) {
  // At least one move is sent, so the control sees the drag before the release.
  if (steps < 1) steps = 1;
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  // Each position is worked out from the start, so rounding does not add up: dx 10 in 4 steps
  // gives offsets 2, 5, 7 and 10, the last exactly on the target.
  for (int i = 1; i <= steps; ++i)
    SendMessageA(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx * i / steps, y + dy * i / steps));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
}

void pressKey(HWND control, UINT virtualKey) {
  SetFocus(control);
  SendMessageA(control, WM_KEYDOWN, virtualKey, 1);
  // The two top bits say that the key was down and is now released, as in a real key-up message.
  SendMessageA(control, WM_KEYUP, virtualKey, 0xC0000001);
}

void typeIntoBox(HWND box, const std::string& text) {
  doubleClickControl(box, 4, 4);
  // What the box posted on losing the focus to its entry is handled before the typing, as
  // it would be while a user types.
  pumpMessages(10);
  HWND entry = GetDlgItem(box, 4321);
  // If the double click opened no entry, nothing is typed.
  if (!entry) return;
  // Selects the whole old text, so the first character replaces it.
  SendMessageA(entry, EM_SETSEL, 0, -1);
  // The cast keeps characters above 127 from being sign-extended into a large wParam.
  for (char c : text) SendMessageA(entry, WM_CHAR, static_cast<unsigned char>(c), 1);
  // Wine's narrow multi-line entry refuses characters (typed or pasted) beyond its width;
  // then the entry is given the whole text.
  char typed[256] = {};
  GetWindowTextA(entry, typed, sizeof typed);
  // The buffer holds 255 characters, so a longer text always differs here and is set whole.
  if (text != typed) SetWindowTextA(entry, text.c_str());
  SendMessageA(entry, WM_KEYDOWN, VK_RETURN, 1);
}
