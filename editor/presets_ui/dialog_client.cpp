#include "dialog_client.h"

#include <utility>

namespace presets {

DialogClient::DialogClient(DialogEvents& events, std::string program)
    : events(events), program(std::move(program)), runnable(programRunnable(this->program)) {}

DialogClient::~DialogClient() { close(); }

bool DialogClient::open(DialogRequest request) {
  if (request.parentProcess == 0) request.parentProcess = currentProcessId();
  if (process) {
    if (request.kind == DialogKind::Message)
      waitingMessages.push_back(std::move(request));
    else
      process->send(encodeMessage({kVerbRaise, {}}) + "\n");
    return true;
  }
  return start(request);
}

bool DialogClient::start(const DialogRequest& request) {
  if (!runnable) return false;
  process = startDialogProcess(program, dialogArguments(request));
  if (!process) return false;
  openRequest = request;
  reply = Reply::Cancel;
  received.clear();
  return true;
}

void DialogClient::idle() {
  while (process) {
    std::string text;
    const bool running = process->receive(text);
    received += text;
    for (const std::string& line : takeLines(received)) {
      handle(line);
      if (!process) return;
    }
    if (!running) {
      finish();
      continue;  // the next message box, if one waits
    }
    return;
  }
}

void DialogClient::handle(const std::string& line) {
  const DialogMessage message = decodeMessage(line);
  if (message.verb == kVerbWantData) {
    process->send(encodeMessage({kVerbData, {events.currentData()}}) + "\n");
  } else if (message.verb == kVerbCurrent) {
    events.currentPresetChanged(keyFromFields(message.fields));
  } else if (message.verb == kVerbApply && !message.fields.empty()) {
    events.applyPresetData(message.fields[0]);
  } else if (message.verb == kVerbReply && !message.fields.empty()) {
    reply = replyFromName(message.fields[0]);
  } else if (message.verb == kVerbState) {
    state = message.fields;
  } else if (message.verb == kVerbDone) {
    finish();
  }
}

// The program has ended (or said it is done): the next waiting message box starts.
void DialogClient::finish() {
  if (!process) return;
  process->stop();
  process.reset();
  events.dialogClosed(openRequest.kind, reply);
  while (!waitingMessages.empty() && !process) {
    DialogRequest next = std::move(waitingMessages.front());
    waitingMessages.pop_front();
    start(next);
  }
}

void DialogClient::close() {
  waitingMessages.clear();
  if (!process) return;
  process->stop();
  process.reset();
}

void DialogClient::query() {
  state.clear();
  if (process) process->send(encodeMessage({kVerbQuery, {}}) + "\n");
}

}  // namespace presets
