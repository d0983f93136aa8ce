// The harness's `editor` command: opens the plug-in's editor as a host does, runs a script of
// user input against its controls, and captures the window to a PNG.
#include "editor_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "editor_host.h"
#include "host_core.h"

namespace {

void printEditorUsage() {
  std::fprintf(stderr,
               "usage: qzhost editor <plugin.dll> [options] [Key=value | Key=step:N ...]\n"
               "  --seconds S       run this long after the script (default 1)\n"
               "  --png PATH        capture the editor window to PATH at the end\n"
               "  --frame-png PATH  capture the whole frame (editor and margin) at the end\n"
               "  --tool-window     the top-level host window is a tool window\n"
               "  --signal KIND     silence | tone | loud | clip (default tone)\n"
               "  --script PATH     commands, one per line\n"
               "  --do 'CMD; CMD'   commands on the command line\n"
               "commands: wait MS | click ID [X Y] | dblclick ID [X Y] | drag ID DX DY [STEPS]\n"
               "  | key ID up|down|left|right|home|end|pageup|pagedown|space|return|escape|VK\n"
               "  | type ID TEXT | signal KIND | png PATH | text ID | param NAME\n");
}

// On an unknown name the signal is left as it was and the result is false.
bool parseSignal(const std::string& name, TestSignal& signal) {
  if (name == "silence") signal = TestSignal::Silence;
  else if (name == "tone") signal = TestSignal::Tone;
  else if (name == "loud") signal = TestSignal::Loud;
  else if (name == "clip") signal = TestSignal::Clipping;
  else return false;
  return true;
}

// Names are matched in lower case only. Anything else is read as a number with its prefix deciding
// the base, so "0x41" and "65" both give 65; a word that is neither gives 0.
UINT keyCode(const std::string& name) {
  struct Key {
    const char* name;
    UINT code;
  } keys[] = {{"up", VK_UP},         {"down", VK_DOWN},         {"left", VK_LEFT},
              {"right", VK_RIGHT},   {"home", VK_HOME},         {"end", VK_END},
              {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},     {"space", VK_SPACE},
              {"return", VK_RETURN}, {"escape", VK_ESCAPE}};
  for (const Key& k : keys)
    if (name == k.name) return k.code;
  return static_cast<UINT>(std::strtoul(name.c_str(), nullptr, 0));
}

// Reading the window and writing the file share one error message; the size is printed only when
// both succeed.
bool capture(HWND window, const std::string& path) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!captureWindow(window, pixels, width, height) || !writePng(path, pixels, width, height)) {
    std::fprintf(stderr, "error: cannot capture to '%s'\n", path.c_str());
    return false;
  }
  std::printf("captured %dx%d to %s\n", width, height, path.c_str());
  return true;
}

// The control's centre unless the command gives a point.
void pointIn(HWND control, std::istringstream& in, int& x, int& y) {
  RECT r = {};
  GetClientRect(control, &r);
  // A client rectangle starts at 0,0, so right and bottom are the width and height: a control of
  // 120 by 20 gives 60,10.
  x = r.right / 2;
  y = r.bottom / 2;
  int px, py;
  // Both numbers are needed. With one alone, or with a stream that has already failed, the centre
  // stands.
  if (in >> px >> py) x = px, y = py;
}

// Runs one line of the script; false stops the script. Verbs that need no control are dealt with
// first, because everything after them reads a control ID as its next word.
bool runCommand(EditorSession& session, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  // Blank lines and lines starting with '#' count as done. Leading spaces are skipped, so "wait
  // 50; click 3" splits into two usable commands.
  if (!(in >> verb) || verb[0] == '#') return true;
  if (verb == "wait") {
    // Without a number the wait is 0, which still handles the messages already queued.
    int ms = 0;
    in >> ms;
    pumpMessages(ms);
    return true;
  }
  if (verb == "signal") {
    std::string name;
    TestSignal signal;
    if (!(in >> name) || !parseSignal(name, signal)) return false;
    // The audio thread reads this at the start of each block, so the change is heard from the next
    // block on.
    session.signal = signal;
    return true;
  }
  if (verb == "png") {
    std::string path;
    in >> path;
    // Gives repaints caused by earlier commands time to reach the window before it is copied.
    pumpMessages(50);
    return capture(session.editor, path);
  }
  if (verb == "param") {
    std::string name;
    in >> name;
    int32_t index = findParameter(session.effect, name);
    if (index < 0) return false;
    // Zeroed and much longer than the 8 characters VST 2 names for a parameter display, leaving
    // room for plug-ins that write more.
    char text[64] = {};
    session.effect->dispatcher(session.effect, effGetParamDisplay, index, 0, text, 0.0f);
    std::printf("%s=%s\n", name.c_str(), text);
    return true;
  }
  int id = 0;
  // An unknown verb without a number fails here; with a number it first needs an existing control
  // and then fails in the last branch below.
  if (!(in >> id)) return false;
  HWND control = editorControl(session, id);
  if (!control) {
    std::fprintf(stderr, "error: the editor has no control %d\n", id);
    return false;
  }
  int x = 0, y = 0;
  if (verb == "click") {
    pointIn(control, in, x, y);
    clickControl(control, x, y);
  } else if (verb == "dblclick") {
    pointIn(control, in, x, y);
    doubleClickControl(control, x, y);
  } else if (verb == "drag") {
    // If STEPS is left out, the read fails at the end of the line and leaves steps at 10, and
    // pointIn then uses the centre. "drag 12 0 -30" therefore starts at the centre of control 12
    // and goes up 3 pixels in each of 10 moves. Two numbers after STEPS set the starting point.
    int dx = 0, dy = 0, steps = 10;
    in >> dx >> dy >> steps;
    pointIn(control, in, x, y);
    dragControl(control, x, y, dx, dy, steps);
  } else if (verb == "key") {
    std::string name;
    in >> name;
    pressKey(control, keyCode(name));
  } else if (verb == "type") {
    std::string text;
    // Skips the spaces before the text but keeps those inside it, so "type 7 slow echo" enters
    // "slow echo".
    std::getline(in >> std::ws, text);
    typeIntoBox(control, text);
  } else if (verb == "text") {
    // Holds 255 characters and the ending zero; longer text is cut.
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    std::printf("%d: %s\n", id, text);
  } else {
    return false;
  }
  // Lets messages posted in response to the input be handled before the next command looks at the
  // editor.
  pumpMessages(20);
  return true;
}

