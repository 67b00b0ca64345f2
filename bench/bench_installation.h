// A throw-away installation folder for a benchmark: the benchmark fills its
// cfg folder, then starts the engine over it; both go when it is destroyed.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "component/Forzvq.h"

class BenchInstallation {
 public:
  // prefix: the folder's name in /tmp before its random part.
  explicit BenchInstallation(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(cfg() / "sys");
  }
  ~BenchInstallation() {
    engine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  BenchInstallation(const BenchInstallation&) = delete;
  BenchInstallation& operator=(const BenchInstallation&) = delete;

  std::filesystem::path cfg() const { return root_ / "cfg"; }
  // Starts the engine once the folder holds what the benchmark needs.
  void StartEngine() { engine_ = std::make_unique<Forzvq>(root_.c_str()); }
  Forzvq& engine() { return *engine_; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<Forzvq> engine_;
};
