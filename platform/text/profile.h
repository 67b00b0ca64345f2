// Private-profile (ini) files as Windows reads and writes them. Files and
// texts are GBK; the file name is a GBK path with "\" or "/" (NativePath).
//
// Sections and keys are matched without regard to case; the first match
// counts; blanks around names and values are dropped and one pair of
// matching quotes around a value is stripped. A write changes only the
// value it writes and keeps every other byte of the file; the file is
// replaced at once through a temporary file, so a failed write keeps it.
// A write holds the file's lock (files::Lock) from its read to its rename.
#pragma once
#include <memory>
#include <string>

#include "platform/base/wintypes.h"

// Copies the value (or the default when the key is absent; a null default
// is empty) into buffer, at most size - 1 bytes and a zero, and returns the
// number of bytes copied. A null section lists the section names and a null
// key the keys of the section, each followed by a zero, with one more zero
// after the last.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName);

// The value read as a decimal number (an optional sign, digits up to the
// first other character); the default when the key is absent or empty.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName);

// The file as it is now, for many lookups in a row: the same answers as the
// two functions above give for the file as it was when the reader was made.
//
// Every reader of a file (and so every call of the functions above) shares
// one snapshot of it per process: the file is read and parsed once, and
// read again only when its identity (device, inode, size, times) shows that
// it changed, as every write of ours (a new file renamed in its place)
// does. A file changed within a tick of the file system's clock of being
// read is read again each time until it has settled.
class ProfileReader {
 public:
  explicit ProfileReader(const char* fileName);
  ~ProfileReader();
  ProfileReader(const ProfileReader&) = delete;
  ProfileReader& operator=(const ProfileReader&) = delete;

  DWORD GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                  DWORD size) const;
  UINT GetInt(const char* section, const char* key, int defaultValue) const;
  // The whole text of the file (empty when it is missing or unreadable).
  const std::string& Text() const;

  struct Parsed;

 private:
  static std::shared_ptr<const Parsed> Read(const char* fileName);
  std::shared_ptr<const Parsed> parsed_;
};

// Sets the key's value (adding the key, or the section and the key, when
// absent). A null value removes the key's line, a null key the section's
// lines. Returns FALSE when the file could not be written (also when another
// writer held its lock too long), and for a section name holding "]" or a
// line end or a key holding "=" or a line end; a value is cut at its first
// line end.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

// Several writes of one file as one: the file's lock is taken once (so a
// writer waits for other holders at most once), the file is read once, each
// Set changes the text as WritePrivateProfileString would, and Commit
// replaces the file once, or not at all when the text is unchanged. The
// lock is held until the update goes.
class ProfileUpdate {
 public:
  explicit ProfileUpdate(const char* fileName);
  ~ProfileUpdate();
  ProfileUpdate(const ProfileUpdate&) = delete;
  ProfileUpdate& operator=(const ProfileUpdate&) = delete;

  // The lock is held and the file was read (a missing file reads empty).
  bool Ready() const;
  // Not ready because another holder kept the lock past the wait.
  bool Busy() const;
  // The value in the text as changed so far, unquoted as GetPrivateProfile-
  // String gives it; false (and empty) when the key is absent.
  bool Get(const char* section, const char* key, std::string& value) const;
  // As WritePrivateProfileString (a null value removes the key, a null key
  // the section), in memory; false when not ready or for names it refuses.
  bool Set(const char* section, const char* key, const char* value);
  // Writes the text; true when the file holds every value set.
  bool Commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
