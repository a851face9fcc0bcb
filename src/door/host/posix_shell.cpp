#include "door/host/posix_shell.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include "door/host/posix_signals.h"

namespace door::posix {

namespace {

// A job-control shell moves the terminal to its own process group; if it
// did not give it back, the door's reads and mode changes would stop it.
void TakeTerminalForeground(int terminalFd) {
  if (terminalFd < 0 || isatty(terminalFd) != 1) return;
  pid_t group = getpgrp();
  if (tcgetpgrp(terminalFd) == group) return;
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previous);
  tcsetpgrp(terminalFd, group);
  sigaction(SIGTTOU, &previous, nullptr);
}

}  // namespace

std::string CommandProcessor() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/bin/sh";
}

void RunAndWait(const std::string& program, int terminalFd) {
  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    ResetSignalsForChild();
    execlp(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  TakeTerminalForeground(terminalFd);
}

}  // namespace door::posix
