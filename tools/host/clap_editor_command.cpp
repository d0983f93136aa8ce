// qzclaphost's `editor` command (Windows): the plug-in's gui embedded as CLAP hosts embed it
// (is_api_supported, create, set_scale, get_size, set_parent, show), audio on a thread of its
// own as the host's audio thread, a script of user input on the editor's controls and of host
// parameter changes, the output events the plug-in sends shown, and the window captured.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "clap_host.h"
#include "controls/push_button.h"
#include "editor_host.h"

namespace {

// Runs a plug-in's editor in a real window while a second thread renders a test tone through the
// same instance. The main thread reads the arguments, loads state and settings, opens the gui,
// then pumps messages and runs the script line by line. The two threads meet in the session: host
// changes wait in pending under the lock until the next block takes them, and the atomics carry
// the tone's level and the stop signal. Teardown has a fixed order: gui, audio thread, processing,
// frame window.
struct Session {
  ClapInstance* instance = nullptr;
  HWND top = nullptr;
  HWND frame = nullptr;
  bool guiOpen = false;
  std::atomic<bool> running{false};
  std::atomic<float> amplitude{0.25f};
  std::mutex lock;  // the host events waiting for the audio thread, and the record
  std::vector<TimedEvent> pending;
  std::thread audio;
};

// The host's audio thread: blocks of a 440 Hz tone at about the pace of real time, each with the
// parameter changes the script made since the last.
void runAudio(Session* s) {
  constexpr uint32_t kFrames = 512;
  std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  double phase = 0.0;
  int64_t frame = 0;
  while (s->running.load()) {
    // Read once per block, so `tone` and `silence` take effect at a block boundary.
    const float a = s->amplitude.load();
    // The phase advances by about 0.0627 radians a frame, some 100 frames per cycle, and carries
    // over from block to block, so the tone has no jump at the seams.
    for (uint32_t i = 0; i < kFrames; ++i, phase += 2.0 * 3.14159265358979 * 440.0 / 44100.0) {
      inL[i] = a * static_cast<float>(std::sin(phase));
      inR[i] = 0.5f * inL[i];
    }
    {
      // Held through processBlock and not just the hand-over, because the plug-in's output events
      // are appended to the record that `edits` reads under this lock.
      std::lock_guard<std::mutex> hold(s->lock);
      // Stamping the block's own first frame makes processBlock compute a time of 0, so a waiting
      // change applies from the first sample.
      for (TimedEvent& e : s->pending) e.frame = frame;
      s->instance->processBlock(in, out, kFrames, s->pending, 120.0, frame);
      s->pending.clear();
    }
    frame += kFrames;
    // A block lasts 512 / 44100 s, about 11.6 ms; sleeping 11 leaves the rest for the rendering.
    std::this_thread::sleep_for(std::chrono::milliseconds(11));
  }
}

// The plug-in's window is found as the frame's first child, so this gives null before the gui is
// parented and again once the plug-in has destroyed its window.
HWND editorWindow(const Session& s) { return s.frame ? GetWindow(s.frame, GW_CHILD) : nullptr; }

bool openGui(Session& s) {
  const clap::PluginGui* gui = s.instance->gui;
  const clap::Plugin* plugin = s.instance->plugin;
  if (!gui || !gui->isApiSupported(plugin, clap::kWindowWin32, false) ||
      !gui->create(plugin, clap::kWindowWin32, false)) {
    std::fprintf(stderr, "error: the plug-in has no win32 gui\n");
    return false;
  }
  gui->setScale(plugin, 1.0);
  uint32_t width = 0, height = 0;
  if (!gui->getSize(plugin, &width, &height)) return false;
  std::printf("gui size: %ux%u, resizable: %s\n", width, height, gui->canResize(plugin) ? "yes" : "no");
  std::string error;
  // The size must be known by now, as the frame is built to it. A later `open` finds the frame
  // already there and embeds the new gui in it.
  if (!s.top && !createEditorFrame(static_cast<int>(width), static_cast<int>(height), EditorHostOptions(), s.top,
                                   s.frame, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return false;
  }
  clap::Window window;
  window.api = clap::kWindowWin32;
  window.win32 = s.frame;
  if (!gui->setParent(plugin, &window) || !gui->show(plugin)) {
    std::fprintf(stderr, "error: set_parent or show failed\n");
    return false;
  }
  s.guiOpen = true;
  std::printf("editor window: %s\n", editorWindow(s) ? "made" : "missing");
  return true;
}

// Does nothing when no gui is open, so the final call after a script's own `close` has no effect.
// The frame stays for a later `open`.
void closeGui(Session& s) {
  if (!s.guiOpen) return;
  s.instance->gui->hide(s.instance->plugin);
  s.instance->gui->destroy(s.instance->plugin);
  s.guiOpen = false;
  std::printf("editor window after destroy: %s\n", editorWindow(s) ? "still there" : "gone");
}

bool capture(HWND window, const std::string& path) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  // The tests run in order: a missing window is never captured, and nothing is written unless the
  // capture gave pixels.
  if (!window || !captureWindow(window, pixels, width, height) || !writePng(path, pixels, width, height)) {
    std::fprintf(stderr, "error: cannot capture to '%s'\n", path.c_str());
    return false;
  }
  std::printf("captured %dx%d to %s\n", width, height, path.c_str());
  return true;
}

const char* editName(uint16_t type) {
  // The last case can stand for "end" because OutputList::push records no types but these three.
  return type == clap::kEventParamValue ? "value" : type == clap::kEventParamGestureBegin ? "begin" : "end";
}

bool runCommand(Session& s, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  // Blank lines and lines starting with # count as success. Extraction skips leading spaces, so
  // the second command of 'click 5; edits' is still read as `edits`.
  if (!(in >> verb) || verb[0] == '#') return true;
  if (verb == "wait") {
    int ms = 0;
    in >> ms;
    pumpMessages(ms);
    return true;
  }
  if (verb == "png") {
    std::string path;
    in >> path;
    // Lets the editor paint what earlier commands changed before its pixels are taken.
    pumpMessages(50);
    return capture(editorWindow(s), path);
  }
  if (verb == "close") {
    closeGui(s);
    return true;
  }
  if (verb == "open") return openGui(s);
  if (verb == "silence" || verb == "tone") {
    s.amplitude = verb == "tone" ? 0.25f : 0.0f;
    return true;
  }
  if (verb == "host") {  // a parameter change from the host, taken by the next block
    std::string setting, error;
    in >> setting;
    // The frame is a placeholder; runAudio sets it when it takes the event.
    TimedEvent e = {0, false, 0, 0.0};
    if (!s.instance->parseSetting(setting, e.paramId, e.value, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return false;
    }
    std::lock_guard<std::mutex> hold(s.lock);
    s.pending.push_back(e);
    return true;
  }
  if (verb == "edits") {  // what the plug-in told the host since the last `edits`
    // Gives the audio thread time for about five blocks, so that edits sent during processing
    // reach the record. It comes before the lock, which would otherwise stall that thread during
    // the wait.
    pumpMessages(60);
    std::lock_guard<std::mutex> hold(s.lock);
    for (const HostRecord::Edit& e : s.instance->record.edits) {
      if (e.type == clap::kEventParamValue)
        std::printf("edit %s %u %.9g\n", editName(e.type), e.paramId, e.value);
      else
        std::printf("edit %s %u\n", editName(e.type), e.paramId);
    }
    s.instance->record.edits.clear();
    return true;
  }
  if (verb == "dirty") {  // how often the plug-in marked the host's project as changed
    std::printf("marked dirty: %d\n", s.instance->record.markDirty);
    return true;
  }
  if (verb == "save") {  // the state as the host saves it, into a file
    std::string path;
    in >> path;
    std::vector<uint8_t> bytes;
    if (!s.instance->saveState(bytes)) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or the write failed, which ends the script.
    return static_cast<bool>(file);
  }
  if (verb == "value") {  // a parameter's value as the host reads it
    std::string name;
    in >> name;
    const clap::Id id = s.instance->findParam(name);
    double value = 0.0;
    if (id == clap::kInvalidId || !s.instance->params->getValue(s.instance->plugin, id, &value)) return false;
    std::printf("%s=%.9g\n", name.c_str(), value);
    return true;
  }
  int id = 0;
  // The verbs from here on act on a control, so a missing or non-numeric id fails the command.
  if (!(in >> id)) return false;
  // With the editor closed the parent is null and no control is found, which gives the same error
  // as an unknown id.
  HWND control = GetDlgItem(editorWindow(s), id);
  if (!control) {
    std::fprintf(stderr, "error: the editor has no control %d\n", id);
    return false;
  }
  RECT r = {};
  GetClientRect(control, &r);
  // A client rectangle starts at 0,0, so right and bottom are its width and height: a 60 by 20
  // control is hit at 30,10.
  int x = r.right / 2, y = r.bottom / 2;
  if (verb == "click") {
    clickControl(control, x, y);
  } else if (verb == "drag") {
    // When STEPS is left out the third read finds the end of the line and steps keeps its 10.
    int dx = 0, dy = 0, steps = 10;
    in >> dx >> dy >> steps;
    dragControl(control, x, y, dx, dy, steps);
  } else if (verb == "type") {
    std::string text;
    // Takes the rest of the line, so the text may contain spaces; those before it are dropped.
    std::getline(in >> std::ws, text);
    typeIntoBox(control, text);
  } else if (verb == "text") {
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    std::printf("%d: %s\n", id, text);
  } else if (verb == "latch") {
    std::printf("%d latched: %d\n", id, static_cast<int>(SendMessageA(control, PUSHBTNM_GETLATCH, 0, 0)));
  } else {
    return false;
  }
  pumpMessages(20);
  return true;
}

void editorUsage() {
  std::fprintf(stderr,
               "usage: qzclaphost editor <plugin.clap> [--seconds S] [--png PATH] [--do 'CMD; CMD'] [--script PATH]\n"
               "                          [--state-in FILE] [Key=value ...]\n"
               "commands: wait MS | click ID | drag ID DX DY [STEPS] | type ID TEXT | text ID | latch ID\n"
               "  | host Key=value | value NAME | edits | dirty | save FILE | close | open | tone | silence | png PATH\n");
}

}  // namespace

// Returns 2 for bad arguments or settings, 3 when the module or instance fails, 4 for a refused
// state or activation, 5 for the gui, 6 for a script command, 7 for the final capture, and 0
// otherwise.
int runClapEditorCommand(int argc, char** argv) {
  if (argc < 3) {
    editorUsage();
    return 2;
  }
  double seconds = 0.5;
  std::string png, stateIn;
  std::vector<std::string> commands, settings;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, without its value, falls through to the "--" branch and prints the
    // usage.
    const bool more = i + 1 < argc;
    if (arg == "--seconds" && more) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--png" && more) {
      png = argv[++i];
    } else if (arg == "--state-in" && more) {
      stateIn = argv[++i];
    } else if ((arg == "--do" || arg == "--script") && more) {
      std::string all = argv[++i];
      // A script file is split at line ends instead, so there a typed text may contain a
      // semicolon. Repeated options add their commands in the order given.
      char separator = ';';
      if (arg == "--script") {
        std::ifstream file(all);
        std::stringstream text;
        text << file.rdbuf();
        all = text.str();
        separator = '\n';
      }
      std::istringstream split(all);
      for (std::string c; std::getline(split, c, separator);) commands.push_back(c);
    } else if (arg.rfind("--", 0) == 0) {
      editorUsage();
      return 2;
    } else {
      settings.push_back(arg);
    }
  }
  // Declared before the instance so that it is destroyed after it: the instance's destructor still
  // calls code inside the module.
  ClapModule module;
  ClapInstance instance;
  std::string error;
  if (!module.load(argv[2], error) || !instance.create(module, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  // The state goes in before the settings, so a Key=value on the command line overrides what the
  // state holds.
  if (!stateIn.empty()) {
    std::ifstream file(stateIn, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!instance.loadState(bytes)) {
      std::fprintf(stderr, "error: the plug-in refused the state '%s'\n", stateIn.c_str());
      return 4;
    }
  }
  std::vector<TimedEvent> start;
  for (const std::string& s : settings) {
    TimedEvent e = {0, false, 0, 0.0};
    if (!instance.parseSetting(s, e.paramId, e.value, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 2;
    }
    start.push_back(e);
  }
  instance.flush(start);
  // The maximum block length must cover kFrames in runAudio.
  if (!instance.activate(44100.0, 512)) return 4;
  Session session;
  session.instance = &instance;
  // Must be set before the thread starts, or runAudio could see false and leave at once.
  session.running = true;
  session.audio = std::thread(runAudio, &session);
  // A failure from here on sets the status instead of returning, so the teardown below is always
  // reached.
  int status = openGui(session) ? 0 : 5;
  pumpMessages(300);
  for (const std::string& c : commands) {
    if (status != 0) break;
    if (!runCommand(session, c)) {
      std::fprintf(stderr, "error: command failed: %s\n", c.c_str());
      status = 6;
    }
  }
  pumpMessages(static_cast<int>(seconds * 1000));
  if (status == 0 && !png.empty() && !capture(editorWindow(session), png)) status = 7;
  closeGui(session);
  session.running = false;
  // The thread must have ended before deactivate, since it calls process, and before the session
  // goes, since destroying a joinable std::thread terminates the program.
  session.audio.join();
  instance.deactivate();
  if (session.top) DestroyWindow(session.top);
  return status;
}
