// qzclaphost: our CLAP host. `info` prints what the module offers, `render` plays a file through
// it (blocks of any length, events at any frame, a transport tempo, states in and out), `texts`
// checks every step's text both ways, `state` saves and loads a state file, and on Windows
// `editor` opens the editor in a window of ours.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "clap_host.h"
#include "params/param_texts.h"
#include "wav_file.h"

#if defined(_WIN32)
// The arguments are main's own, unshifted: argv[1] is still the word editor when this is called.
int runClapEditorCommand(int argc, char** argv);
#endif

namespace {

// Written to stderr, so a listing from info or texts sent to a file never mixes with it. The
// callers return 2 after it.
void usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  qzclaphost info <plugin.clap>\n"
               "  qzclaphost render <plugin.clap> <in.wav> <out.wav> [options] [Key=value | Key=step:N | Key=text:T ...]\n"
               "  qzclaphost texts <plugin.clap>\n"
               "  qzclaphost state <plugin.clap> save <file> [settings...] | load <file>\n"
#if defined(_WIN32)
               "  qzclaphost editor <plugin.clap> [options]   (qzclaphost editor alone lists them)\n"
#endif
               "render options:\n"
               "  --rate R              sample rate (default: the file's)\n"
               "  --block N             frames per block (default 512); --block random[:MAX] for random sizes\n"
               "  --seed N              seed for random block sizes\n"
               "  --tempo BPM           the transport's tempo (default 120); --no-time for no transport\n"
               "  --tempo-at F:BPM      the tempo changes at frame F (a transport event inside its block)\n"
               "  --event F:SETTING     a parameter event at frame F\n"
               "  --flush               the settings through params.flush before activation\n"
               "  --in-place            the output in the input's buffers\n"
               "  --tail S              seconds of silence after the input\n"
               "  --state-in FILE       load this state before the settings\n"
               "  --state-out FILE      save the state after the render\n"
               "  --state-chunk N       the most bytes a state read gives at once\n"
               "  --edits               print the output events the plug-in sent, and its tail\n"
               "  --quiet               no summary\n");
}

// Returns false only when the file cannot be opened; an empty file gives true and an empty vector.
// The earlier contents of bytes are replaced.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // Binary mode and the stream-buffer iterators keep every byte: no line-end translation on
  // Windows and no skipped whitespace.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// A failed open leaves the stream in its failed state, so the write does nothing and the last test
