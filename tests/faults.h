// Troubles of the file system for the writers' tests: a full disk, a
// read-only folder, a file size limit. Each runs the test's body in a child
// process, so that the trouble (a mount in a mount namespace of the child's
// own, or a resource limit) ends with it; the body reports its checks in
// its return value (0: all held), which becomes the child's exit status.
#pragma once
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace faults {

enum class Trouble {
  kFullDisk,        // the folder is a small file system that is full
  kReadOnlyFolder,  // the folder is mounted read-only
  kFileSizeLimit,   // no file may grow beyond a few bytes
};

inline const char* Name(Trouble trouble) {
  switch (trouble) {
    case Trouble::kFullDisk: return "full disk";
    case Trouble::kReadOnlyFolder: return "read-only folder";
    default: return "file size limit";
  }
}

// The exit status of a child that could not make the trouble here (mounts
// need the right to make a mount namespace).
constexpr int kCannotMake = 77;

namespace detail {

inline bool PrivateMounts() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Puts a small file system holding the folder's files in its place and
// fills it up.
inline bool MakeFullDisk(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string relative = fs::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      files[relative + "/"];
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[relative].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (!PrivateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0) return false;
  for (const auto& [relative, bytes] : files) {
    fs::path path = fs::path(folder) / relative;
    if (!relative.empty() && relative.back() == '/') {
      fs::create_directories(path);
      continue;
    }
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  FILE* filler = std::fopen((folder + "/.filler").c_str(), "wb");
  if (!filler) return false;
  static char block[4096];
  while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
  }
  std::fclose(filler);
  // Small writes may still find room in the last page: fill that too.
  if (FILE* rest = std::fopen((folder + "/.filler2").c_str(), "wb")) {
    while (std::fwrite(block, 1, 1, rest) == 1 && std::fflush(rest) == 0) {
    }
    std::fclose(rest);
  }
  return true;
}

inline bool MakeReadOnly(const std::string& folder) {
  return PrivateMounts() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace detail

// Runs body in a child in which folder suffers the trouble; returns the
// child's exit status (kCannotMake when the trouble could not be made).
inline int RunWith(Trouble trouble, const std::string& folder, const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    bool made = true;
    switch (trouble) {
      case Trouble::kFullDisk: made = detail::MakeFullDisk(folder); break;
      case Trouble::kReadOnlyFolder: made = detail::MakeReadOnly(folder); break;
      case Trouble::kFileSizeLimit: {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, 8};
        made = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        break;
      }
    }
    ::_exit(made ? body() : kCannotMake);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Whether writing a small file into folder fails, as it must while a
// trouble lasts (the test's own check that the trouble is there).
inline bool WritesFail(const std::string& folder) {
  std::string probe = folder + "/.probe";
  FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) return true;
  static const char bytes[64] = {};
  bool failed = std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes;
  failed = std::fclose(file) != 0 || failed;
  ::unlink(probe.c_str());
  return failed;
}

// Every trouble in turn.
constexpr Trouble kEveryTrouble[] = {Trouble::kFullDisk, Trouble::kReadOnlyFolder, Trouble::kFileSizeLimit};

}  // namespace faults
