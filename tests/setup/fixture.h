// Small installation trees for the setup tool's tests, and the byte forms
// of index entries.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kalvex_os.h"

namespace fx {

// A fresh folder under the temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string base = kx::Env("TMPDIR");
    if (base.empty()) base = "/tmp";
    std::string pattern = base + "/kalvex-test-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path_ = mkdtemp(name.data());
  }
  ~TempDir() {
    std::vector<std::string> failed;
    kx::RemoveTree(path_, failed);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  kx::MakeFolders(kx::ParentFolder(path));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::string s;
  kx::ReadWholeFile(path, s);
  return s;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string Offset(uint32_t offset) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  return s;
}

// An index entry with a plain key.
inline std::string Entry(const std::string& key, uint32_t offset) {
  return key + "=" + Offset(offset);
}

// An index entry of a chapter code (book x 1000 + chapter).
inline std::string ChapterEntry(int code, uint32_t offset) {
  std::string key(2, '\0');
  key[0] = static_cast<char>((code - 1000) & 0xFF);
  key[1] = static_cast<char>(((code - 1000) >> 8) & 0xFF);
  return key + ":" + "=" + Offset(offset);
}

}  // namespace fx
