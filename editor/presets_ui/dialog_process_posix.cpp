// The presets program as a POSIX child process: one local socket pair serves as its standard
// input and output. The host's side is never waited on while the program runs: reads and writes
// do not block, and no signal reaches the host when the program has gone (MSG_NOSIGNAL, rather
// than changing the host's own handling of SIGPIPE). The socket is closed on exec, so programs
// the host starts later do not hold it open: its end is the program's sign that the editor (or
// the whole host) is gone.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "dialog_client.h"

extern char** environ;

namespace presets {

namespace {

// How long a program that was told to close may take to end before it is killed: it ends at
// once unless it is putting a confirmed change on the disk.
constexpr int kStopWaitMilliseconds = 1000;

void sleepMilliseconds(int milliseconds) {
  timespec pause = {0, milliseconds * 1000000L};
  nanosleep(&pause, nullptr);
}

class PosixDialogProcess : public DialogProcess {
public:
  PosixDialogProcess(pid_t child, int socket) : child(child), socket(socket) {}
  ~PosixDialogProcess() override { stop(); }

  bool receive(std::string& text) override {
    flush();
    char chunk[4096];
    while (socket >= 0) {
      const ssize_t count = recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
      if (count > 0) {
        text.append(chunk, static_cast<std::size_t>(count));
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      closeSocket();  // the program's side is closed: it has ended or is ending
    }
    return false;
  }

  void send(const std::string& text) override {
    pending += text;
    flush();
  }

  void stop() override {
    closeSocket();
    if (child <= 0) return;
    for (int waited = 0; waited < kStopWaitMilliseconds; waited += 2) {
      if (reaped(WNOHANG)) return;
      sleepMilliseconds(2);
    }
    kill(child, SIGKILL);
    reaped(0);
  }

private:
  void flush() {
    while (socket >= 0 && !pending.empty()) {
      const ssize_t count = ::send(socket, pending.data(), pending.size(),
                                   MSG_DONTWAIT | MSG_NOSIGNAL);
      if (count > 0) {
        pending.erase(0, static_cast<std::size_t>(count));
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the next idle
      pending.clear();  // the program's side is closed
      return;
    }
  }

  void closeSocket() {
    if (socket >= 0) ::close(socket);
    socket = -1;
  }

  bool reaped(int options) {
    int status = 0;
    for (;;) {
      const pid_t result = waitpid(child, &status, options);
      if (result < 0 && errno == EINTR) continue;
      if (result == 0) return false;
      child = -1;  // ended (or not ours to wait for any more)
      return true;
    }
  }

  pid_t child;
  int socket;
  std::string pending;
};

}  // namespace

std::unique_ptr<DialogProcess> startDialogProcess(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(sockets[1]);
  if (failed != 0) {
    ::close(sockets[0]);
    return nullptr;
  }
  return std::make_unique<PosixDialogProcess>(child, sockets[0]);
}

bool programRunnable(const std::string& program) {
  return !program.empty() && access(program.c_str(), X_OK) == 0;
}

int64_t currentProcessId() { return static_cast<int64_t>(getpid()); }

}  // namespace presets
