// An auto-reset event: Set wakes one waiter (or the next one to wait), and a
// successful wait clears it again. The name is kept for diagnostics only.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>

class WaitEvent {
 public:
  explicit WaitEvent(std::string name = std::string()) : name_(std::move(name)) {}
  WaitEvent(const WaitEvent&) = delete;
  WaitEvent& operator=(const WaitEvent&) = delete;

  void Set();
  void Reset();
  // True when the event was set within `milliseconds`; false on timeout.
  bool Wait(int milliseconds);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::mutex lock_;
  std::condition_variable cv_;
  bool set_ = false;
};
