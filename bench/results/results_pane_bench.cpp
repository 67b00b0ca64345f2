// The search-results pane in a real view: the built-in results page with
// its style sheet and page script, the component over a copy of the demo
// installation ("MAXSEARCH" raised above the 8,192 hits), and the search
// run in the page as the reader's results view runs it. Runs on an Xvfb
// display of its own.
//
// results/first_paint: a short list (耶稣 彼得, 57 verses) and the longest
// (的, 8,194 verses) take turns; each time runs from the search script's
// start to the page's second animation frame after the search, when the
// first frame with the new list has been painted. Counters: small_ms and
// large_ms (medians) and their ratio; large_complete_ms, until the whole
// long list is in the page (it may come in parts after its first screen);
// scroll_worst_ms, the longest frame while the long list is scrolled
// through from top to bottom in 40 jumps.
//
// results/memory: the long list searched 10 times in one page; counters:
// the web process's resident size (MB, settled once the whole list is in)
// before, after the first, second and tenth search, and the growth from
// the second to the tenth.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/gbk.h"
#include "tests/bridge/bridge_host.h"
#include "tests/bridge/view_installation.h"
#include "tests/shell/own_display.h"

#ifndef PAGES_DIR
#error "PAGES_DIR names the folder of the built-in pages"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSmall = "耶稣 彼得";
constexpr const char* kLarge = "的";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The display, the installation and the results page, made once for both
// benchmarks (the web process keeps its working folder).
class Pane {
 public:
  static Pane& Get() {
    static Pane pane;
    return pane;
  }
  const std::string& error() const { return error_; }

  // A view with the results page loaded; null on failure.
  WebKitWebView* Open() {
    WebKitWebView* view = host().NewView();
    if (!host().LoadPage(view, "searchrst.htm")) {
      host().CloseView(view);
      return nullptr;
    }
    return view;
  }
  void Close(WebKitWebView* view) { host().CloseView(view); }

  // Searches the words in the page and returns the milliseconds until the
  // page has painted the list (its second animation frame after the
  // search: the first frame with the list is then drawn), or -1. A
  // search within a second of the last one is ignored, so the last one's
  // second is waited out first.
  // `listed` receives the verses listed once the whole list is in (a long
  // list may come in parts after its first screen) and `complete` the
  // milliseconds until then.
  double Search(WebKitWebView* view, const std::string& words, int* listed, double* complete = nullptr) {
    while (Clock::now() - lastSearch_ < std::chrono::milliseconds(1100)) g_main_context_iteration(nullptr, FALSE);
    std::string body = GbkToUtf8(
        "var fs=new ActiveXObject(\"zendorix.zvq\");fs.SearchWord(\"0\",\"" + words +
        "\",\"\",1,window);fs=null;"
        "return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() =>"
        " done(document.links.length))));");
    Clock::time_point start = Clock::now();
    std::string result = Call(view, body);
    double elapsed = Ms(Clock::now() - start);
    // The list is whole once its count has stood still for 300 ms.
    std::string whole = Call(view,
                             "return new Promise(done => {"
                             "  let last = -1, still = 0;"
                             "  const look = () => {"
                             "    const n = document.links.length;"
                             "    still = n == last ? still + 1 : 0;"
                             "    last = n;"
                             "    if (still == 6) done(n); else setTimeout(look, 50);"
                             "  };"
                             "  look();"
                             "});");
    if (complete) *complete = Ms(Clock::now() - start) - 300;
    lastSearch_ = Clock::now();
    if (listed) *listed = std::atoi(whole.c_str());
    return result.empty() || whole.empty() ? -1 : elapsed;
  }

  // Scrolls the page from top to bottom in 40 jumps, one an animation
  // frame, and returns the longest frame in milliseconds (-1 on failure).
  double ScrollThrough(WebKitWebView* view) {
    std::string result = Call(
        view,
        "window.scrollTo(0, 0);"
        "return new Promise(done => {"
        "  let n = 0, last = 0, worst = 0;"
        "  function step(t) {"
        "    if (n > 0) worst = Math.max(worst, t - last);"
        "    last = t;"
        "    if (n++ == 41) { done(worst); return; }"
        "    window.scrollTo(0, document.body.scrollHeight * n / 40);"
        "    requestAnimationFrame(step);"
        "  }"
        "  requestAnimationFrame(step);"
        "});");
    return result.empty() ? -1 : std::atof(result.c_str());
  }

  // The web process's resident size in MB once it has stood still (within
  // 0.25 MB) for half a second, read every 100 ms for at most 10 s: what
  // the process keeps, not where its work of the moment happens to be.
  double SettledMb(WebKitWebView* view) {
    double last = ResidentMb(view);
    int still = 0;
    Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (still < 5 && Clock::now() < until) {
      Clock::time_point next = Clock::now() + std::chrono::milliseconds(100);
      while (Clock::now() < next)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
      double now = ResidentMb(view);
      still = std::abs(now - last) < 0.25 ? still + 1 : 0;
      last = now;
    }
    return last;
  }

