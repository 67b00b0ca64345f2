// Small installation trees for the engine's tests: a temporary folder with a
// cfg folder, files written and read byte for byte.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/TextString.h"

namespace enginetest {

inline std::string Text(const TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/engine-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/cfg/sys");
    std::filesystem::create_directories(root_ + "/cfg/usr");
  }
  ~TempTree() { std::filesystem::remove_all(root_); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  // Native path of a file under the root ("cfg/bible.ini").
  std::string Native(const std::string& relative) const { return root_ + "/" + relative; }
  // The component's form of a path under cfg: root + "\cfg\" + name.
  std::string CfgPath(const std::string& name) const { return root_ + "\\cfg\\" + name; }

  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path path(Native(relative));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Native(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(Native(relative)); }

 private:
  std::string root_;
};

// While it lives, no file of this process can grow beyond `bytes`: writes
// that would fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace enginetest
