// qzvst3host: our VST 3 host harness. Loads a bundle (or module file) as a host does and lists
// it, renders a file through it, or opens its editor in a window of its own.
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

#include "params/parameters.h"
#include "vst3_editor_window.h"
#include "vst3_host.h"
#include "wav_file.h"

using namespace vst3host;

namespace {

// Command-line front of the harness: main checks the command, loads the module and hands it to the
// info, render or editor routine. A render creates the plug-in first, because option parsing looks
// parameter names up in it, then loads any state, opens the files and starts processing. Audio
// then goes in chunks from the reader through processChunk, which cuts it into blocks and attaches
// the timed changes, to the writer. Settings and changes are both held as normalized values,
// whichever form they were typed in.
void printUsage() {
  std::fprintf(stderr,
               "usage:\n"
               "  qzvst3host info <bundle>\n"
               "  qzvst3host render <bundle> <in.wav> <out.wav> [options] [Key=value | Key=step:N | Key=plain:X ...]\n"
               "  qzvst3host editor <bundle> [--png PATH] [--seconds S]\n"
               "render options:\n"
               "  --rate R             sample rate given to the plug-in (default: the file's)\n"
               "  --block N            frames per block (default 512); --block random[:MAX] for random sizes\n"
               "  --seed N             seed for random block sizes\n"
               "  --tempo BPM          tempo in the process context (default 120)\n"
               "  --no-time            no process context\n"
               "  --in-place           the same buffers as input and output\n"
               "  --bits 16|24|32      output sample format (default: the input's)\n"
               "  --tail S             seconds of silence appended to the input\n"
               "  --change F:Key=...   a parameter change at frame F, in the queue of its block\n"
               "  --load-state FILE    the component state (and FILE.controller) given before rendering\n"
               "  --save-state FILE    the states saved after rendering\n"
               "  --quiet              no summary line\n");
}

// Accepts the text only when all of it is one finite number: "12x", "" and "inf" fail. `value` is
// overwritten even then, so callers use it only after true.
bool parseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == 0 && std::isfinite(value);
}

// A parameter id with its normalized value, ready for the controller or a change queue.
struct Setting {
  v3_param_id id;
  double value;
};

// "Key=0.5", "Key=step:50" (a step of the table) or "Key=plain:250" (the plug-in's plain value).
bool parseSetting(Instance& plugin, const std::string& text, Setting& setting, std::string& error) {
  const size_t eq = text.find('=');
  // Without '=' the key is the whole text and the value is empty, which the number check below
  // rejects.
  const std::string key = text.substr(0, eq), value = eq == std::string::npos ? "" : text.substr(eq + 1);
  const int32_t id = plugin.findParameter(key);
  double v = 0.0;
  if (id < 0) {
    error = "no parameter named '" + key + "'";
    return false;
  }
  setting.id = static_cast<v3_param_id>(id);
  if (value.compare(0, 5, "step:") == 0) {
    // The id doubles as an index into the params table, so it is checked before clampStep uses it.
    // A step is in range when clamping leaves it unchanged; "step:2.5" already fails the floor
    // test.
    if (!parseNumber(value.c_str() + 5, v) || v != std::floor(v) || !params::isValidIndex(id) ||
        params::clampStep(id, static_cast<int32_t>(v)) != v) {
      error = "'" + text + "': a step of the parameter's range";
      return false;
    }
    setting.value = params::stepToValue(id, static_cast<int32_t>(v));
  } else if (value.compare(0, 6, "plain:") == 0) {
    if (!parseNumber(value.c_str() + 6, v)) {
      error = "'" + text + "': a plain value is a number";
      return false;
    }
    // The controller does the conversion, so X is on the plug-in's own scale, not the table's.
    setting.value = v3_cpp_obj(plugin.controller)->plain_parameter_to_normalised(plugin.controller, setting.id, v);
  } else {
    if (!parseNumber(value.c_str(), v) || v < 0.0 || v > 1.0) {
      error = "'" + text + "': a value is a number from 0 to 1 (or step:N, plain:X)";
      return false;
    }
    setting.value = v;
  }
  return true;
}