  // The web process's resident size in MB.
  double ResidentMb(WebKitWebView* view) {
    int64_t pid = host().Process(view).pid;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
  }

 private:
  Pane() {
    std::string number = StartOwnDisplay(&xvfb_);
    if (number.empty()) {
      error_ = "Xvfb did not start";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    install_ = std::make_unique<viewtest::Installation>("results_pane_bench");
    install_->CopyDemo({"bible.ini", "bible.css", "zvqpage.js", "sys/hgbk.txt"});
    std::string ini = viewtest::ReadFile(install_->cfg() / "bible.ini");
    size_t at = ini.find("MAXSEARCH=");
    if (at != std::string::npos) ini.replace(at + 10, ini.find('\r', at) - at - 10, "100000");
    std::ofstream(install_->cfg() / "bible.ini", std::ios::binary | std::ios::trunc) << ini;
    if (!viewtest::RegisterAndEnter(install_->root())) {
      error_ = "the component could not be registered";
      return;
    }
    for (auto [name, type] : {std::pair<const char*, const char*>{"SEARCHRST.HTM", "text/html"},
                              {"BIBLE.CSS", "text/css"},
                              {"ZVQPAGE.JS", "text/javascript"}})
      host().AddPage(name, viewtest::ReadFile(fs::path(PAGES_DIR) / name), type);
  }
  ~Pane() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  static BridgeHost& host() { return BridgeHost::Get(); }

  // Runs the body as an async function in the page; its result as text,
  // empty when it failed.
  std::string Call(WebKitWebView* view, const std::string& body) {
    struct State {
      bool done = false;
      std::string value;
    } state;
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
          auto* s = static_cast<State*>(data);
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, nullptr);
          if (value) {
            gchar* text = jsc_value_to_string(value);
            s->value = text ? text : "";
            g_free(text);
            g_object_unref(value);
          }
          s->done = true;
        },
        &state);
    host().RunUntil([&] { return state.done; });
    return state.value;
  }

  pid_t xvfb_ = -1;
  std::unique_ptr<viewtest::Installation> install_;
  std::string error_;
  Clock::time_point lastSearch_{};
};

void FirstPaint(benchmark::State& state) {
  Pane& pane = Pane::Get();
  if (!pane.error().empty()) return state.SkipWithError(pane.error().c_str());
  WebKitWebView* view = pane.Open();
  if (!view) return state.SkipWithError("the results page did not load");
  // A first search of each warms the caches.
  int listed = 0;
  pane.Search(view, kSmall, nullptr);
  pane.Search(view, kLarge, nullptr);
  std::vector<double> small, large, scroll, complete;
  int turn = 0;
  for (auto _ : state) {
    double s, l;
    int smallListed = 0, largeListed = 0;
    if (turn++ % 2 == 0) {
      s = pane.Search(view, kSmall, &smallListed);
      l = pane.Search(view, kLarge, &largeListed, &complete.emplace_back());
    } else {
      l = pane.Search(view, kLarge, &largeListed, &complete.emplace_back());
      scroll.push_back(pane.ScrollThrough(view));
      s = pane.Search(view, kSmall, &smallListed);
    }
    if (s < 0 || l < 0) return state.SkipWithError("a list was not painted");
    if (smallListed < 50 || largeListed < 8000) return state.SkipWithError("a list is short");
    listed = largeListed;
    small.push_back(s);
    large.push_back(l);
    state.SetIterationTime(l / 1000.0);
  }
  pane.Close(view);
  state.counters["small_ms"] = Median(small);
  state.counters["large_ms"] = Median(large);
  state.counters["ratio"] = Median(large) / Median(small);
  state.counters["scroll_worst_ms"] = Median(scroll);
  state.counters["large_complete_ms"] = Median(complete);
  state.counters["listed"] = listed;
}
BENCHMARK(FirstPaint)->Name("results/first_paint")->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void Memory(benchmark::State& state) {
  Pane& pane = Pane::Get();
  if (!pane.error().empty()) return state.SkipWithError(pane.error().c_str());
  WebKitWebView* view = pane.Open();
  if (!view) return state.SkipWithError("the results page did not load");
  std::vector<double> rss;
  for (auto _ : state) {
    pane.Search(view, kSmall, nullptr);
    rss.push_back(pane.SettledMb(view));
    for (int i = 0; i < 10; ++i) {
      double t = pane.Search(view, kLarge, nullptr);
      if (t < 0) return state.SkipWithError("the list was not painted");
      state.SetIterationTime(t / 1000.0);
      rss.push_back(pane.SettledMb(view));
    }
  }
  pane.Close(view);
  state.counters["rss_before_mb"] = rss[0];
  state.counters["rss_1_mb"] = rss[1];
  state.counters["rss_2_mb"] = rss[2];
  state.counters["rss_10_mb"] = rss[10];
  state.counters["growth_2_to_10_mb"] = rss[10] - rss[2];
  std::string all;
  for (double r : rss) all += std::to_string(static_cast<int>(r)) + " ";
  state.SetLabel("rss MB: " + all);
}
BENCHMARK(Memory)->Name("results/memory")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
