#include "platform/text/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/text/gbk.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

// The entry of folder whose name equals name without regard to case, or
// name itself when there is none.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (struct dirent* entry = readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, name.c_str())) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

namespace {

// Each name of path (UTF-8, "/" between names) looked up without regard to
// case below `result` ("/" or "" for an absolute or a relative path, else a
// folder ending in "/").
std::string ResolveNames(std::string result, const std::string& path) {
  bool missing = false;  // once a folder is missing, names are kept as given
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string name = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (name.empty()) continue;
    if (!result.empty() && result.back() != '/') result += '/';
    std::string candidate = result + name;
    if (!missing && name != "." && name != ".." && !Exists(candidate)) {
      std::string folder = result.empty() ? "." : result;
      name = MatchInFolder(folder, name);
      candidate = result + name;
      if (!Exists(candidate)) missing = true;
    }
    result = candidate;
  }
  if (path.size() > 1 && path.back() == '/' && !result.empty() && result.back() != '/') result += '/';
  return result;
}

}  // namespace

std::string NativePath(const char* gbkPath) {
  if (!gbkPath) return std::string();
  std::string path = GbkToUtf8(gbkPath, std::strlen(gbkPath));
  for (char& c : path)
    if (c == '\\') c = '/';
  // A ".." would climb out of the folder the path was built under (a name
  // from a page or a setting joined to a root): such a path names no file.
  for (size_t pos = 0;;) {
    size_t slash = path.find('/', pos);
    if (path.compare(pos, slash == std::string::npos ? std::string::npos : slash - pos, "..") == 0)
      return std::string();
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  const bool absolute = !path.empty() && path[0] == '/';
  return ResolveNames(absolute ? "/" : "", path);
}

bool IsPlainName(const char* name) {
  if (!name || !*name) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  size_t n = std::strlen(name);
  if (n >= 2 && p[1] == ':') return false;
  if (std::strstr(name, "..") || std::strcmp(name, ".") == 0) return false;
  // Any "/" or "\" byte is refused, also one that a GBK reader would take
  // as the second byte of a character: which byte starts a character is not
  // known for sure (0x80 and 0xFF stand alone in code page 936), and a name
  // must never reach a folder below the one it is put in.
  return std::strpbrk(name, "/\\") == nullptr;
}

bool IsContainedName(const char* gbkRelative) {
  if (!gbkRelative || !*gbkRelative) return false;
  std::string path = GbkToUtf8(gbkRelative, std::strlen(gbkRelative));
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path[0] == '/' || (path.size() >= 2 && path[1] == ':')) return false;
  size_t pos = 0;
  for (;;) {
    size_t slash = path.find('/', pos);
    std::string name = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (name.empty() || name == "." || name == "..") return false;
    if (slash == std::string::npos) return true;
    pos = slash + 1;
  }
}

namespace {

// The real path of what exists of path, with the missing rest appended.
std::string RealPathOfExisting(const std::string& path) {
  std::string head = path;
  std::string tail;
  while (!head.empty()) {
    if (char* real = realpath(head.c_str(), nullptr)) {
      std::string result(real);
      free(real);
      if (!tail.empty()) result += (result == "/" ? "" : "/") + tail;
      return result;
    }
    size_t slash = head.find_last_of('/');
    std::string name = slash == std::string::npos ? head : head.substr(slash + 1);
    // A missing ".." cannot be judged without what it leaves.
    if (name == "..") return std::string();
    if (!name.empty() && name != ".") tail = tail.empty() ? name : name + "/" + tail;
    if (slash == std::string::npos) head = ".";
    else head = slash == 0 ? "/" : head.substr(0, slash);
    if (head == "/" || head == ".") {
      char* real = realpath(head.c_str(), nullptr);
      if (!real) return std::string();
      std::string result(real);
      free(real);
      if (!tail.empty()) result += (result == "/" ? "" : "/") + tail;
      return result;
    }
  }
  return std::string();
}

}  // namespace

bool StaysInside(const std::string& root, const std::string& native) {
  if (root.empty() || native.empty()) return false;
  char* realRoot = realpath(root.c_str(), nullptr);
  if (!realRoot) return false;
  std::string base(realRoot);
  free(realRoot);
  std::string real = RealPathOfExisting(native);
  if (real.empty()) return false;
  if (base == "/") return real[0] == '/';
  return real == base || (real.size() > base.size() && real.compare(0, base.size(), base) == 0 &&
                          real[base.size()] == '/');
}

bool ResolveContained(const std::string& root, const char* gbkRelative, std::string& native) {
  native.clear();
  if (root.empty() || !IsContainedName(gbkRelative)) return false;
  std::string relative = GbkToUtf8(gbkRelative, std::strlen(gbkRelative));
  for (char& c : relative)
    if (c == '\\') c = '/';
  std::string path = ResolveNames(root.back() == '/' ? root : root + "/", relative);
  if (!StaysInside(root, path)) return false;
  native = path;
  return true;
}

std::string DocumentsFolder() {
  const char* homeVar = std::getenv("HOME");
  std::string home = homeVar && *homeVar ? homeVar : "/root";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  const char* configVar = std::getenv("XDG_CONFIG_HOME");
  std::string config = configVar && *configVar == '/' ? configVar : home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 18, "XDG_DOCUMENTS_DIR=") != 0) continue;
    std::string value = line.substr(start + 18);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    else if (value.empty() || value[0] != '/') continue;  // only these two forms are valid
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    if (value == home) continue;  // the home folder itself means "no Documents folder"
    return value;
  }
  return home + "/Documents";
}
