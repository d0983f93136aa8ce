// Starting, waiting for and killing a program of the tests, on either system.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

class TestProcess {
public:
  // Starts program with args; running() is false when it could not be started.
  TestProcess(const std::string& program, const std::vector<std::string>& args) {
#ifdef _WIN32
    std::string command = "\"" + program + "\"";
    for (const std::string& arg : args) command += " \"" + arg + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info)) {
      CloseHandle(info.hThread);
      process = info.hProcess;
    }
#else
    std::vector<char*> argv;
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& arg : all) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
#endif
  }
  ~TestProcess() {
    if (running()) kill();
  }
  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;

  bool running() const {
#ifdef _WIN32
    return process != nullptr;
#else
    return pid > 0;
#endif
  }
  // Its exit code once it has ended; -1 when it never ran.
  int wait() {
    int code = -1;
#ifdef _WIN32
    if (!process) return code;
    WaitForSingleObject(process, INFINITE);
    DWORD exit = 0;
    GetExitCodeProcess(process, &exit);
    code = static_cast<int>(exit);
    CloseHandle(process);
    process = nullptr;
#else
    if (pid <= 0) return code;
    int status = 0;
    waitpid(pid, &status, 0);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid = -1;
#endif
    return code;
  }
  // Ends it at once, as a crash or a kill -9 does, and waits until it has gone.
  void kill() {
#ifdef _WIN32
    if (process) TerminateProcess(process, 9);
#else
    if (pid > 0) ::kill(pid, SIGKILL);
#endif
    wait();
  }

private:
#ifdef _WIN32
  HANDLE process = nullptr;
#else
  pid_t pid = -1;
#endif
};
