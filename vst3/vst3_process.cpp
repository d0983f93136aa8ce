// The process call: the host's parameter changes come as one queue of points (sample offset,
// normalized value) per parameter. The engine takes its values at the start of a run, so the
// block runs in stretches from one change to the next, each change applied where it falls.
#include <algorithm>

#include "delay_vst3.h"
#include "vst3_faces.h"

namespace {

// A queue with the point that is due next.
struct QueueCursor {
  v3_param_value_queue** queue;
  v3_param_id id;
  int32_t count;
  int32_t next;    // index of the pending point
  int32_t offset;  // its sample offset, held to the block
  double value;
};

// Queues beyond this many in one call are read at the start of the block: a host has one per
// parameter that changed, and we have 22 parameters.
constexpr int kMaxCursors = 64;

bool readPoint(QueueCursor& cursor, int32_t frames) {
  v3_param_value_queue* calls = v3_cpp_obj(cursor.queue);
  while (cursor.next < cursor.count) {
    int32_t offset = 0;
    double value = 0.0;
    if (calls->get_point(cursor.queue, cursor.next, &offset, &value) == V3_OK) {
      cursor.offset = std::min(std::max(offset, 0), frames);
      cursor.value = value;
      return true;
    }
    ++cursor.next;  // a point the host cannot give is skipped
  }
  return false;
}

// clang-format off
int gatherQueues(v3_param_changes** changes, int32_t frames, QueueCursor* cursors) {
  if (!changes) return 0;
  v3_param_changes* calls = v3_cpp_obj(changes);
  const int32_t queues = calls->get_param_count(changes);
  int used = 0;
  for (int32_t i = 0; i < queues && used < kMaxCursors; ++i) {
    v3_param_value_queue** queue = calls->get_param_data(changes, i);
    if (!queue) continue;
    QueueCursor& cursor = cursors[used];
    cursor = {queue, v3_cpp_obj(queue)->get_param_id(queue), v3_cpp_obj(queue)->get_point_count(queue), 0, 0, 0.0};
    if (readPoint(cursor, frames)) ++used;
  }
  return used;
}
// clang-format on

// Applies every point due at `position`; returns where the next one falls (at most `frames`).
int32_t applyDue(DelayVst3& plugin, QueueCursor* cursors, int count, int32_t position,
                 int32_t frames) {
  int32_t next = frames;
  for (int i = 0; i < count; ++i) {
    QueueCursor& cursor = cursors[i];
    while (cursor.next < cursor.count && cursor.offset <= position) {
      plugin.setNormalized(cursor.id, cursor.value);
      ++cursor.next;
      if (!readPoint(cursor, frames)) break;
    }
    if (cursor.next < cursor.count) next = std::min(next, cursor.offset);
  }
  return std::max(next, position);
}

HostTempo contextTempo(const v3_process_context* context) {
  if (!context || !(context->state & V3_PROCESS_CTX_TEMPO_VALID)) return {false, 0.0};
  return {true, context->bpm};
}

// The stereo pair of a bus, or false when the host gave less.
bool stereoPair(const v3_audio_bus_buffers* buses, int32_t count, float* pair[2]) {
  if (count < 1 || !buses || buses[0].num_channels < 2 || !buses[0].channel_buffers_32)
    return false;
  pair[0] = buses[0].channel_buffers_32[0];
  pair[1] = buses[0].channel_buffers_32[1];
  return pair[0] && pair[1];
}

// Without input buffers the effect hears silence, in pieces of this zeroed scratch.
constexpr int32_t kSilencePiece = 256;
float silence[kSilencePiece];

void runFrames(DelayVst3& plugin, float* const in[2], float* const out[2], int32_t from,
               int32_t frames, const HostTempo& tempo) {
  if (in) {
    float* inputs[2] = {in[0] + from, in[1] + from};
    float* outputs[2] = {out[0] + from, out[1] + from};
    plugin.runStretch(inputs, outputs, frames, tempo);
    return;
  }
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(frames - done, kSilencePiece);
    float* inputs[2] = {silence, silence};
    float* outputs[2] = {out[0] + from + done, out[1] + from + done};
    plugin.runStretch(inputs, outputs, n, tempo);
    done += n;
  }
}

}  // namespace

bool vst3::processBlock(DelayVst3& plugin, v3_process_data* data) {
  if (!data) return false;
  if (data->symbolic_sample_size != V3_SAMPLE_32) return false;
  const int32_t frames = std::max(data->nframes, 0);
  QueueCursor cursors[kMaxCursors];
  const int queues = gatherQueues(data->input_params, frames, cursors);
  float* in[2] = {};
  float* out[2] = {};
  const bool haveIn = stereoPair(data->inputs, data->num_input_buses, in);
  const bool haveOut = stereoPair(data->outputs, data->num_output_buses, out);
  if (!haveOut || frames == 0) {
    // A call that only brings parameter changes (hosts flush them so).
    applyDue(plugin, cursors, queues, frames, frames);
    return true;
  }
  data->outputs[0].channel_silence_bitset = 0;
  const HostTempo tempo = contextTempo(data->ctx);
  int32_t position = 0;
  while (true) {
    const int32_t next = applyDue(plugin, cursors, queues, position, frames);
    if (position >= frames) break;
    runFrames(plugin, haveIn ? in : nullptr, out, position, next - position, tempo);
    position = next;
  }
  return true;
}
