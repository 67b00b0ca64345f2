// Start-up of the reader against the engine's own floor, side by side in one
// run: each iteration starts the reader in a throw-away installation whose
// settings restore John 3, and a bare GTK window with one WebKit view
// (bare_webkit_window) loading the same chapter built by the component into
// a local page with the same style sheet. Each time runs from the fork of
// the program to the line it writes on standard error once the chapter is on
// the screen (the reader with PENDRIK_TIMING set: after the component has
// named the page, two animation frames of the page and the next draw of the
// view; the bare window: the same after its page finished loading). The two
// programs take turns, so that a busy machine slows both alike.
//
// Counters: reader_ms and bare_ms (means over the iterations) and their
// ratio. Runs on its own Xvfb display.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_installation.h"
#include "component/Forzvq.h"
#include "tests/render/files.h"
#include "tests/shell/own_display.h"

#ifndef DEMO_CFG_DIR
#error "DEMO_CFG_DIR names the demo installation's cfg folder"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An Xvfb server of the benchmark's own; DISPLAY names it while it lives.
class Display {
 public:
  Display() {
    std::string number = StartOwnDisplay(&pid_);
    if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = !number.empty();
  }
  ~Display() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

// The reader's installation: the demo Bible, style sheet, page script and
// settings, with the component registered in a registry of its own, and the
// bare window's page of the same chapter beside it.
class Installation : public BenchInstallation {
 public:
  fs::path root() const { return cfg().parent_path(); }
  Installation() : BenchInstallation("startup_bench") {
    fs::path demo = DEMO_CFG_DIR;
    fs::copy(demo / "sys", cfg() / "sys", fs::copy_options::recursive);
    for (const char* name : {"bible.css", "zvqpage.js"}) fs::copy_file(demo / name, cfg() / name);
    // The Bible pane is restored with John (record 51) selected, at chapter 3.
    std::string ini = render_files::ReadBytes(demo / "bible.ini");
    Set(ini, "DEFAULT", "1");
    Set(ini, "DEFAULTPAGE", "1,51,0,0");
    std::string bookPage(68, '!');
    bookPage[43] = static_cast<char>(3 + 32);
    Set(ini, "BOOKPAGE", bookPage);
    render_files::WriteBytes(cfg() / "bible.ini", ini);
    fs::copy_file(PENDRIK_BIN, root() / "pendrik");
    std::string command = "PENDRIK_REGISTRY='" + (root() / "registry").string() + "' '" +
                          (demo / "regsvr32").string() + "' /s '" + (demo / "zendorix.so").string() + "'";
    registered_ = system(command.c_str()) == 0;
    fs::create_directories(root() / "home");

    StartEngine();
    TextString chapter(65536);
    engine().BuildChapterPage(chapter, -2, TextString("43003"));
    render_files::WriteBytes(root() / "john3.htm",
                             "<html><head><meta charset=\"GBK\"><link rel=\"stylesheet\" href=\"cfg/bible.css\">"
                             "</head><body>" +
                                 std::string(chapter.GetBuffer(), chapter.GetLength()) + "</body></html>");
    built_ = chapter.GetLength() > 1000;
  }
  bool ready() const { return registered_ && built_; }

 private:
  static void Set(std::string& ini, const std::string& key, const std::string& value) {
    size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return;
    at += key.size() + 2;
    ini.replace(at, ini.find('\r', at) - at, value);
  }
  bool registered_ = false;
  bool built_ = false;
};

// Starts the program in `dir` with the extra environment and returns the
// milliseconds until it writes a line holding `signal` on standard error, or
// -1 when it does not within 60 s. The program and its children are ended.
double TimeToSignal(const fs::path& dir, const std::vector<std::string>& argv,
                    const std::vector<std::pair<std::string, std::string>>& env, const std::string& signal) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  double elapsed = -1;
  std::string line;
  pollfd p{fds[0], POLLIN, 0};
  while (elapsed < 0 && Clock::now() - start < std::chrono::seconds(60)) {
    if (poll(&p, 1, 1000) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
    if (line.find(signal) != std::string::npos)
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    else if (line.size() > 65536)
      line.erase(0, line.size() - 1024);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  // Let the engine's helper processes of this run go before the next starts.
  usleep(200 * 1000);
  return elapsed;
}

void ReaderAgainstBareWebKitWindow(benchmark::State& state) {
  Display display;
  if (!display.ok()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  Installation install;
  if (!install.ready()) {
    state.SkipWithError("the installation could not be set up");
    return;
  }
  fs::path root = install.root();
  fs::path home = root / "home";
  const std::vector<std::pair<std::string, std::string>> readerEnv = {
      {"PENDRIK_REGISTRY", (root / "registry").string()},
      {"PENDRIK_WEBEXT_DIR", (fs::path(DEMO_CFG_DIR) / "webext").string()},
      {"PENDRIK_TIMING", "1"},
      {"XDG_CONFIG_HOME", root.string()},
      {"HOME", home.string()}};
  const std::vector<std::pair<std::string, std::string>> bareEnv = {{"XDG_CONFIG_HOME", root.string()},
                                                                    {"HOME", home.string()}};
  // The window the reader's settings give it: 700 x 400.
  const std::vector<std::string> bare = {BARE_WINDOW_BIN, (root / "john3.htm").string(), "700", "400"};
  const std::vector<std::string> reader = {(root / "pendrik").string()};
  // A first start of each warms the file cache.
  TimeToSignal(root, bare, bareEnv, "bare: painted");
  TimeToSignal(root, reader, readerEnv, "pendrik: first page painted");
  double readerTotal = 0, bareTotal = 0;
  int turn = 0;
  for (auto _ : state) {
    double readerMs, bareMs;
    if (turn++ % 2 == 0) {
      readerMs = TimeToSignal(root, reader, readerEnv, "pendrik: first page painted");
      bareMs = TimeToSignal(root, bare, bareEnv, "bare: painted");
    } else {
      bareMs = TimeToSignal(root, bare, bareEnv, "bare: painted");
      readerMs = TimeToSignal(root, reader, readerEnv, "pendrik: first page painted");
    }
    if (readerMs < 0 || bareMs < 0) {
      state.SkipWithError(readerMs < 0 ? "the reader did not paint its chapter" : "the bare window did not paint");
      return;
    }
    state.SetIterationTime(readerMs / 1000.0);
    readerTotal += readerMs;
    bareTotal += bareMs;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["reader_ms"] = readerTotal / n;
  state.counters["bare_ms"] = bareTotal / n;
  state.counters["ratio"] = readerTotal / bareTotal;
}
BENCHMARK(ReaderAgainstBareWebKitWindow)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