// Leaves `bytes` as they were when the file cannot be opened; loadStates counts on this for its
// second file.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Lists the factory's classes before creating an instance, so they are printed even when creation
// fails and the command returns 3.
int runInfo(Module& module) {
  v3_plugin_factory** factory = module.factory();
  v3_factory_info info = {};
  v3_cpp_obj(factory)->get_factory_info(factory, &info);
  std::printf("vendor:       %s\n", info.vendor);
  v3_plugin_factory_2** factory2 = nullptr;
  // A successful query hands over a reference, given back by the unref after the class loop.
  const bool found = v3_cpp_obj_query_interface(factory, v3_plugin_factory_2_iid, &factory2) == V3_OK && factory2;
  const int32_t classes = v3_cpp_obj(factory)->num_classes(factory);
  for (int32_t i = 0; i < classes; ++i) {
    v3_class_info_2 c = {};
    if (found) {
      v3_cpp_obj(factory2)->get_class_info_2(factory2, i, &c);
    } else {
      // The older interface has fewer fields. Those not copied stay zeroed in `c`, so
      // sub-categories and versions print as empty text and the flags as 0.
      v3_class_info c1 = {};
      v3_cpp_obj(factory)->get_class_info(factory, i, &c1);
      std::memcpy(c.class_id, c1.class_id, sizeof c.class_id);
      std::memcpy(c.category, c1.category, sizeof c.category);
      std::memcpy(c.name, c1.name, sizeof c.name);
    }
    std::printf("class %d:      %s, %s, %s, version %s, %s, flags %u\n", i, c.name, c.category, c.sub_categories,
                c.version, c.sdk_version, c.class_flags);
  }
  if (found) v3_cpp_obj_unref(factory2);
  Instance plugin;
  std::string error;
  if (!plugin.create(module, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  std::printf("controller:   %s\n", plugin.controllerIsComponent ? "the component itself" : "a class of its own");
  std::printf("latency:      %u\n", v3_cpp_obj(plugin.processor)->get_latency_samples(plugin.processor));
  std::printf("%-3s %-9s %-9s %-4s %-6s %s\n", "id", "title", "default", "unit", "steps", "flags");
  for (int32_t i = 0; i < plugin.parameterCount(); ++i) {
    v3_param_info p = {};
    if (!plugin.parameterInfo(i, p)) continue;
    // VST 3 strings hold up to 128 characters; one more for the terminator.
    char title[129], units[129];
    vst3::copyAscii(p.title, title, sizeof title);
    vst3::copyAscii(p.units, units, sizeof units);
    std::printf("%-3u %-9s %-9s %-4s %-6d %s%s%s\n", p.param_id, title,
                plugin.text(p.param_id, p.default_normalised_value).c_str(), units, p.step_count,
                (p.flags & V3_PARAM_CAN_AUTOMATE) ? "automate " : "", (p.flags & V3_PARAM_IS_LIST) ? "list " : "",
                (p.flags & V3_PARAM_IS_BYPASS) ? "bypass" : "");
  }
  return 0;
}

// A parameter change due at a frame counted from the start of the input, not of a block.
struct Change {
  int64_t frame;
  Setting setting;
};

struct RenderOptions {
  // 0 means the input file's rate.
  int32_t rate = 0;
  // Frames per block, or the upper limit when randomBlocks is set. The plug-in is started with it
  // as its block size.
  int32_t block = 512;
  bool randomBlocks = false;
  uint32_t seed = 1;
  // --no-time stores 0 here, so --tempo 0 has the same effect.
  double tempo = 120.0;
  bool inPlace = false;
  bool formatGiven = false;
  // Used only when formatGiven is set; otherwise the output takes the input's format.
  WavFormat format = WavFormat::Float32;
  double tailSeconds = 0.0;
  bool quiet = false;
  std::string loadState, saveState;
  std::vector<Setting> settings;
  std::vector<Change> changes;
};

// Reads the arguments from `first` on; the plug-in must already exist, since keys are resolved as
// they are met. When an option is repeated the later one wins, while settings and changes add up.
bool parseRenderOptions(Instance& plugin, int argc, char** argv, int first, RenderOptions& o, std::string& error) {
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    double v = 0.0;
    // Moves `i` past the number only on success, and leaves the number in `v` for the branch that
    // asked.
    auto number = [&](double low, double high) {
      if (i + 1 < argc && parseNumber(argv[i + 1], v) && v >= low && v <= high) return ++i, true;
      error = "option " + arg + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
      return false;
    };
    // Takes the next argument whatever it looks like, even one that starts with dashes.
    auto word = [&](std::string& out) {
      if (i + 1 >= argc) return error = "option " + arg + " needs a value", false;
      out = argv[++i];
      return true;
    };
    if (arg == "--rate") {
      if (!number(1000, 768000)) return false;
      o.rate = static_cast<int32_t>(v);
    } else if (arg == "--block" && i + 1 < argc && std::strncmp(argv[i + 1], "random", 6) == 0) {
      // "random:256" gives blocks of up to 256 frames, plain "random" up to 4096. A limit that
      // atoi reads as 0 or less becomes 1. This branch has to stand before the numeric --block,
      // which would reject the word.
      const char* colon = std::strchr(argv[++i], ':');
      o.randomBlocks = true;
      o.block = colon ? std::max(1, std::atoi(colon + 1)) : 4096;
    } else if (arg == "--block") {
      if (!number(1, 1 << 20)) return false;
      o.block = static_cast<int32_t>(v);
    } else if (arg == "--seed") {
      if (!number(0, 4294967295.0)) return false;
      o.seed = static_cast<uint32_t>(v);
    } else if (arg == "--tempo") {
      if (!number(-1e9, 1e9)) return false;
      o.tempo = v;
    } else if (arg == "--no-time") {
      o.tempo = 0.0;
    } else if (arg == "--in-place") {
      o.inPlace = true;
    } else if (arg == "--bits") {
      std::string bits;
      if (!word(bits) || !parseWavFormat(bits, o.format)) return error = "--bits takes 16, 24 or 32", false;
      o.formatGiven = true;
    } else if (arg == "--tail") {
      if (!number(0, 3600)) return false;
      o.tailSeconds = v;
    } else if (arg == "--change") {
      std::string text;
      if (!word(text)) return false;
      // Splits at the first colon only, so "4800:Key=step:50" is frame 4800 with the setting
      // "Key=step:50".
      const size_t colon = text.find(':');
      Change change = {};
      if (colon == std::string::npos || !parseNumber(text.substr(0, colon).c_str(), v) || v < 0)
        return error = "--change takes FRAME:Key=value", false;
      change.frame = static_cast<int64_t>(v);
      if (!parseSetting(plugin, text.substr(colon + 1), change.setting, error)) return false;
      o.changes.push_back(change);
    } else if (arg == "--load-state") {
      if (!word(o.loadState)) return false;
    } else if (arg == "--save-state") {
      if (!word(o.saveState)) return false;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg[0] != '-' && arg.find('=') != std::string::npos) {
      Setting setting = {};
      if (!parseSetting(plugin, arg, setting, error)) return false;
      o.settings.push_back(setting);
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // processChunk walks the list once with a cursor and needs it ordered by frame. The stable sort
  // keeps changes at the same frame in command-line order.
  std::stable_sort(o.changes.begin(), o.changes.end(), [](const Change& a, const Change& b) { return a.frame < b.frame; });
  return true;
}

bool loadStates(Instance& plugin, const std::string& path, std::string& error) {
  MemoryStream component, controller;
  if (!readFile(path, component.bytes)) return error = "cannot read '" + path + "'", false;
  // The result is ignored on purpose: without a .controller file the controller stream is simply
  // empty.
  readFile(path + ".controller", controller.bytes);
  if (!plugin.loadState(component, controller)) return error = "the plug-in refused the state in '" + path + "'", false;
  return true;
}

// Writes the two files that loadStates reads back: the component state at `path` and the
// controller state beside it.
bool saveStates(Instance& plugin, const std::string& path, std::string& error) {
  MemoryStream component, controller;
  if (!plugin.saveState(component, controller)) return error = "the plug-in gave no state", false;
  if (!writeFile(path, component.bytes) || !writeFile(path + ".controller", controller.bytes))
    return error = "cannot write '" + path + "'", false;
  return true;
}

// Feeds one chunk of the file in host-sized blocks, each with the changes that fall in it.
void processChunk(Instance& plugin, const RenderOptions& o, std::mt19937& random, size_t& nextChange,
                  int64_t chunkStart, float* in[2], float* out[2], size_t frames, ParameterChanges& changes) {
  // Both ends are included, so random sizes can give blocks of 0 frames. Such a block moves
  // nothing forward, and the loop draws again.
  std::uniform_int_distribution<int32_t> sizes(0, o.block);
  for (size_t pos = 0; pos < frames;) {
    int32_t n = o.randomBlocks ? sizes(random) : o.block;
    // The last block of a chunk is cut to what is left, so no block crosses a chunk's end.
    if (static_cast<size_t>(n) > frames - pos) n = static_cast<int32_t>(frames - pos);
    const int64_t start = chunkStart + static_cast<int64_t>(pos);
    // Takes the changes before the block's end. With chunkStart 16384, pos 512 and n 512 the block
    // covers frames 16896 to 17407, so a change at frame 17000 goes in at offset 104. `nextChange`
    // belongs to the caller and carries on across chunks.
    while (nextChange < o.changes.size() && o.changes[nextChange].frame < start + n) {
      const Change& c = o.changes[nextChange++];
      changes.add(c.setting.id, static_cast<int32_t>(std::max<int64_t>(c.frame - start, 0)), c.setting.value);
    }
    float* inputs[2] = {in[0] + pos, in[1] + pos};
    float* outputs[2] = {out[0] + pos, out[1] + pos};
    // The result then overwrites the input buffers, which is why runRender writes from `in` in
    // this mode.
    if (o.inPlace) outputs[0] = inputs[0], outputs[1] = inputs[1];
    plugin.process(inputs, outputs, n, changes.empty() ? nullptr : &changes, o.tempo);
    // Emptied after each block, or the same changes would be sent again with the next one.
    changes.clear();
    pos += static_cast<size_t>(n);
  }
}

int runRender(Module& module, int argc, char** argv) {
  if (argc < 5) return printUsage(), 2;
  const std::string inPath = argv[3], outPath = argv[4];
  Instance plugin;
  std::string error;
  RenderOptions o;
  WavReader reader;
  WavWriter writer;
  // The order matters: options need the created plug-in, the state goes in before processing
  // starts, and the writer needs the reader's rate and format. The first step to fail ends the
  // chain with its reason in `error`.
  if (!plugin.create(module, error) || !parseRenderOptions(plugin, argc, argv, 5, o, error) ||
      (!o.loadState.empty() && !loadStates(plugin, o.loadState, error)) || !reader.open(inPath, error) ||
      !writer.open(outPath, reader.sampleRate(), o.formatGiven ? o.format : reader.format(), error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 2;
  }
  // Only the plug-in is told this rate. Nothing is resampled: with --rate 96000 a 44100 Hz file
  // still gives a 44100 Hz file with the same number of frames.
  const int32_t rate = o.rate > 0 ? o.rate : reader.sampleRate();
  // As hosts do: the controller hears each setting, and the first block brings it to the processor.
  ParameterChanges changes;
  for (const Setting& s : o.settings) {
    plugin.setNormalized(s.id, s.value);
    changes.add(s.id, 0, s.value);
  }
  if (!plugin.start(rate, o.block, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 2;
  }
  // At least one full block, so that a large --block is not cut by the chunk size. Blocks restart
  // with each chunk: at 1000 frames, a chunk of 16384 is 16 blocks and one of 384.
  const size_t chunk = std::max<size_t>(static_cast<size_t>(o.block), 16384);
  std::vector<float> inL(chunk), inR(chunk), outL(chunk), outR(chunk);
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  // Counted at the file's rate, not at the one from --rate.
  size_t tailLeft = static_cast<size_t>(o.tailSeconds * reader.sampleRate());
  std::mt19937 random(o.seed);
  size_t nextChange = 0, done = 0;
  bool written = true;
  if (!changes.empty()) {
    plugin.process(in, out, 0, &changes, o.tempo);  // a flush with no audio: the settings alone
    changes.clear();
  }
  for (;;) {
    size_t n = reader.read(inL.data(), inR.data(), chunk);
    // A short read is taken as the end of the file, and silence fills the chunk. With 20000
    // frames, a tail of 44100 and chunks of 16384, the second pass reads 3616 frames and adds
    // 12768 of silence. Two more passes of silence alone use up the remaining 31332, and the next
    // one ends the loop.
    if (n < chunk && tailLeft > 0) {
      const size_t silence = std::min(chunk - n, tailLeft);
      std::fill(inL.begin() + n, inL.begin() + n + silence, 0.0f);
      std::fill(inR.begin() + n, inR.begin() + n + silence, 0.0f);
      n += silence;
      tailLeft -= silence;
    }
    if (n == 0) break;
    processChunk(plugin, o, random, nextChange, static_cast<int64_t>(done), in, out, n, changes);
    // The write stands left of && so that it still runs after an earlier failure, while `written`
    // stays false.
    written = writer.write(o.inPlace ? in[0] : out[0], o.inPlace ? in[1] : out[1], n) && written;
    // Advanced after processing, because `done` is also the chunk's start frame for the timed
    // changes.
    done += n;
  }
  plugin.stop();
  if ((!o.saveState.empty() && !saveStates(plugin, o.saveState, error)) || !writer.close(error) || !written) {
    // A failed write sets only `written`, so `error` may be empty and the output path is named
    // instead. The temporary string lives until fprintf returns.
    std::fprintf(stderr, "error: %s\n", error.empty() ? ("cannot write '" + outPath + "'").c_str() : error.c_str());
    return 2;
  }
  if (!o.quiet) std::printf("rendered %zu frames at %d Hz into %s\n", done, rate, outPath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return printUsage(), 2;
  const std::string command = argv[1];
  // Checked before loading, so a mistyped command never runs the plug-in's code.
  if (command != "info" && command != "render" && command != "editor") return printUsage(), 2;
  // Declared here so that it outlives the Instance each command makes.
  Module module;
  std::string error;
  if (!module.load(argv[2], error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 3;
  }
  if (command == "info") return runInfo(module);
  if (command == "render") return runRender(module, argc, argv);
  return runEditorWindow(module, argc, argv);
}
