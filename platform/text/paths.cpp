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

std::string NativePath(const char* gbkPath) {
  if (!gbkPath) return std::string();
  std::string path = GbkToUtf8(gbkPath, std::strlen(gbkPath));
  for (char& c : path)
    if (c == '\\') c = '/';
  const bool absolute = !path.empty() && path[0] == '/';
  std::string result = absolute ? "/" : "";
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

bool IsPlainName(const char* name) {
  if (!name || !*name) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  size_t n = std::strlen(name);
  if (n >= 2 && p[1] == ':') return false;
  if (std::strstr(name, "..") || std::strcmp(name, ".") == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] >= 0x80) {
      ++i;  // the second byte of a two-byte character
      continue;
    }
    if (p[i] == '/' || p[i] == '\\') return false;
  }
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
