// Starting the test build of the reader in an installation folder made by a
// test, driven by a script of steps, and waiting for it to end. Shared by the
// window tests; PENDRIK_BIN and DEMO_CFG_DIR come from the test's build.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace readerprocess {

// Writes the script, puts the program into the folder (so that its layout
// file, named after the program, belongs to the test) and starts it there
// with a registry, settings and home of the folder's own. Returns at once.
inline pid_t Start(const std::filesystem::path& root, const std::vector<std::string>& steps,
                   const char* timeoutSeconds) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove(root / "script.txt.failed", ec);
  std::ofstream script(root / "script.txt");
  for (const std::string& step : steps) script << step << "\n";
  script.close();
  const fs::path program = root / "pendrik";
  if (!fs::exists(program)) fs::copy_file(PENDRIK_BIN, program, ec);
  fs::create_directories(root / "home", ec);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(root.c_str()) != 0) _exit(126);
    setenv("PENDRIK_REGISTRY", (root / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("PENDRIK_WEBEXT_DIR", (fs::path(DEMO_CFG_DIR) / "webext").c_str(), 1);
    setenv("PENDRIK_TEST_SCRIPT", (root / "script.txt").c_str(), 1);
    setenv("PENDRIK_TEST_TIMEOUT", timeoutSeconds, 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// What the driver said when it refused the script or gave up a wait (the
// step, named); empty when it did neither.
inline std::string DriverFailure(const std::filesystem::path& root) {
  std::ifstream in(root / "script.txt.failed");
  std::string what;
  std::getline(in, what);
  return what;
}

// The reader's exit status; -1 when it was still running after `limit` (it
// is killed then), -2 when it did not exit by itself.
inline int Finish(pid_t pid, std::chrono::seconds limit) {
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

}  // namespace readerprocess
