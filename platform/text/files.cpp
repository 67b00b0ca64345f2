#include "platform/text/files.h"
#include "platform/text/read_block.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace files {

namespace {

// Our temporary files are the target's name, this mark and six characters
// that mkstemp chooses.
const char kTemporaryMark[] = ".new-";
constexpr size_t kRandomPart = 6;

bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

bool IsOurTemporary(const std::string& entry, const std::string& name) {
  const size_t prefix = name.size() + sizeof kTemporaryMark - 1;
  if (entry.size() != prefix + kRandomPart || entry.compare(0, name.size(), name) != 0 ||
      entry.compare(name.size(), sizeof kTemporaryMark - 1, kTemporaryMark) != 0)
    return false;
  for (size_t i = prefix; i < entry.size(); ++i) {
    char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The locks this process holds, by the identity of their lock file (so two
// spellings of one path are one lock). flock locks belong to an open file
// description: a second open of the lock file by the same process would wait
// for the first, so a lock taken again while held is counted instead.
struct HeldLock {
  dev_t device;
  ino_t inode;
  int fd;
  int count;
  std::thread::id owner;
};

std::mutex g_heldMutex;
std::vector<HeldLock> g_held;

HeldLock* FindHeld(dev_t device, ino_t inode) {
  for (HeldLock& held : g_held)
    if (held.device == device && held.inode == inode) return &held;
  return nullptr;
}

// How many lock waits of this process ran to their deadline.
std::atomic<int> g_expiredWaits{0};

using Deadline = std::chrono::steady_clock::time_point;

enum class Wait { kTaken, kTimedOut, kFailed };

// The lock itself: an flock of the whole lock file. `wait`: block until it
// is free; `take` false lets it go.
int TakeLock(int fd, bool take, bool wait) {
  return ::flock(fd, take ? (wait ? LOCK_EX : LOCK_EX | LOCK_NB) : LOCK_UN);
}

// The turnstile: a lock of the lock file's first byte, of the open file (so
// two threads of one process queue as two processes do). It is independent
// of the flock, which other programs may take alone.
int TakeTurnstile(int fd, bool take, bool wait) {
  struct flock range {};
  range.l_type = take ? F_WRLCK : F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
}

// Each holder counts its turn in the lock file's first eight bytes, so that
// a waiter can tell a queue that moves from a holder that keeps the lock.
uint64_t TurnOf(int fd) {
  uint64_t turn = 0;
  if (::pread(fd, &turn, sizeof turn, 0) != static_cast<ssize_t>(sizeof turn)) return 0;
  return turn;
}

void CountTurn(int fd) {
  const uint64_t turn = TurnOf(fd) + 1;
  if (::pwrite(fd, &turn, sizeof turn, 0) != static_cast<ssize_t>(sizeof turn)) return;
}

// A waiter in a queue that moves waits at most this many of its waits.
constexpr int kMostWaitsInAQueue = 10;

// The signal that ends a wait in the kernel at its deadline. Its handler
// does nothing: the interrupted call returns EINTR.
int WakeSignal() { return SIGRTMIN + 4; }

void IgnoreWake(int) {}

// Installs the handler once; false when the signal serves something else
// of the process (its handler is left alone, and waits poll instead).
bool InstallWakeHandler() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    struct sigaction old {};
    if (::sigaction(WakeSignal(), nullptr, &old) != 0) return;
    const bool ours = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
    if (!ours) return;
    struct sigaction action {};
    action.sa_handler = IgnoreWake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait must end
    installed = ::sigaction(WakeSignal(), &action, nullptr) == 0;
  });
  return installed;
}

// A timer that sends this thread the wake signal at the deadline and every
// few milliseconds after it, for as long as it lives (a signal that comes
// just before the wait begins is followed by another).
class WakeTimer {
 public:
  explicit WakeTimer(Deadline deadline) {
    if (!InstallWakeHandler()) return;
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, WakeSignal());
    masked_ = ::pthread_sigmask(SIG_UNBLOCK, &wake, &saved_) == 0;
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = WakeSignal();
#ifdef sigev_notify_thread_id
    event.sigev_notify_thread_id = static_cast<pid_t>(::gettid());
#else
    event._sigev_un._tid = static_cast<pid_t>(::gettid());
#endif
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    armed_ = true;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Deadline::clock::now());
    if (left.count() < 1000) left = std::chrono::nanoseconds(1000);
    struct itimerspec when {};
    when.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(left.count() % 1000000000);
    when.it_interval.tv_nsec = 5 * 1000 * 1000;
    ::timer_settime(timer_, 0, &when, nullptr);
  }
  ~WakeTimer() {
    if (armed_) ::timer_delete(timer_);
    if (masked_) ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;
  bool Armed() const { return armed_; }

 private:
  timer_t timer_{};
  bool armed_ = false;
  bool masked_ = false;
  sigset_t saved_{};
};

