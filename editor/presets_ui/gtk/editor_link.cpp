#include "editor_link.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace presets {

namespace {

// The editor answers from its next idle; a host that stops idling its editor for this long
// gets the settings it had when the dialog opened.
constexpr guint kDataWaitMilliseconds = 5000;

}  // namespace

EditorLink::EditorLink(int input, int output) : output(output) {
  channel = g_io_channel_unix_new(input);
  watch = g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput,
                         this);
}

EditorLink::~EditorLink() {
  if (watch) g_source_remove(watch);
  g_io_channel_unref(channel);
}

void EditorLink::send(const DialogMessage& message) {
  if (gone) return;
  const std::string line = encodeMessage(message) + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t count = write(output, line.data() + sent, line.size() - sent);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // the editor's side is closed; its input tells the rest
    sent += static_cast<std::size_t>(count);
  }
}

// The wait reads the editor's side alone, without turning the main loop: the dialog that asked
// cannot be used again meanwhile (the editor answers from its next idle, within milliseconds).
bool EditorLink::requestData(std::string& answer) {
  if (gone) return false;
  dataCame = false;
  waitingForData = true;
  send({kVerbWantData, {}});
  const gint64 deadline = g_get_monotonic_time() + kDataWaitMilliseconds * G_GINT64_CONSTANT(1000);
  while (!dataCame && !gone) {
    const gint64 left = (deadline - g_get_monotonic_time()) / 1000;
    if (left <= 0) break;
    pollfd input = {g_io_channel_unix_get_fd(channel), POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && !readInput()) onEditorGone();
  }
  waitingForData = false;
  if (dataCame) answer = data;
  return dataCame;
}

void EditorLink::pushWindow(GtkWindow* window) { windows.push_back(window); }

void EditorLink::popWindow(GtkWindow* window) {
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

gboolean EditorLink::onInput(GIOChannel*, GIOCondition, gpointer self) {
  auto& link = *static_cast<EditorLink*>(self);
  if (link.readInput()) return G_SOURCE_CONTINUE;
  link.watch = 0;
  link.onEditorGone();
  return G_SOURCE_REMOVE;
}

// What the editor sent, each whole line handled; false once its side has closed.
bool EditorLink::readInput() {
  char chunk[4096];
  const ssize_t count = read(g_io_channel_unix_get_fd(channel), chunk, sizeof chunk);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  received.append(chunk, static_cast<std::size_t>(count));
  for (const std::string& line : takeLines(received)) handle(line);
  return true;
}

void EditorLink::handle(const std::string& line) {
  const DialogMessage message = decodeMessage(line);
  if (message.verb == kVerbData && waitingForData) {
    data = message.fields.empty() ? "" : message.fields[0];
    dataCame = true;
  } else if (message.verb == kVerbRaise) {
    if (GtkWindow* window = frontWindow()) gtk_window_present(window);
  } else if (message.verb == kVerbQuery) {
    std::vector<std::string> fields = describeWindow(frontWindow(),
                                                     static_cast<int>(windows.size()));
    send({kVerbState, fields});
  }
}

// A change not confirmed is never written: unless a confirmed one is being written, the program
// ends here and now, whatever dialog is open. Otherwise the flow finishes, asking nothing more
// (a wait for the settings ends at once, with those the dialog opened with).
void EditorLink::onEditorGone() {
  if (gone) return;
  gone = true;
  if (watch) g_source_remove(watch);
  watch = 0;
  if (writing == 0) _exit(0);
}

}  // namespace presets
