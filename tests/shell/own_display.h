// An Xvfb server of a test's or benchmark's own, found through -displayfd:
// no window of a program running beside it can cover ours or take the
// pointer.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <string>

// Starts the server; returns its display number ("" when it did not start
// within 30 s)
// and its process in `pid`. It does not reset when its last client leaves,
// so a program may be started on it again at once.
inline std::string StartOwnDisplay(pid_t* pid) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  *pid = fork();
  if (*pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The server writes its number once it listens: at most 30 s.
  std::string number;
  char c;
  pollfd ready{fds[0], POLLIN, 0};
  while (poll(&ready, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number;
}
