// Small helpers of the object-layer tests: a temporary folder removed at the
// end, and an environment variable restored at the end.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

struct TmpDir {
  std::string path;
  TmpDir() {
    char name[] = "/tmp/comtest.XXXXXX";
    path = mkdtemp(name);
  }
  ~TmpDir() { std::filesystem::remove_all(path); }
};

class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (had_) value_ = v;
  }
  ~EnvGuard() {
    if (had_) setenv(name_.c_str(), value_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::string value_;
  bool had_ = false;
};
