// Start-up of the reader against the engine's own floor, side by side in one
// run: each iteration starts the reader in a throw-away installation whose
// settings restore John 3, and a bare GTK window with one WebKit view
// (bare_webkit_window) of the reader's window size, loading the same chapter
// built by the component into a local page with the same style sheet. Each
// is timed from the fork of the program to two lines it writes on standard
// error: when its page is there (the reader with PENDRIK_TIMING set: the
// component has named the chapter; the bare window: its page has finished
// loading) and when that page is on the screen (both found the same way,
// webhost::WhenViewPainted). The two programs take turns, so that a busy
// machine slows both alike.
//
// Counters (medians over the iterations, which a busy machine disturbs less
// than means): reader_page_ms, bare_page_ms and their ratio page_ratio;
// reader_ms, bare_ms (painted) and their ratio. Runs on its own Xvfb display.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    // The bare window takes the reader's window size.
    width_ = Number(ini, "RIGHT") - Number(ini, "LEFT");
    height_ = Number(ini, "BOTTOM") - Number(ini, "TOP");
    if (width_ <= 1 || height_ <= 1) width_ = 700, height_ = 400;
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
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static int Number(const std::string& ini, const std::string& key) {
    size_t at = ini.find("\n" + key + "=");
    return at == std::string::npos ? 0 : atoi(ini.c_str() + at + key.size() + 2);
  }
  static void Set(std::string& ini, const std::string& key, const std::string& value) {
    size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) return;
    at += key.size() + 2;
    ini.replace(at, ini.find('\r', at) - at, value);
  }
  bool registered_ = false;
  bool built_ = false;
  int width_ = 700, height_ = 400;
};

// Starts the program in `dir` with the extra environment and returns the
// milliseconds until it writes a line holding each of `signals` on standard
// error, in their order; empty when it does not write them all within 60 s.
// The program and its children are ended.
std::vector<double> TimeToSignals(const fs::path& dir, const std::vector<std::string>& argv,
                                  const std::vector<std::pair<std::string, std::string>>& env,
                                  const std::vector<std::string>& signals) {
  int fds[2];
  if (pipe(fds) != 0) return {};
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
  std::vector<double> times;
  std::string text;
  size_t searched = 0;
  pollfd p{fds[0], POLLIN, 0};
  while (times.size() < signals.size() && Clock::now() - start < std::chrono::seconds(60)) {
    if (poll(&p, 1, 1000) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    while (times.size() < signals.size()) {
      size_t at = text.find(signals[times.size()], searched);
      if (at == std::string::npos) break;
      times.push_back(now);
      searched = at + 1;
    }
    if (text.size() > 65536) {
      size_t keep = std::min<size_t>(text.size() - searched, 1024);
      text.erase(0, text.size() - keep);
      searched = 0;
    }
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  // Let the engine's helper processes of this run go before the next starts.
  usleep(200 * 1000);
  if (times.size() < signals.size()) times.clear();
  return times;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
  const std::vector<std::string> bare = {BARE_WINDOW_BIN, (root / "john3.htm").string(),
                                         std::to_string(install.width()), std::to_string(install.height())};
  const std::vector<std::string> reader = {(root / "pendrik").string()};
  const std::vector<std::string> readerSignals = {"pendrik: first page named", "pendrik: first page painted"};
  const std::vector<std::string> bareSignals = {"bare: page loaded", "bare: painted"};
  // A first start of each warms the file cache.
  TimeToSignals(root, bare, bareEnv, bareSignals);
  TimeToSignals(root, reader, readerEnv, readerSignals);
  std::vector<double> readerPage, barePage, readerPainted, barePainted;
  int turn = 0;
  for (auto _ : state) {
    std::vector<double> readerMs, bareMs;
    if (turn++ % 2 == 0) {
      readerMs = TimeToSignals(root, reader, readerEnv, readerSignals);
      bareMs = TimeToSignals(root, bare, bareEnv, bareSignals);
    } else {
      bareMs = TimeToSignals(root, bare, bareEnv, bareSignals);
      readerMs = TimeToSignals(root, reader, readerEnv, readerSignals);
    }
    if (readerMs.empty() || bareMs.empty()) {
      state.SkipWithError(readerMs.empty() ? "the reader did not paint its chapter" : "the bare window did not paint");
      return;
    }
    state.SetIterationTime(readerMs[1] / 1000.0);
    readerPage.push_back(readerMs[0]);
    barePage.push_back(bareMs[0]);
    readerPainted.push_back(readerMs[1]);
    barePainted.push_back(bareMs[1]);
  }
  state.counters["reader_page_ms"] = Median(readerPage);
  state.counters["bare_page_ms"] = Median(barePage);
  state.counters["page_ratio"] = Median(readerPage) / Median(barePage);
  state.counters["reader_ms"] = Median(readerPainted);
  state.counters["bare_ms"] = Median(barePainted);
  state.counters["ratio"] = Median(readerPainted) / Median(barePainted);
}
BENCHMARK(ReaderAgainstBareWebKitWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
