/*
 * Runs one command of the host tools: describes an effect, streams a WAV file through it, or
 * synthesises a test signal with no effect at all. hostMain picks the command, loads the effect
 * and passes it to printInfo or runRender. A render reads one chunk, cuts it into blocks for the
 * plug-in and writes the result before reading the next, so its audio buffers do not grow with the
 * file. The plug-in calls back into hostCallback, which shares one HostState with the option
 * parser: the parser sets the transport there, and the callback reports it and logs edits.
 */
#include "host_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "params/parameters.h"
#include "wav_file.h"

// The function-local static is built on first use and lasts for the rest of the process. The
// callback ignores its effect argument, so all effects share this state, and its logs keep growing
// until a caller clears them.
HostState& hostState() {
  static HostState state;
  return state;
}

intptr_t VSTCALL hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*,
                              float opt) {
  HostState& host = hostState();
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterAutomate:
      // A value change goes into both logs: automation holds just the values, while editCalls
      // keeps it in sequence with the begin and end calls, so that a gesture's nesting can be
      // checked.
      host.automation.push_back({index, opt});
      host.editCalls.push_back({opcode, index, opt});
      return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      // Begin and end carry no value, so 0 is stored as a filler.
      host.editCalls.push_back({opcode, index, 0.0f});
      return 0;
    case audioMasterGetTime:
      // Requests are counted before the giveTime test, so a plug-in that asks and is refused still
      // shows up in the count.
      ++host.getTimeCalls;
      if (!host.giveTime) return 0;
      host.timeInfo.tempo = host.tempo;
      host.timeInfo.flags = host.timeFlags;
      host.timeInfo.sampleRate = 44100.0;
      // The plug-in receives a pointer into the static state, which stays valid after this call
      // returns; the next request writes to the same record.
      return reinterpret_cast<intptr_t>(&host.timeInfo);
    default:
      return 0;
  }
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float opt) {
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

namespace {

// Takes the highest byte first, so 0x41424344 reads "ABCD". Bytes outside printable ASCII become
// '?', which keeps a binary ID from upsetting the terminal.
std::string fourChars(int32_t code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((code >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

// VST 2 gives the plug-in no buffer size for these strings, so the buffer is far larger than the
// few characters the interface allows. It starts zeroed, which makes an unanswered opcode read as
// an empty string, and its last byte is forced to 0 so that the conversion to a string stops
// inside it.
std::string paramText(AEffect* effect, int32_t opcode, int32_t index) {
  char text[256] = {};
  dispatch(effect, opcode, index, 0, text);
  text[255] = 0;
  return text;
}

void printUsage(const char* tool, bool takesPluginPath) {
  const char* plugin = takesPluginPath ? " <plugin.dll>" : "";
  std::fprintf(stderr,
               "usage:\n"
               "  %s info%s\n"
               "  %s render%s <in.wav> <out.wav> [options] [Key=value | Key=step:N ...]\n"
               "  %s gen <out.wav> [--kind impulse|clicks|noise|tone|music] [--seconds S] [--rate R]\n"
               "render options:\n"
               "  --rate R        sample rate given to the plug-in (default: the file's)\n"
               "  --block N       frames per block (default 512); --block random[:MAX] for random sizes\n"
               "  --seed N        seed for random block sizes\n"
               "  --tempo BPM     host tempo in the time info (default 120)\n"
               "  --no-time       answer no time info\n"
               "  --accumulate    use process (adding) instead of processReplacing\n"
               "  --in-place      give the same buffers as input and output\n"
               "  --bits 16|24|32 output sample format (default: the input's)\n"
               "  --tail S        seconds of silence appended to the input\n"
               "  --quiet         no progress\n",
               tool, plugin, tool, plugin, tool);
}

struct RenderOptions {
  int32_t rate = 0;
  int32_t block = 512;
  bool randomBlocks = false;
  uint32_t seed = 1;
  bool accumulate = false;
  bool inPlace = false;
  bool formatGiven = false;
  WavFormat format = WavFormat::Float32;
  double tailSeconds = 0.0;
  bool quiet = false;
  std::vector<std::string> settings;
};

// Accepts the text only if strtod consumes all of it: "12x" and "" fail, "1e3" gives 1000. The
// finite test also rejects "inf" and "nan", which strtod would take. The output is overwritten
// even on failure, so a caller must not count on its old value.
bool parseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == 0 && std::isfinite(value);
}

// Most options land in RenderOptions, but tempo and the no-time switch go straight into the shared
// HostState, where the callback finds them. Settings are only collected here; they are checked
// later, once the effect is open.
bool parseRenderOptions(int argc, char** argv, int first, RenderOptions& options, std::string& error) {
  HostState& host = hostState();
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    // Reads the number after the current option and steps past it. Since i is captured by
    // reference, the loop then continues behind the number; on failure i stays put and the error
    // is filled in.
    auto next = [&](double& value) {
      if (i + 1 >= argc || !parseNumber(argv[i + 1], value)) {
        error = "option " + arg + " needs a number";
        return false;
      }
      ++i;
      return true;
    };
    double v = 0;
    if (arg == "--rate") {
      // Two failures share this line. If next failed, error already says that a number is needed
      // and is kept; if it is still empty, the number was read but lies out of range. This relies
      // on error being empty on entry. The comma expression stores the message and returns false.
      if (!next(v) || v < 1000 || v > 768000) return error = error.empty() ? "rate out of range" : error, false;
      options.rate = static_cast<int32_t>(v);
    } else if (arg == "--block") {
      if (i + 1 < argc && std::strncmp(argv[i + 1], "random", 6) == 0) {
        options.randomBlocks = true;
        const char* colon = std::strchr(argv[i + 1], ':');
        // "random:256" draws sizes up to 256, and plain "random" up to 4096. atoi gives 0 for text
        // that is no number, and the next line turns that into 4096 as well.
        options.block = colon ? std::atoi(colon + 1) : 4096;
        if (options.block < 1) options.block = 4096;
        ++i;
      } else {
        if (!next(v) || v < 1 || v > 1 << 20) return error = error.empty() ? "block size out of range" : error, false;
        options.block = static_cast<int32_t>(v);
      }
    } else if (arg == "--seed") {
      if (!next(v)) return false;
      options.seed = static_cast<uint32_t>(v);
    } else if (arg == "--tempo") {
      if (!next(v)) return false;
      host.tempo = v;
    } else if (arg == "--no-time") {
      host.giveTime = false;
    } else if (arg == "--accumulate") {
      options.accumulate = true;
    } else if (arg == "--in-place") {
      options.inPlace = true;
    } else if (arg == "--bits") {
      if (i + 1 >= argc || !parseWavFormat(argv[i + 1], options.format)) {
        error = "--bits takes 16, 24 or 32";
        return false;
      }
      options.formatGiven = true;
      ++i;
    } else if (arg == "--tail") {
      if (!next(v) || v < 0 || v > 3600) return error = error.empty() ? "tail out of range" : error, false;
      options.tailSeconds = v;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg.find('=') != std::string::npos && arg[0] != '-') {
      // Anything with '=' that does not begin with a dash is a parameter setting, so a mistyped
      // option such as "--rate=48000" is reported as unknown instead.
      options.settings.push_back(arg);
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  return true;
}

// Feeds one chunk of the file to the plug-in in host-sized blocks (fixed or random).
void processChunk(AEffect* effect, const RenderOptions& options, std::mt19937& random, float* inL,
                  float* inR, float* outL, float* outR, size_t frames) {
  // The range includes 0, so random mode also sends empty blocks, which a plug-in must tolerate.
  // An empty block leaves pos where it was and the loop simply draws again. The largest draw
  // equals the block size announced through effSetBlockSize.
  std::uniform_int_distribution<int32_t> blockSizes(0, options.block);
  for (size_t pos = 0; pos < frames;) {
    int32_t n = options.randomBlocks ? blockSizes(random) : options.block;
    // The last block is cut to what remains of the chunk, so no block spans two chunks. With
    // 1000-frame blocks and a 16384-frame chunk, the plug-in gets sixteen full blocks and then one
    // of 384.
    if (static_cast<size_t>(n) > frames - pos) n = static_cast<int32_t>(frames - pos);
    float* inputs[2] = {inL + pos, inR + pos};
    float* outputs[2] = {outL + pos, outR + pos};
    if (options.inPlace) {
      outputs[0] = inputs[0];
      outputs[1] = inputs[1];
    }
    if (options.accumulate) {
      // process adds to what the output already holds, so the buffers are cleared first; otherwise
      // the previous chunk's output would be mixed in.
      std::fill(outputs[0], outputs[0] + n, 0.0f);
      std::fill(outputs[1], outputs[1] + n, 0.0f);
      effect->process(effect, inputs, outputs, n);
    } else {
      effect->processReplacing(effect, inputs, outputs, n);
    }
    pos += static_cast<size_t>(n);
  }
}

// Takes over the effect: every path out of here closes it, so the caller must not use it
// afterwards. Returns the tool's exit code, 0 or 2.
int runRender(AEffect* effect, const std::string& inPath, const std::string& outPath,
              const RenderOptions& options) {
  std::string error;
  WavReader reader;
  WavWriter writer;
  if (!reader.open(inPath, error) ||
      !writer.open(outPath, reader.sampleRate(), options.formatGiven ? options.format : reader.format(),
                   error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    dispatch(effect, effClose);
    return 2;
  }
  // The rate option changes only what the plug-in is told. Nothing is resampled, and the output
  // file keeps the input's rate in its header.
  const int32_t rate = options.rate > 0 ? options.rate : reader.sampleRate();

  dispatch(effect, effOpen);
  dispatch(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  // The announced size is an upper limit: later blocks may be shorter but never longer.
  dispatch(effect, effSetBlockSize, 0, options.block);
  for (const std::string& s : options.settings) {
    if (!applySetting(effect, s, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      dispatch(effect, effClose);
      return 2;
    }
  }
  // Rate, block size and parameters are all set before processing is switched on, so the first
  // block already runs with them. The shutdown below undoes these steps in reverse order.
  dispatch(effect, effMainsChanged, 0, 1);
  dispatch(effect, effStartProcess);

  // The file streams through in chunks; the plug-in sees blocks of the requested sizes.
  const size_t chunk = std::max<size_t>(static_cast<size_t>(options.block), 16384);
  std::vector<float> inL(chunk), inR(chunk), outL(chunk), outR(chunk);
  // The tail is counted in frames at the file's rate: half a second at 44100 Hz is 22050 frames.
  size_t tailLeft = static_cast<size_t>(options.tailSeconds * reader.sampleRate());
  const size_t expected = reader.frames() + tailLeft;
  const bool showProgress = !options.quiet && expected > static_cast<size_t>(reader.sampleRate()) * 20;
  std::mt19937 random(options.seed);
  size_t done = 0;
  int lastTenth = -1;
  bool written = true;
  for (;;) {
    size_t n = reader.read(inL.data(), inR.data(), chunk);
    // A short read means the file has ended, and silence fills the rest of the chunk. With 4000
    // frames read into a 16384-frame chunk and a tail of 44100, this pass adds 12384 and leaves
    // 31716. Later passes read 0 frames and are pure silence until the tail is used up; then n is
    // 0 and the loop ends.
    if (n < chunk && tailLeft > 0) {
      size_t silence = std::min(chunk - n, tailLeft);
      std::fill(inL.begin() + n, inL.begin() + n + silence, 0.0f);
      std::fill(inR.begin() + n, inR.begin() + n + silence, 0.0f);
      n += silence;
      tailLeft -= silence;
    }
    if (n == 0) break;
    processChunk(effect, options, random, inL.data(), inR.data(), outL.data(), outR.data(), n);
    // With shared buffers the plug-in has overwritten the input, so the result is read from there.
    const float* left = options.inPlace ? inL.data() : outL.data();
    const float* right = options.inPlace ? inR.data() : outR.data();
    // The write comes first in the expression, so one failure keeps written false for good without
    // stopping the render.
    written = writer.write(left, right, n) && written;
    done += n;
    // Integer tenths limit the display to one update per 10 percent. The test for zero avoids a
    // division by zero when no frames are expected.
    int tenth = expected ? static_cast<int>(done * 10 / expected) : 10;
    if (showProgress && tenth != lastTenth) {
      std::fprintf(stderr, "\rrendering %3d%%", std::min(tenth, 10) * 10);
      lastTenth = tenth;
    }
  }
  if (showProgress) std::fprintf(stderr, "\n");
  dispatch(effect, effStopProcess);
  dispatch(effect, effMainsChanged, 0, 0);
  dispatch(effect, effClose);

  // Closing also completes the file's header, so a render counts as successful only after this
  // step.
  if (!writer.close(error) || !written) {
    std::fprintf(stderr, "error: %s\n", error.empty() ? ("cannot write '" + outPath + "'").c_str() : error.c_str());
    return 2;
  }
  if (!options.quiet)
    std::printf("rendered %zu frames at %d Hz into %s\n", done, rate, outPath.c_str());
  return 0;
}

// Test and demonstration signals.
int runGenerate(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "error: gen needs an output file\n");
    return 2;
  }
  std::string kind = "music";
  double seconds = 4.0, rate = 48000;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--kind" && i + 1 < argc) {
      kind = argv[++i];
    } else if (arg == "--seconds" && i + 1 < argc && parseNumber(argv[i + 1], seconds) && seconds > 0 && seconds <= 3600) {
      ++i;
    } else if (arg == "--rate" && i + 1 < argc && parseNumber(argv[i + 1], rate) && rate >= 1000 && rate <= 768000) {
      ++i;
    } else {
      std::fprintf(stderr, "error: bad gen argument '%s'\n", arg.c_str());
      return 2;
    }
  }
  WavData wav;
  wav.sampleRate = static_cast<int32_t>(rate);
  size_t frames = static_cast<size_t>(seconds * rate);
  wav.left.assign(frames, 0.0f);
  wav.right.assign(frames, 0.0f);
  // A fixed seed makes the noise the same on every run, so results can be compared.
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const double twoPi = 6.283185307179586;
  if (kind == "impulse") {
    if (frames) wav.left[0] = wav.right[0] = 1.0f;
  } else if (kind == "clicks") {
    // One click per second, starting at frame 0. The rate was checked to be at least 1000, so the
    // step cannot be zero.
    for (size_t i = 0; i < frames; i += static_cast<size_t>(rate)) wav.left[i] = wav.right[i] = 0.9f;
  } else if (kind == "noise") {
    for (size_t i = 0; i < frames; ++i) {
      wav.left[i] = 0.5f * noise(random);
      wav.right[i] = 0.5f * noise(random);
    }
  } else if (kind == "tone") {
    for (size_t i = 0; i < frames; ++i)
      wav.left[i] = wav.right[i] = static_cast<float>(0.5 * std::sin(twoPi * 440.0 * i / rate));
  } else if (kind == "music") {
    // Plucked notes of a minor arpeggio every half second, panned alternately: a signal whose
    // echoes are easy to hear and to see.
    const double notes[] = {220.0, 261.63, 329.63, 392.0, 329.63, 261.63};
    // Half a second of frames per note. Each note stops where the next one starts, so notes never
    // overlap and the sum stays within 0.65 (0.5 times 1 + 0.3).
    const size_t spacing = static_cast<size_t>(rate / 2);
    for (size_t start = 0, n = 0; start < frames; start += spacing, ++n) {
      double f = notes[n % 6];
      float panL = (n % 2) ? 0.4f : 1.0f, panR = (n % 2) ? 1.0f : 0.4f;
      for (size_t i = 0; i < spacing && start + i < frames; ++i) {
        double t = i / rate;
        // The decay leaves about 5 percent of the level (e to the power -3) when the half second
        // ends. The second sine adds the octave at 0.3 of the strength.
        float v = static_cast<float>(0.5 * std::exp(-t * 6.0) *
                                     (std::sin(twoPi * f * t) + 0.3 * std::sin(twoPi * 2 * f * t)));
        wav.left[start + i] += v * panL;
        wav.right[start + i] += v * panR;
      }
    }
  } else {
    std::fprintf(stderr, "error: unknown signal kind '%s'\n", kind.c_str());
    return 2;
  }
  std::string error;
  if (!writeWav(argv[2], wav, WavFormat::Float32, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 2;
  }
  std::printf("generated %s: %s, %.2f s at %d Hz\n", argv[2], kind.c_str(), seconds, wav.sampleRate);
  return 0;
}

}  // namespace

// Asks the plug-in for each name in turn and returns the first exact, case-sensitive match.
int32_t findParameter(AEffect* effect, const std::string& name) {
  for (int32_t i = 0; i < effect->numParams; ++i)
    if (paramText(effect, effGetParamName, i) == name) return i;
  return -1;
}

// The text must contain '='; the option parser passes on nothing else. Only the first '='
// separates key and value.
bool applySetting(AEffect* effect, const std::string& setting, std::string& error) {
  size_t eq = setting.find('=');
  std::string key = setting.substr(0, eq), text = setting.substr(eq + 1);
  int32_t index = findParameter(effect, key);
  if (index < 0) {
    error = "no parameter named '" + key + "'";
    return false;
  }
  double v = 0;
  float value;
  if (text.compare(0, 5, "step:") == 0) {
    if (!parseNumber(text.c_str() + 5, v) || v != std::floor(v)) {
      error = "'" + setting + "': a step is a whole number";
      return false;
    }
    int32_t step = static_cast<int32_t>(v);
    // A step is valid if clamping leaves it unchanged. The limits come from our own parameter
    // table, looked up by the plug-in's index, so step settings need an effect whose parameters
    // follow that table's order.
    if (step != params::clampStep(index, step)) {
      error = "'" + setting + "': step outside " + std::to_string(params::kTable[index].minStep) +
              ".." + std::to_string(params::kTable[index].maxStep);
      return false;
    }
    value = params::stepToValue(index, step);
  } else {
    if (!parseNumber(text.c_str(), v) || v < 0.0 || v > 1.0) {
      error = "'" + setting + "': a value is a number from 0 to 1 (or step:N)";
      return false;
    }
    value = static_cast<float>(v);
  }
  effect->setParameter(effect, index, value);
  return true;
}

// Expects an effect that is already open. Values are printed with nine significant digits, enough
// to restore a 32-bit float exactly.
void printInfo(AEffect* effect) {
  char program[kVstMaxProgNameLen + 8] = {};
  dispatch(effect, effGetProgramName, 0, 0, program);
  std::printf("magic:        %s\n", fourChars(effect->magic).c_str());
  std::printf("uniqueID:     %s\n", fourChars(effect->uniqueID).c_str());
  std::printf("version:      %d\n", effect->version);
  std::printf("vstVersion:   %d\n", static_cast<int>(dispatch(effect, effGetVstVersion)));
  std::printf("programs:     %d\n", effect->numPrograms);
  std::printf("parameters:   %d\n", effect->numParams);
  std::printf("inputs:       %d\n", effect->numInputs);
  std::printf("outputs:      %d\n", effect->numOutputs);
  std::printf("flags:        0x%08x%s%s%s%s\n", static_cast<unsigned>(effect->flags),
              (effect->flags & effFlagsHasEditor) ? " HasEditor" : "",
              (effect->flags & effFlagsCanMono) ? " CanMono" : "",
              (effect->flags & effFlagsCanReplacing) ? " CanReplacing" : "",
              (effect->flags & effFlagsProgramChunks) ? " ProgramChunks" : "");
  std::printf("initialDelay: %d\n", effect->initialDelay);
  std::printf("program:      %s\n", program);
  std::printf("%-5s %-9s %-9s %-5s %s\n", "index", "name", "display", "label", "value");
  for (int32_t i = 0; i < effect->numParams; ++i) {
    std::printf("%-5d %-9s %-9s %-5s %.9g\n", i, paramText(effect, effGetParamName, i).c_str(),
                paramText(effect, effGetParamDisplay, i).c_str(),
                paramText(effect, effGetParamLabel, i).c_str(), effect->getParameter(effect, i));
  }
}

// Exit codes are 0 for success, 2 for bad arguments or file errors and 3 when the effect cannot be
// loaded.
int hostMain(int argc, char** argv, PluginLoader loader, bool takesPluginPath, const char* toolName) {
  if (argc < 2) {
    printUsage(toolName, takesPluginPath);
    return 2;
  }
  std::string command = argv[1];
  // Handled before the loader runs, so signals can be generated without a plug-in.
  if (command == "gen") return runGenerate(argc, argv);
  if (command != "info" && command != "render") {
    printUsage(toolName, takesPluginPath);
    return 2;
  }
  // next points at the first argument after the command and the optional plug-in path. In "render
  // p.dll in.wav out.wav" it becomes 3, so five arguments are required and options start at index
  // 5; without a plug-in path these are 2, four and 4.
  int next = 2;
  std::string pluginPath;
  if (takesPluginPath) {
    if (argc < 3) {
      printUsage(toolName, takesPluginPath);
      return 2;
    }
    pluginPath = argv[next++];
  }
  std::string error;
  AEffect* effect = loader(pluginPath, error);
  if (!effect) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  if (command == "info") {
    dispatch(effect, effOpen);
    printInfo(effect);
    dispatch(effect, effClose);
    return 0;
  }
  if (argc < next + 2) {
    printUsage(toolName, takesPluginPath);
    dispatch(effect, effClose);
    return 2;
  }
  RenderOptions options;
  if (!parseRenderOptions(argc, argv, next + 2, options, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    dispatch(effect, effClose);
    return 2;
  }
  return runRender(effect, argv[next], argv[next + 1], options);
}
