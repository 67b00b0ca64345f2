/*
 * Wrappers over POSIX calls report failure through their return value, and the recursive removal
 * also through a list of paths; messages are left to the caller. Both ways of copying share one
 * read loop and differ in where the bytes go: a replacement committed at the end, or a new file
 * created exclusively. Removal works downwards from an open parent folder, by entry name. The
 * session folders are worked out from the environment at each call, so nothing is cached here.
 */
#include "kalvex_os.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/text/files.h"

extern char** environ;

namespace kx {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the entry itself, so a link whose target is gone still counts.
bool IsLink(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  // EEXIST also comes when a plain file has the name, so the entry must prove to be a folder.
  return errno == EEXIST && IsFolder(path);
}

bool MakeFolders(const std::string& path) {
  if (path.empty() || IsFolder(path)) return !path.empty();
  std::string parent = ParentFolder(path);
  // The result for the parents is not needed: if one could not be made, the mkdir of the folder
  // itself fails and reports it.
  if (!parent.empty() && parent != path && !IsFolder(parent)) MakeFolders(parent);
  return MakeFolder(path);
}

bool RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// write may take fewer bytes than asked, so the rest is offered again until nothing is left.
static bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  return files::ReplaceWhole(path, bytes);
}

// Copies what is left of `in` through `write`.
template <typename Write>
static bool CopyContents(int in, Write write) {
  char buf[65536];
  for (;;) {
    ssize_t r = read(in, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!write(buf, static_cast<size_t>(r))) return false;
  }
}

bool CopyFile(const std::string& from, const std::string& to, bool overwrite) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  bool ok = false;
  if (overwrite) {
    files::Replacement out(to);
    // Commit is reached only after the whole source was copied, so a failed read or write never
    // replaces the target.
    ok = out.IsOpen() &&
         CopyContents(in, [&](const char* b, size_t n) { return out.Write(b, n); }) && out.Commit(0644);
  } else {
    // O_EXCL: an existing target, a link included, is kept.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out >= 0) {
      ok = CopyContents(in, [&](const char* b, size_t n) { return WriteAll(out, b, n); });
      // close can report a write error that was held back, so it counts too; it stands first so
      // that it runs even after a failed copy.
      ok = (close(out) == 0) && ok;
      // The exclusive open created this file, so deleting the partial copy cannot cost an earlier
      // target.
      if (!ok) unlink(to.c_str());
    }
  }
  close(in);
  return ok;
}

// Removes one entry of the open folder parentFd, contents first. `shown` is only the path for the
// failure list; an entry that has vanished meanwhile counts as removed.
static bool RemoveAt(int parentFd, const char* name, const std::string& shown, dev_t device,
                     std::vector<std::string>& failed) {
  struct stat st;
  if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    failed.push_back(shown);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (unlinkat(parentFd, name, 0) == 0 || errno == ENOENT) return true;
    failed.push_back(shown);
    return false;
  }
  if (st.st_dev != device) {  // a mount point: never enter another file system
    failed.push_back(shown);
    return false;
  }
  // Listing a folder and deleting in it need all three owner bits, so they are added first: mode
  // 0500 becomes 0700.
  if ((st.st_mode & 0700) != 0700) fchmodat(parentFd, name, (st.st_mode | 0700) & 07777, 0);
  int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    failed.push_back(shown);
    return false;
  }
  DIR* dir = fdopendir(fd);
  if (!dir) {
    // A failed fdopendir leaves the descriptor with us; after success closedir closes it.
    close(fd);
    failed.push_back(shown);
    return false;
  }
  // The names are gathered before anything is deleted, so the deletions cannot disturb the
  // listing.
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  bool ok = true;
  // The call stands before `&& ok`, so the remaining entries are still tried after one has failed.
  for (const std::string& n : names)
    ok = RemoveAt(::dirfd(dir), n.c_str(), shown + "/" + n, device, failed) && ok;
  // The recursion uses this folder's descriptor, so it is closed only after the loop.
  closedir(dir);
  if (unlinkat(parentFd, name, AT_REMOVEDIR) != 0) {
    // When something inside failed it is listed already, and the folder that is therefore not
    // empty is not listed as well.
    if (ok) failed.push_back(shown);
    return false;
  }
  return ok;
}

bool RemoveTree(const std::string& path, std::vector<std::string>& failed) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  std::string parent = ParentFolder(path);
  std::string leaf = path.substr(parent.size() + (parent == "/" ? 0 : 1));
  int dirfd = open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) {
    failed.push_back(path);
    return false;
  }
  // The folder's own device is the reference, so it may itself be a mount point; only mounts below
  // it are refused.
  bool ok = RemoveAt(dirfd, leaf.c_str(), path, st.st_dev, failed);
  close(dirfd);
  return ok;
}

int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // posix_spawn does not search PATH, so args[0] must be a path; the child gets this process's
  // environment.
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A program ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindProgram(const std::string& name) {
  std::string path = Env("PATH");
  size_t start = 0;
  // With "/bin:/usr/bin" the pieces start at 0 and 5; start then becomes 14, past the length 13,
  // and the loop ends.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    // An empty piece of PATH, which a shell takes as the working folder, is skipped.
    if (!dir.empty()) {
      std::string cand = dir + "/" + name;
      if (IsRegularFile(cand) && access(cand.c_str(), X_OK) == 0) return cand;
    }
    start = end + 1;
  }
  return std::string();
}

std::string CurrentFolder() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    // ERANGE means only that the buffer is too small, so it is doubled; other errors give an empty
    // path.
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

bool ChangeFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string ExecutableFolder() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating zero, so the length comes from n.
  return ParentFolder(std::string(buf.data(), static_cast<size_t>(n)));
}

// "/a/b/" gives "/a", "/a" and "/" give "/", and a name without a slash gives an empty string.
std::string ParentFolder(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string Env(const char* name) {
  const char* v = getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() { return Env("HOME"); }

std::string DataHome() {
  std::string d = Env("XDG_DATA_HOME");
  // A relative value is ignored, as the XDG rules ask, and the default under HOME is used.
  if (!d.empty() && d[0] == '/') return d;
  return HomeFolder() + "/.local/share";
}

std::string FontsFolder() { return DataHome() + "/fonts"; }

std::string ConfigHome() {
  std::string d = Env("XDG_CONFIG_HOME");
  if (!d.empty() && d[0] == '/') return d;
  return HomeFolder() + "/.config";
}

}  // namespace kx
