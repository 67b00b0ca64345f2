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

// A file read once for many lookups in a row: the same answers as the two
// functions above give for the file as it was when the reader was made.
class ProfileReader {
 public:
  explicit ProfileReader(const char* fileName);
  ~ProfileReader();
  ProfileReader(const ProfileReader&) = delete;
  ProfileReader& operator=(const ProfileReader&) = delete;

  DWORD GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                  DWORD size) const;
  UINT GetInt(const char* section, const char* key, int defaultValue) const;

 private:
  struct Parsed;
  std::unique_ptr<Parsed> parsed_;
};

// Sets the key's value (adding the key, or the section and the key, when
// absent). A null value removes the key's line, a null key the section's
// lines. Returns FALSE when the file could not be written (also when another
// writer held its lock too long), and for a section name holding "]" or a
// line end or a key holding "=" or a line end; a value is cut at its first
// line end.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
