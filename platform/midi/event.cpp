/*
 * A flag under a mutex carries the signal, so several Sets before a Wait release it just once, and
 * a negative timeout only polls.
 */
#include "platform/midi/event.h"

#include <chrono>

void WaitEvent::Set() {
  std::lock_guard<std::mutex> g(lock_);
  set_ = true;
  cv_.notify_one();
}

void WaitEvent::Reset() {
  std::lock_guard<std::mutex> g(lock_);
  set_ = false;
}

bool WaitEvent::Wait(int milliseconds) {
  std::unique_lock<std::mutex> lk(lock_);
  if (!cv_.wait_for(lk, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                    [this] { return set_; }))
    return false;
  set_ = false;
  return true;
}
