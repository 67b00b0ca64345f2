// Reading a file whole and replacing a file whole: the two ways every writer
// of the installation and the Documents folder touches a file it rewrites.
//
// A writer that changes part of a file reads the old file completely first;
// when that fails it writes nothing. The new file is made beside the old one
// under a name of our own (created with O_CREAT|O_EXCL|O_NOFOLLOW, so a link
// planted there is never written through), synced, and renamed over the old
// one, so a reader sees either the old or the whole new file.
//
// Every read, change and write of a file that others rewrite too is held
// together by a Lock on that file, so that two writers never lose each
// other's change.
#pragma once
#include <sys/types.h>

#include <string>

namespace files {

enum class ReadStatus {
  kOk,       // every byte of the file was read
  kMissing,  // there is no such file (nothing is read)
  kFailed,   // it exists but could not be read completely
};

// Reads the whole regular file at a native path into out. Anything short of
// the whole file (an open or read error, fewer bytes than the file's size, a
// folder in the file's place) is kFailed, and out is then empty.
ReadStatus ReadWhole(const std::string& path, std::string& out);

// A file that is written under a temporary name beside `target` and takes
// its place on Commit. Without a Commit (or when it fails) the temporary file
// is removed and the target stays as it was.
class Replacement {
 public:
  explicit Replacement(const std::string& target);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Appends bytes; a failed write is remembered and makes Commit fail.
  bool Write(const char* bytes, size_t count);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  // Syncs the new file, gives it `mode` (negative: the old file's mode, else
  // 0644) and renames it over the target. Stale temporary files of earlier
  // writes of the same target that were cut short are removed afterwards.
  bool Commit(int mode = -1);
  // Removes the temporary file; the target stays.
  void Discard();
  // The temporary file's name (empty when it could not be created).
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool failed_ = false;
};

// Replaces the file at a native path by bytes (a Replacement written at once).
bool ReplaceWhole(const std::string& path, const std::string& bytes, int mode = -1);

// Sets the mode of the regular file at a native path without following a
// link there; false when there is no such file or the change failed.
bool ChangeMode(const std::string& path, mode_t set, mode_t clear);

// Removes temporary files of earlier writes of `target` that no writer holds
// any more (a writer killed before its rename leaves its copy behind).
void RemoveStaleTemporaries(const std::string& target);

// How long a writer waits for other holders of a file's Lock before it
// gives up and reports that it could not write.
constexpr int kLockWaitMilliseconds = 3000;

// An exclusive advisory lock for one read-change-write of a file: an flock
// on "<file>.lock" beside it, which every writer of the file takes (the
// reader, the component, the tool, in any process) and which goes away by
// itself when its holder dies. It is taken on a file of its own
// because the file itself is replaced by every write (the lock file holds
// only a count of the turns taken).
//
// Waiters queue: a waiter sleeps in the kernel until the holder lets go,
// and a holder that comes straight back for the lock waits behind whoever
// was waiting (a turnstile: a lock of the lock file's first byte that each
// waiter holds while it waits). Nobody is starved by a writer in a loop.
// A waiter gives up once nobody took the lock for `waitMilliseconds` (while
// the writers ahead of it take their turns it keeps its place, up to ten
// such waits in all); the lock is then not held and
// the caller must not write. Taken again by the same thread while held (a
// read-change-write inside another), it is simply held once more, without
// waiting, and released with the outermost one.
class Lock {
 public:
  explicit Lock(const std::string& target, int waitMilliseconds = kLockWaitMilliseconds);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  bool Held() const { return held_; }
  // Not held because another holder kept it for the whole wait (rather than
  // because the lock file could not be opened, as in a folder nobody can
  // write in).
  bool Busy() const { return busy_; }
  // How many waits of this process for any lock ran out of time so far.
  static int ExpiredWaits();

 private:
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool held_ = false;
  bool busy_ = false;
};

}  // namespace files