// An empty piece between two separators is kept, which does no harm because runCommand accepts
// blank lines.
std::vector<std::string> splitCommands(const std::string& text, char separator) {
  std::vector<std::string> commands;
  std::string current;
  std::istringstream in(text);
  while (std::getline(in, current, separator)) commands.push_back(current);
  return commands;
}

}  // namespace

// Returns 0 on success, 2 for wrong arguments or settings, 3 if the plug-in doesn't load, 4 if the
// editor doesn't open, 5 if a command fails and 6 if a final capture fails. A failed capture
// replaces an earlier 5.
int runEditorCommand(int argc, char** argv, PluginLoader loader) {
  if (argc < 3) {
    printEditorUsage();
    return 2;
  }
  EditorHostOptions options;
  double seconds = 1.0;
  std::string png, framePng;
  std::vector<std::string> commands, settings;
  // argv[1] is the command's own name and argv[2] the plug-in, so options start at 3.
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that needs a value but stands last matches none of its branches and is reported as
    // unknown.
    bool hasValue = i + 1 < argc;
    if (arg == "--seconds" && hasValue) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--png" && hasValue) {
      png = argv[++i];
    } else if (arg == "--frame-png" && hasValue) {
      framePng = argv[++i];
    } else if (arg == "--tool-window") {
      options.toolWindow = true;
    } else if (arg == "--signal" && hasValue) {
      if (!parseSignal(argv[++i], options.signal)) {
        std::fprintf(stderr, "error: unknown signal '%s'\n", argv[i]);
        return 2;
      }
    } else if (arg == "--script" && hasValue) {
      std::ifstream file(argv[++i]);
      if (!file) {
        std::fprintf(stderr, "error: cannot open '%s'\n", argv[i]);
        return 2;
      }
      std::stringstream all;
      all << file.rdbuf();
      // Commands from --script and --do go into one list, in the order in which the options are
      // given.
      for (const std::string& c : splitCommands(all.str(), '\n')) commands.push_back(c);
    } else if (arg == "--do" && hasValue) {
      for (const std::string& c : splitCommands(argv[++i], ';')) commands.push_back(c);
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr, "error: unknown option '%s'\n", arg.c_str());
      printEditorUsage();
      return 2;
    } else {
      // Kept until the plug-in is loaded, as the settings can only be checked against its
      // parameters.
      settings.push_back(arg);
    }
  }

  std::string error;
  AEffect* effect = loader(argv[2], error);
  if (!effect) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  // Settings are applied before the editor opens, so its controls can show them from the start.
  for (const std::string& s : settings) {
    if (!applySetting(effect, s, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
      return 2;
    }
  }

  // The host window and the audio thread hold this object's address, so it must stay in place
  // until closeEditorSession.
  EditorSession session;
  if (!openEditorSession(session, effect, options, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 4;
  }
  std::printf("rect before open: %d,%d,%d,%d\n", session.rectBefore.left, session.rectBefore.top,
              session.rectBefore.right, session.rectBefore.bottom);
  std::printf("rect after open: %d,%d,%d,%d\n", session.rectAfter.left, session.rectAfter.top,
              session.rectAfter.right, session.rectAfter.bottom);
  int status = 0;
  // Time for the first paint and some idle calls before the script begins.
  pumpMessages(300);
  for (const std::string& c : commands) {
    if (!runCommand(session, c)) {
      std::fprintf(stderr, "error: command failed: %s\n", c.c_str());
      status = 5;
      // Ends only the script: the wait, the captures and the closing still follow, so the window
      // can be captured as it was after the failure.
      break;
    }
  }
  pumpMessages(static_cast<int>(seconds * 1000));
  if (!png.empty() && !capture(session.editor, png)) status = 6;
  if (!framePng.empty() && !capture(session.frame, framePng)) status = 6;
  // Must come before effClose, since it stops the audio thread and still sends calls to the
  // effect.
  closeEditorSession(session);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  return status;
}
