// Runs cfg/kalvex on an installation tree made by the test, with its own
// home, fonts folder and registry, and no display.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "fixture.h"
#include "platform/com/registry.h"

namespace fx {

struct RunResult {
  // Stays -1 unless the tool exited by itself, so a run ended by a signal can't pass for an exit
  // code; 126 and 127 come from the child in Run, when it can't enter the folder or start the
  // tool.
  int status = -1;
  std::string err;  // standard error, UTF-8
};

// The methods are const because they change only files on disk. A test fills the tree first, calls
// Run as often as it needs, and then reads the files, registry and call log that the runs left
// behind.
class Installation {
 public:
  Installation() { kx::MakeFolders(cfg()); }

  std::string root() const { return dir / "root"; }
  std::string cfg() const { return dir / "root/cfg"; }
  std::string home() const { return dir / "home"; }
  std::string fonts() const { return dir / "home/data/fonts"; }
  std::string registry() const { return dir / "registry"; }
  std::string log() const { return dir / "calls.log"; }
  std::string operator/(const std::string& rel) const { return dir / rel; }

  void Write(const std::string& rel, const std::string& bytes) const {
    WriteFile(cfg() + "/" + rel, bytes);
  }
  std::string Read(const std::string& rel) const { return ReadFile(cfg() + "/" + rel); }

  // The stand-in component library as cfg/zendorix.so.
  void AddComponent() const {
    kx::CopyFile(FIXTURE_COMPONENT_PATH, cfg() + "/zendorix.so", true);
  }

  RunResult Run(std::initializer_list<std::string> args, const std::string& input = "",
                const std::string& lang = "C", const std::string& folder = "") const {
    std::string in = dir / "stdin", err = dir / "stderr";
    WriteFile(in, input);
    std::vector<std::string> argv{KALVEX_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // The environment is built from nothing, so DISPLAY and the tester's own XDG folders don't
    // reach the tool.
    std::vector<std::string> env{"PATH=" + path, "HOME=" + home(),
                                 "XDG_DATA_HOME=" + home() + "/data",
                                 "XDG_CONFIG_HOME=" + home() + "/config",
                                 "XDG_CACHE_HOME=" + home() + "/cache",
                                 "PENDRIK_REGISTRY=" + registry(), "KALVEX_FIXTURE_LOG=" + log(),
                                 "LANG=" + lang};
    // An empty folder means the root, one level above cfg.
    std::string cwd = folder.empty() ? root() : folder;
    pid_t pid = fork();
    if (pid == 0) {
      int i = open(in.c_str(), O_RDONLY);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int o = open("/dev/null", O_WRONLY);
      dup2(i, 0);
      dup2(o, 1);
      dup2(e, 2);
      // _exit leaves without flushing the stdio buffers copied from the test process, which would
      // otherwise print its pending output twice.
      if (chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<char*> a, v;
      // The pointers reach into argv and env, so neither vector may change between here and
      // execve.
      for (std::string& s : argv) a.push_back(s.data());
      a.push_back(nullptr);
      for (std::string& s : env) v.push_back(s.data());
      v.push_back(nullptr);
      execve(a[0], a.data(), v.data());
      _exit(127);
    }
    RunResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after waitpid, when the child has finished writing.
    r.err = ReadFile(err);
    return r;
  }

  // A value of the test registry; empty when missing.
  std::string Value(reg::Hive hive, const std::string& key, const std::string& name = "") const {
    std::string v;
    reg::Store(registry()).QueryValue(hive, key, name, &v);
    return v;
  }
  // Tells a missing key from one whose value is empty, which Value can't do.
  bool HasKey(reg::Hive hive, const std::string& key) const {
    reg::Tree tree;
    reg::Store(registry()).Read(&tree);
    return tree.HasKey(hive, key);
  }
  std::string Calls() const { return ReadFile(log()); }
  void ClearCalls() const { kx::RemoveFile(log()); }

  // The path with links resolved; plain cfg() when it can't be resolved, as after an uninstall has
  // removed the folder.
  std::string RealCfg() const {
    char buf[PATH_MAX];
    return realpath(cfg().c_str(), buf) ? std::string(buf) : cfg();
  }

  TempDir dir;
  // Set it before Run, which copies it into PATH.
  std::string path = kx::Env("PATH");  // the programs the tool may find
};

// The offset just after the first occurrence of `line` in `text`.
inline uint32_t After(const std::string& text, const std::string& line) {
  // The line must occur in the text. In "ab=\r\nx" the line "ab=\r\n" is found at 0 and is 5 bytes
  // long, giving 5; At gives 0.
  return static_cast<uint32_t>(text.find(line) + line.size());
}
inline uint32_t At(const std::string& text, const std::string& line) {
  return static_cast<uint32_t>(text.find(line));
}

}  // namespace fx
