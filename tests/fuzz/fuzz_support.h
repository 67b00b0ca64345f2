// Shared pieces of the fuzz harnesses: a private temporary folder of the
// process, emptied before each input, and the splitting of an input into
// its parts (files, keys, values).
//
// An input holds its parts separated by the line "\n##--##\n"; missing parts
// are empty. Harnesses must be deterministic: nothing depends on the time,
// on earlier inputs or on anything outside the private folder.
#pragma once
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

constexpr char kSeparator[] = "\n##--##\n";

// UTF-16 code units from a part's bytes, little-endian (a last odd byte is
// left out).
inline std::u16string Units(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text;
}

// The input cut into `count` parts at the separator; the last part keeps
// any further separators.
inline std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t count) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t from = 0;
  const size_t separatorLength = sizeof kSeparator - 1;
  while (parts.size() + 1 < count) {
    size_t at = all.find(kSeparator, from);
    if (at == std::string::npos) break;
    parts.push_back(all.substr(from, at - from));
    from = at + separatorLength;
  }
  if (from <= all.size()) parts.push_back(all.substr(from));
  parts.resize(count);
  return parts;
}

// Removes everything below `path` (not following links); the folder itself
// stays when `keep`.
inline void RemoveBelow(const std::string& path, bool keep) {
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string child = path + "/" + name;
      struct stat st;
      if (::lstat(child.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        ::chmod(child.c_str(), 0700);
        RemoveBelow(child, false);
      } else {
        ::unlink(child.c_str());
      }
    }
    ::closedir(dir);
  }
  if (!keep) ::rmdir(path.c_str());
}

// The process's private folder; made on first use, removed at exit (the
// name outlives the other statics, so the exit handler can use it).
inline const std::string& Root() {
  static const std::string& root = *[] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pendrik-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    auto* made = new std::string(name.data());
    // Everything that looks for the user's folders finds them in here.
    ::setenv("HOME", made->c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (*made + "/.config").c_str(), 1);
    ::setenv("PENDRIK_REGISTRY", (*made + "/registry").c_str(), 1);
    std::atexit([] { RemoveBelow(Root(), false); });
    return made;
  }();
  return root;
}

// The private folder, emptied: the start of every input.
inline const std::string& FreshRoot() {
  const std::string& root = Root();
  RemoveBelow(root, true);
  return root;
}

inline void MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); ; at = path.find('/', at + 1)) {
    ::mkdir(path.substr(0, at).c_str(), 0700);
    if (at == std::string::npos) break;
  }
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) MakeFolders(path.substr(0, slash));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The file's bytes; empty when it cannot be read (a folder, say).
inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// Names of the folder's entries whose name contains `part`.
inline std::vector<std::string> EntriesContaining(const std::string& folder, const char* part) {
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir))
      if (std::strstr(entry->d_name, part)) found.push_back(entry->d_name);
    ::closedir(dir);
  }
  return found;
}

// A broken invariant: says which and stops, as a sanitizer finding does.
// The private folder goes first: abort runs no exit handlers.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = std::string()) {
  std::fprintf(stderr, "fuzz invariant broken: %s %s\n", what, detail.c_str());
  std::fflush(stderr);
  RemoveBelow(Root(), false);
  std::abort();
}

inline void Check(bool ok, const char* what, const std::string& detail = std::string()) {
  if (!ok) Fail(what, detail);
}

// True when `before` becomes `after` by a change inside one line: the bytes
// that differ between them hold no line feed of `before`.
inline bool ChangedWithinOneLine(const std::string& before, const std::string& after) {
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  return before.find('\n', prefix) >= before.size() - suffix;
}

}  // namespace fuzz