bool IsBusy(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EACCES; }

// Takes a lock with `take`, sleeping in the kernel while another holder has
// it (waiters are woken in turn as holders let go), until the deadline.
Wait WaitFor(int fd, int (*take)(int, bool, bool), Deadline deadline) {
  if (take(fd, true, false) == 0) return Wait::kTaken;
  if (!IsBusy(errno) && errno != EINTR) return Wait::kFailed;
  if (Deadline::clock::now() >= deadline) return Wait::kTimedOut;
  WakeTimer timer(deadline);
  for (;;) {
    // Without a timer the wait cannot be bounded in the kernel: short
    // pauses between tries instead.
    const int result = timer.Armed() ? take(fd, true, true) : take(fd, true, false);
    if (result == 0) return Wait::kTaken;
    if (errno != EINTR && !IsBusy(errno)) return Wait::kFailed;
    if (Deadline::clock::now() >= deadline) return Wait::kTimedOut;
    if (!timer.Armed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

Lock::Lock(const std::string& target, int waitMilliseconds) {
  if (target.empty() || target.back() == '/') return;
  const std::string name = target + ".lock";
  bool canQueue = true;
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  // An existing lock file in a folder we may not write in still locks (but
  // gives no place in the queue, which needs a file open for writing).
  if (fd < 0) {
    fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    canQueue = false;
  }
  if (fd < 0) return;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  {
    std::lock_guard<std::mutex> guard(g_heldMutex);
    HeldLock* held = FindHeld(device_, inode_);
    if (held && held->owner == std::this_thread::get_id()) {
      ++held->count;
      ::close(fd);
      held_ = true;
      return;
    }
  }
  // The wait runs out only when nobody took the lock for all of it: while
  // the writers ahead take their turns, the queue moves and we stay in it
  // (up to kMostWaitsInAQueue waits in all).
  const auto wait = std::chrono::milliseconds(waitMilliseconds);
  const Deadline giveUp = Deadline::clock::now() + wait * kMostWaitsInAQueue;
  Deadline deadline = Deadline::clock::now() + wait;
  uint64_t turn = TurnOf(fd);
  auto waitWhileTheQueueMoves = [&](int (*take)(int, bool, bool)) {
    for (;;) {
      const Wait w = WaitFor(fd, take, deadline);
      if (w != Wait::kTimedOut || Deadline::clock::now() >= giveUp) return w;
      const uint64_t now = TurnOf(fd);
      if (now == turn) return w;
      turn = now;
      deadline = std::min(giveUp, Deadline::clock::now() + wait);
    }
  };
  // Waiters queue at the turnstile: whoever waits for the lock holds it, so
  // a holder that lets the lock go and comes straight back for it finds the
  // turnstile taken and waits behind the one that was waiting already.
  // (A file system without such locks gives no queue.)
  Wait queued = canQueue ? waitWhileTheQueueMoves(TakeTurnstile) : Wait::kFailed;
  const bool inQueue = queued == Wait::kTaken;
  if (queued == Wait::kFailed) queued = Wait::kTaken;
  const Wait taken = queued == Wait::kTaken ? waitWhileTheQueueMoves(TakeLock) : queued;
  if (inQueue) TakeTurnstile(fd, false, false);
  if (taken != Wait::kTaken) {
    ::close(fd);
    if (taken == Wait::kTimedOut) {
      busy_ = true;
      g_expiredWaits.fetch_add(1);
    }
    return;
  }
  if (canQueue) CountTurn(fd);
  std::lock_guard<std::mutex> guard(g_heldMutex);
  g_held.push_back({device_, inode_, fd, 1, std::this_thread::get_id()});
  held_ = true;
}

int Lock::ExpiredWaits() { return g_expiredWaits.load(); }

Lock::~Lock() {
  if (!held_) return;
  std::lock_guard<std::mutex> guard(g_heldMutex);
  for (size_t i = 0; i < g_held.size(); ++i) {
    if (g_held[i].device != device_ || g_held[i].inode != inode_) continue;
    if (--g_held[i].count == 0) {
      ::close(g_held[i].fd);
      g_held.erase(g_held.begin() + static_cast<long>(i));
    }
    return;
  }
}

ReadStatus ReadWhole(const std::string& path, std::string& out) {
  out.clear();
  if (path.empty()) return ReadStatus::kMissing;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::kMissing : ReadStatus::kFailed;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return ReadStatus::kFailed;
  }
  bool ok = true;
  char block[16384];
  for (;;) {
    ssize_t n = ReadBlock(fd, block, sizeof block, path);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  // Fewer bytes than the file held when it was opened is a short read.
  if (ok && out.size() < static_cast<size_t>(info.st_size)) ok = false;
  if (!ok) {
    out.clear();
    return ReadStatus::kFailed;
  }
  return ReadStatus::kOk;
}

Replacement::Replacement(const std::string& target) : target_(target) {
  if (target.empty() || target.back() == '/') return;
  std::string pattern = target + kTemporaryMark + std::string(kRandomPart, 'X');
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  // mkostemp opens with O_CREAT|O_EXCL: an existing name, a link included,
  // is never opened.
  int fd = ::mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  // Held while the file is written: a writer that died left an unlocked copy.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  temporary_.assign(name.data());
  fd_ = fd;
}

Replacement::~Replacement() { Discard(); }

bool Replacement::Write(const char* bytes, size_t count) {
  if (fd_ < 0 || failed_) return false;
  if (!WriteAll(fd_, bytes, count)) failed_ = true;
  return !failed_;
}

bool Replacement::Commit(int mode) {
  if (fd_ < 0 || failed_) {
    Discard();
    return false;
  }
  struct stat old;
  mode_t newMode = 0644;
  if (mode >= 0) newMode = static_cast<mode_t>(mode);
  else if (::stat(target_.c_str(), &old) == 0) newMode = old.st_mode & 07777;
  bool ok = ::fchmod(fd_, newMode) == 0;
  ok = ok && ::fsync(fd_) == 0;
  // Renamed while still locked, so no other writer takes it for stale.
  ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!ok) ::unlink(temporary_.c_str());
  temporary_.clear();
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  if (!ok) return false;
  RemoveStaleTemporaries(target_);
  return true;
}

void Replacement::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool ReplaceWhole(const std::string& path, const std::string& bytes, int mode) {
  Replacement file(path);
  return file.Write(bytes) && file.Commit(mode);
}

bool ChangeMode(const std::string& path, mode_t set, mode_t clear) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::fchmod(fd, ((info.st_mode & 07777) | set) & ~clear) == 0;
  ::close(fd);
  return ok;
}

void RemoveStaleTemporaries(const std::string& target) {
  std::string folder, name;
  SplitPath(target, folder, name);
  if (name.empty()) return;
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  int listFd = ::dup(dirFd);
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) ::close(listFd);
    ::close(dirFd);
    return;
  }
  std::vector<std::string> candidates;
  while (struct dirent* entry = ::readdir(dir))
    if (IsOurTemporary(entry->d_name, name)) candidates.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& candidate : candidates) {
    int fd = ::openat(dirFd, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info;
    // A copy that a living writer still holds is left alone.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, candidate.c_str(), 0);
    ::close(fd);
  }
  ::close(dirFd);
}

}  // namespace files