// reports it as well.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// Loads the module and creates the instance in one step, stopping at the first that fails; error
// then holds that step's message. Callers turn false into exit code 3.
bool openInstance(const char* path, ClapModule& module, ClapInstance& instance) {
  std::string error;
  if (!module.load(path, error) || !instance.create(module, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Takes the raw event type, since the record can hold a number outside the three known kinds; that
// one prints as a question mark.
const char* eventName(uint16_t type) {
  switch (type) {
    case clap::kEventParamValue: return "value";
    case clap::kEventParamGestureBegin: return "begin";
    case clap::kEventParamGestureEnd: return "end";
    default: return "?";
  }
}

// Prints the recorded output events in the order they were stored. Only a value event has a number
// to show; a gesture's begin and end carry just the parameter and the frame.
void printEdits(const ClapInstance& instance) {
  for (const HostRecord::Edit& e : instance.record.edits) {
    if (e.type == clap::kEventParamValue)
      std::printf("edit %s %u %.9g at %lld\n", eventName(e.type), e.paramId, e.value, static_cast<long long>(e.frame));
    else
      std::printf("edit %s %u at %lld\n", eventName(e.type), e.paramId, static_cast<long long>(e.frame));
  }
}

// Joins the names of the set bits with commas, in the table's order and not the bits': stepped and
// automatable together give "stepped,automatable". Bits outside the table are left out, and no
// known bit gives an empty string.
std::string flagNames(uint32_t flags) {
  std::string s;
  const struct {
    uint32_t bit;
    const char* name;
  } names[] = {{clap::kParamIsStepped, "stepped"}, {clap::kParamIsBypass, "bypass"},
               {clap::kParamIsAutomatable, "automatable"}, {clap::kParamIsEnum, "enum"},
               {clap::kParamIsHidden, "hidden"}, {clap::kParamIsReadonly, "readonly"}};
  for (const auto& n : names)
    if (flags & n.bit) s += (s.empty() ? "" : ",") + std::string(n.name);
  return s;
}

int runInfo(const char* path) {
  // The module is declared before the instance so that the instance is destroyed first, while the
  // module it was created from still exists. The other commands keep the same order.
  ClapModule module;
  ClapInstance instance;
  if (!openInstance(path, module, instance)) return 3;
  const clap::PluginEntry* entry = module.entry();
  const clap::PluginDescriptor* d = instance.plugin->desc;
  std::printf("clap:         %u.%u.%u\n", entry->clapVersion.major, entry->clapVersion.minor, entry->clapVersion.revision);
  std::printf("id:           %s\nname:         %s\nvendor:       %s\nversion:      %s\n", d->id, d->name, d->vendor,
              d->version);
  std::printf("features:    ");
  // The feature list ends with a null pointer, and the list itself may be null; both end the loop.
  for (const char* const* f = d->features; f && *f; ++f) std::printf(" %s", *f);
  std::printf("\nextensions:  ");
  // getExtension can only be asked about a name, not for a list, so an extension outside this
  // table does not show up in the output.
  const char* known[] = {clap::kParamsExtension,  clap::kAudioPortsExtension, clap::kStateExtension,
                         clap::kLatencyExtension, clap::kTailExtension,       clap::kGuiExtension,
                         clap::kTimerSupportExtension, clap::kPosixFdSupportExtension, "clap.note-ports"};
  for (const char* id : known)
    if (instance.plugin->getExtension(instance.plugin, id)) std::printf(" %s", id);
  std::printf("\n");
  // Input is 1 on the first pass and 0 on the second, so input ports are printed before output
  // ports. Without the ports extension neither pass runs.
  for (int input = 1; input >= 0 && instance.ports; --input) {
    for (uint32_t k = 0; k < instance.ports->count(instance.plugin, input); ++k) {
      clap::AudioPortInfo port;
      // A port the plug-in counts but does not describe is skipped, as its struct would hold
      // nothing to print.
      if (!instance.ports->get(instance.plugin, k, input, &port)) continue;
      std::printf("%s port %u: id %u \"%s\" %u channels %s%s in-place %d\n", input ? "input" : "output", k, port.id,
                  port.name, port.channelCount, port.portType ? port.portType : "?",
                  (port.flags & clap::kPortIsMain) ? " main" : "", static_cast<int>(port.inPlacePair));
    }
  }
  if (instance.latency) std::printf("latency:      %u\n", instance.latency->get(instance.plugin));
  if (instance.tail) std::printf("tail:         %u\n", instance.tail->get(instance.plugin));
  std::printf("%-3s %-9s %-24s %10s %10s %10s  %s\n", "id", "name", "flags", "min", "max", "default", "text");
  // The extension pointer is tested in the condition, so a plug-in without parameters support
  // prints just the heading.
  for (uint32_t k = 0; instance.params && k < instance.params->count(instance.plugin); ++k) {
    clap::ParamInfo info;
    if (!instance.params->getInfo(instance.plugin, k, &info)) continue;
    double value = 0.0;
    // Value and text have starting contents because the results of the two calls below are not
    // checked; a call that writes nothing leaves 0 and a question mark.
    char text[64] = "?";
    instance.params->getValue(instance.plugin, info.id, &value);
    instance.params->valueToText(instance.plugin, info.id, value, text, sizeof text);
    std::printf("%-3u %-9s %-24s %10.6g %10.6g %10.6g  %s\n", info.id, info.name, flagNames(info.flags).c_str(),
                info.minValue, info.maxValue, info.defaultValue, text);
  }
  return 0;
}

// Every step of every parameter: its value's text is the editor's (with the unit), and the text
// read back gives a value whose text is the same. The first fault of each parameter is shown.
int runTexts(const char* path) {
  ClapModule module;
  ClapInstance instance;
  if (!openInstance(path, module, instance)) return 3;
  // Counts parameters with a fault, not faults: the step loop ends at a parameter's first one.
  int failures = 0;
  for (uint32_t k = 0; k < instance.params->count(instance.plugin); ++k) {
    clap::ParamInfo info;
    instance.params->getInfo(instance.plugin, k, &info);
    // The bypass parameter's id is kNumParams itself and it is not looked up in kTable; its range
    // 0 to 1 and its texts Off and On are given here instead.
    const bool bypass = info.id == static_cast<uint32_t>(params::kNumParams);
    const int32_t low = bypass ? 0 : params::kTable[info.id].minStep;
    const int32_t high = bypass ? 1 : params::kTable[info.id].maxStep;
    std::string fault;
    // The test on fault ends the loop at the first bad step, so the message printed is the lowest
    // one that failed.
    for (int32_t s = low; s <= high && fault.empty(); ++s) {
      // Table parameters go to the plug-in as the unit value of the step, while bypass uses the
      // step number itself, 0 or 1.
      const double value = bypass ? s : params::unitValue(static_cast<int32_t>(info.id), s);
      char text[64] = {}, again[64] = {}, expected[64] = {};
      double back = -1e300;
      if (bypass)
        std::snprintf(expected, sizeof expected, "%s", s ? "On" : "Off");
      else
        params::formatHostText(static_cast<int32_t>(info.id), s, expected, sizeof expected);
      // The checks build on each other: the step's text must exist, equal the expected text, read
      // back as a value, and that value must show the same text. The values themselves are not
      // compared, since a rounded text may read back as a slightly different number.
      if (!instance.params->valueToText(instance.plugin, info.id, value, text, sizeof text))
        fault = "no text for step " + std::to_string(s);
      else if (std::strcmp(text, expected) != 0)
        fault = "step " + std::to_string(s) + " shows '" + text + "', the editor's text is '" + expected + "'";
      else if (!instance.params->textToValue(instance.plugin, info.id, text, &back))
        fault = "'" + std::string(text) + "' reads as no value";
      else if (!instance.params->valueToText(instance.plugin, info.id, back, again, sizeof again) ||
               std::strcmp(again, text) != 0)
        fault = "'" + std::string(text) + "' reads back as " + std::to_string(back) + ", shown '" + again + "'";
    }
    std::printf("%s %s: %d steps%s%s\n", fault.empty() ? "ok  " : "FAIL", info.name, high - low + 1,
                fault.empty() ? ", each shown as the editor shows it and read back" : ": ", fault.c_str());
    // The bool adds 1 for a parameter with a fault and 0 otherwise; a nonzero sum becomes exit
    // code 1.
    failures += !fault.empty();
  }
  return failures ? 1 : 0;
}

struct RenderOptions {
  // Zero stands for the sample rate of the input file.
  int32_t rate = 0;
  // The size of each block, or the largest size when randomBlocks is set. It is also the maximum
  // given to activate.
  uint32_t block = 512;
  bool randomBlocks = false;
  // A fixed default, so two runs with random blocks and no --seed cut the input at the same
  // places.
  uint32_t seed = 1;
  // A negative tempo means that no transport is given; --no-time stores -1.
  double tempo = 120.0;
  bool flushSettings = false;
  bool inPlace = false;
  double tailSeconds = 0.0;
  std::string stateIn, stateOut;
  // 1 << 20 is 1048576 bytes, the most that one read of the state returns.
  size_t stateChunk = 1 << 20;
  bool printEdits = false;
  bool quiet = false;
  // Kept as text, because turning a key and a value into a parameter id and a number needs the
  // instance, which does not exist yet while the options are parsed.
  std::vector<std::string> settings;
  std::vector<std::pair<int64_t, std::string>> events;  // frame, setting
  std::vector<std::pair<int64_t, double>> tempos;       // frame, BPM
};

// Reads the options from argv[first] on into o and stops at the first bad one, with its message in
// error. No plug-in is needed, so a mistyped option is reported before anything is loaded.
bool parseRender(int argc, char** argv, int first, RenderOptions& o, std::string& error) {
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    // Options with a value match only if another argument follows. A trailing --rate therefore
    // falls through to the last branch and is reported as unknown.
    const bool more = i + 1 < argc;
    // A look at the next argument without consuming it; each branch that uses a value moves i
    // itself.
    const char* next = more ? argv[i + 1] : "";
    if (arg == "--rate" && more) {
      o.rate = std::atoi(argv[++i]);
    } else if (arg == "--block" && more) {
      ++i;
      // Only the first six characters are compared, so a maximum may follow: random:256 gives
      // sizes from 1 to 256, and random alone gives 1 to 4096.
      if (std::strncmp(next, "random", 6) == 0) {
        o.randomBlocks = true;
        const char* colon = std::strchr(next, ':');
        o.block = colon ? static_cast<uint32_t>(std::atoi(colon + 1)) : 4096;
      } else {
        o.block = static_cast<uint32_t>(std::atoi(next));
      }
      // This also catches text that is no number, which atoi turns into 0, and negative numbers:
      // -1 becomes 4294967295 as unsigned, above the limit of 1048576. The comma expression sets
      // the message and returns false.
      if (o.block < 1 || o.block > (1u << 20)) return error = "block size out of range", false;
    } else if (arg == "--seed" && more) {
      o.seed = static_cast<uint32_t>(std::atoi(argv[++i]));
    } else if (arg == "--tempo" && more) {
      o.tempo = std::atof(argv[++i]);
    } else if (arg == "--no-time") {
      o.tempo = -1.0;
    } else if ((arg == "--tempo-at" || arg == "--event") && more) {
      const std::string timed = argv[++i];
      // Only the first colon separates the frame, so the setting may have its own: 4800:Key=step:3
      // gives frame 4800 and the setting Key=step:3.
      const size_t colon = timed.find(':');
      if (colon == std::string::npos) return error = arg + " takes FRAME:...", false;
      const int64_t frame = std::atoll(timed.substr(0, colon).c_str());
      if (arg == "--event")
        o.events.push_back({frame, timed.substr(colon + 1)});
      else
        o.tempos.push_back({frame, std::atof(timed.substr(colon + 1).c_str())});
    } else if (arg == "--flush") {
      o.flushSettings = true;
    } else if (arg == "--in-place") {
      o.inPlace = true;
    } else if (arg == "--tail" && more) {
      o.tailSeconds = std::atof(argv[++i]);
    } else if (arg == "--state-in" && more) {
      o.stateIn = argv[++i];
    } else if (arg == "--state-out" && more) {
      o.stateOut = argv[++i];
    } else if (arg == "--state-chunk" && more) {
      o.stateChunk = static_cast<size_t>(std::atoll(argv[++i]));
    } else if (arg == "--edits") {
      o.printEdits = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg.find('=') != std::string::npos && arg[0] != '-') {
      o.settings.push_back(arg);
    } else {
      return error = "unknown option '" + arg + "'", false;
    }
  }
  return true;
}

int runRender(int argc, char** argv) {
  // The smallest valid call has five arguments: program, command, plug-in, input and output.
  // Options start at index 5.
  if (argc < 5) {
    usage();
    return 2;
  }
  RenderOptions o;
  std::string error;
  if (!parseRender(argc, argv, 5, o, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 2;
  }
  WavData wav;
  if (!readWav(argv[3], wav, nullptr, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 2;
  }
  ClapModule module;
  ClapInstance instance;
  if (!openInstance(argv[2], module, instance)) return 3;
  // The state goes in first so that the settings and events that follow change it, and are not
  // overwritten by it.
  if (!o.stateIn.empty()) {
    std::vector<uint8_t> bytes;
    if (!readFile(o.stateIn, bytes) || !instance.loadState(bytes, o.stateChunk)) {
      std::fprintf(stderr, "error: the plug-in refused the state '%s'\n", o.stateIn.c_str());
      return 4;
    }
  }
  // The settings and the timed events, each at its frame.
  std::vector<TimedEvent> events;
  for (const std::string& s : o.settings) {
    // Frame 0 and no tempo; parseSetting fills in the parameter id and the value.
    TimedEvent e = {0, false, 0, 0.0};
    if (!instance.parseSetting(s, e.paramId, e.value, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 2;
    }
    events.push_back(e);
  }
  if (o.flushSettings) {
    // The flush comes before activation and takes the settings only. The list is then cleared, or
    // they would be sent a second time in the first block.
    instance.flush(events);
    events.clear();
  }
  for (const auto& timed : o.events) {
    TimedEvent e = {timed.first, false, 0, 0.0};
    if (!instance.parseSetting(timed.second, e.paramId, e.value, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      return 2;
    }
    events.push_back(e);
  }
  // A tempo change travels in the same list as the parameter events, marked by the second field,
  // with the BPM as its value and no parameter id.
  for (const auto& t : o.tempos) events.push_back({t.first, true, 0, t.second});
  // The block loop takes events from the front, so they must be in frame order. The stable sort
  // keeps equal frames in the order they were added: settings, then --event, then --tempo-at.
  std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });

  // The samples are not resampled. With --rate the plug-in is told another rate but gets the same
  // frames.
  const int32_t rate = o.rate > 0 ? o.rate : wav.sampleRate;
  if (!instance.activate(rate, o.block)) {
    std::fprintf(stderr, "error: the plug-in did not activate at %d Hz\n", rate);
    return 4;
  }
  // The tail is counted at the file's rate, which is also the rate of the written file: 2 seconds
  // at 44100 Hz add 88200 frames. Both input channels are then filled with silence up to the new
  // length.
  const size_t frames = wav.left.size() + static_cast<size_t>(o.tailSeconds * wav.sampleRate);
  wav.left.resize(frames, 0.0f);
  wav.right.resize(frames, 0.0f);
  std::vector<float> outL(frames), outR(frames);
  std::mt19937 random(o.seed);
  // Both bounds are included, so a random block has at least one frame, which keeps the loop
  // moving, and never more than the maximum given to activate.
  std::uniform_int_distribution<uint32_t> sizes(1, o.block);
  double tempo = o.tempo;
  size_t nextEvent = 0;
  for (size_t pos = 0; pos < frames;) {
    uint32_t n = o.randomBlocks ? sizes(random) : o.block;
    // The last block is cut to what is left: 1000 frames in blocks of 512 run as 512 and 488.
    n = static_cast<uint32_t>(std::min<size_t>(n, frames - pos));
    std::vector<TimedEvent> block;
    // Takes each event that falls before the block's end; nextEvent only moves forward, so none is
    // sent twice. An event at or past the last frame is never sent.
    while (nextEvent < events.size() && events[nextEvent].frame < static_cast<int64_t>(pos + n)) {
      TimedEvent e = events[nextEvent++];
      // Earlier blocks have taken all earlier events, so this matters for a negative frame, which
      // is moved to the start of the render.
      e.frame = std::max<int64_t>(e.frame, static_cast<int64_t>(pos));
      block.push_back(e);
    }
    float* in[2] = {wav.left.data() + pos, wav.right.data() + pos};
    float* out[2] = {outL.data() + pos, outR.data() + pos};
    // The plug-in then writes over the input, so each input sample is lost once its block is done;
    // the result is taken from wav below.
    if (o.inPlace) out[0] = in[0], out[1] = in[1];
    // The transport gives the tempo at the block's start; a change inside it is an event too.
    double blockTempo = tempo;
    // A change exactly at the block's first frame already counts as its starting tempo. If several
    // share that frame, the last one wins.
    for (const TimedEvent& e : block)
      if (e.isTempo && e.frame == static_cast<int64_t>(pos)) blockTempo = e.value;
    // Without a transport -1 is passed for every block, even when --tempo-at events are in the
    // list. Only the error status stops the render, and then no output file is written.
    if (instance.processBlock(in, out, n, block, o.tempo < 0 ? -1.0 : blockTempo, static_cast<int64_t>(pos)) ==
        clap::kProcessError) {
      std::fprintf(stderr, "error: process failed at frame %zu\n", pos);
      return 5;
    }
    // The last change carries over to later blocks. With blocks of 512 and a change from 120 to 90
    // at frame 600, the block at 512 starts at 120 and the one at 1024 at 90.
    for (const TimedEvent& e : block)
      if (e.isTempo) tempo = e.value;
    pos += n;
  }
  instance.deactivate();
  // Saved after the last block, so the state includes what the events changed during the render.
  if (!o.stateOut.empty()) {
    std::vector<uint8_t> bytes;
    if (!instance.saveState(bytes) || !writeFile(o.stateOut, bytes)) {
      std::fprintf(stderr, "error: cannot save the state to '%s'\n", o.stateOut.c_str());
      return 6;
    }
  }
  WavData result;
  // The file keeps the input's rate even if --rate told the plug-in another, so it has the same
  // speed and pitch as the input.
  result.sampleRate = wav.sampleRate;
  result.left = o.inPlace ? wav.left : outL;
  result.right = o.inPlace ? wav.right : outR;
  if (!writeWav(argv[4], result, WavFormat::Float32, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 2;
  }
  if (o.printEdits) {
    printEdits(instance);
    std::printf("tail changes: %d, tail: %u\n", instance.record.tailChanges,
                instance.tail ? instance.tail->get(instance.plugin) : 0u);
  }
  if (!o.quiet) std::printf("rendered %zu frames at %d Hz into %s\n", frames, rate, argv[4]);
  return 0;
}

// state save FILE [settings]: the settings through flush, then the state; state load FILE: the
// state loaded (or refused) and every value as the host then reads it.
int runState(int argc, char** argv) {
  // Both verbs need a file, so the path is at index 4 and the settings of save start at 5.
  if (argc < 5) {
    usage();
    return 2;
  }
  ClapModule module;
  ClapInstance instance;
  if (!openInstance(argv[2], module, instance)) return 3;
  const std::string verb = argv[3], path = argv[4];
  if (verb == "save") {
    std::vector<TimedEvent> events;
    std::string error;
    for (int i = 5; i < argc; ++i) {
      TimedEvent e = {0, false, 0, 0.0};
      // All settings are parsed before any is sent; a bad one ends the command with no file
      // written.
      if (!instance.parseSetting(argv[i], e.paramId, e.value, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 2;
      }
      events.push_back(e);
    }
    // The instance is never activated here, so the settings can reach it only through flush and
    // not through a block's events.
    instance.flush(events);
    std::vector<uint8_t> bytes;
    if (!instance.saveState(bytes) || !writeFile(path, bytes)) return 6;
    std::printf("saved %zu bytes into %s\n", bytes.size(), path.c_str());
    return 0;
  }
  if (verb != "load") {
    usage();
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!readFile(path, bytes)) {
    std::fprintf(stderr, "error: cannot read '%s'\n", path.c_str());
    return 2;
  }
  const bool loaded = instance.loadState(bytes);
  std::printf("%s\n", loaded ? "loaded" : "refused");
  // The values are printed after a refusal too, which shows what the plug-in holds after turning
  // the state down. The exit code tells the two cases apart.
  for (uint32_t k = 0; k < instance.params->count(instance.plugin); ++k) {
    clap::ParamInfo info;
    double value = 0.0;
    instance.params->getInfo(instance.plugin, k, &info);
    instance.params->getValue(instance.plugin, info.id, &value);
    std::printf("%s=%.9g\n", info.name, value);
  }
  return loaded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Each command needs a plug-in path, except editor alone, which is passed on so that it can list
  // its options.
  if (argc < 3) {
#if defined(_WIN32)
    if (argc == 2 && std::string(argv[1]) == "editor") return runClapEditorCommand(argc, argv);
#endif
    usage();
    return 2;
  }
  const std::string command = argv[1];
  if (command == "info") return runInfo(argv[2]);
  if (command == "texts") return runTexts(argv[2]);
  if (command == "render") return runRender(argc, argv);
  if (command == "state") return runState(argc, argv);
#if defined(_WIN32)
  if (command == "editor") return runClapEditorCommand(argc, argv);
#endif
  usage();
  return 2;
}
