// The full-text search over the demo installation's whole Bible, called as
// the reader's search-results view calls it: verse texts on, the result
// written into a page (an in-memory one here, so that no browser time is
// counted). Each case reports the verses it lists as the counter "verses",
// and its time per search against the floor (one read of the corpus with a
// memchr pass over it for the line ends, search/floor) as "x_floor".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_installation.h"
#include "component/Forzvq.h"
#include "platform/base/bstr.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/gbk.h"
#include "tests/render/files.h"

#ifndef DEMO_CFG_DIR
#error "DEMO_CFG_DIR names the demo installation's cfg folder"
#endif

namespace {

namespace fs = std::filesystem;

// A copy of the demo installation's settings, page script and search corpus,
// so that the searches may save their words. "MAXSEARCH" is set above the
// 8,192 hits at which every search stops, so that each case lists all it
// finds.
class Installation : public BenchInstallation {
 public:
  Installation() : BenchInstallation("search_bench") {
    fs::path demo = DEMO_CFG_DIR;
    for (const char* name : {"sys/hgbk.txt", "zvqpage.js"}) fs::copy_file(demo / name, cfg() / name);
    std::string ini = render_files::ReadBytes(demo / "bible.ini");
    size_t at = ini.find("MAXSEARCH=");
    if (at != std::string::npos) ini.replace(at + 10, ini.find('\r', at) - at - 10, "100000");
    render_files::WriteBytes(cfg() / "bible.ini", ini);
    StartEngine();
  }
};

BSTR Wide(const std::string& gbk) {
  std::u16string wide = GbkToUtf16(gbk);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// The verses a result page lists: one link each.
int Listed(const std::u16string& body) {
  int n = 0;
  for (size_t p = body.find(u"<a href="); p != std::u16string::npos; p = body.find(u"<a href=", p + 1)) ++n;
  return n;
}

using Clock = std::chrono::steady_clock;

// One pass of the floor: the corpus read in 64 KB blocks, its line ends
// found with memchr. Returns the lines.
long ReadAndScan(const fs::path& corpus) {
  int fd = open(corpus.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  static char block[65536];
  long lines = 0;
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) {
    for (const char* p = block; (p = static_cast<const char*>(std::memchr(p, '\n', block + n - p))); ++p) ++lines;
  }
  close(fd);
  return lines;
}

// The floor's median time in seconds over 31 passes, measured once.
double FloorSeconds() {
  static const double seconds = [] {
    fs::path corpus = fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt";
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
      Clock::time_point start = Clock::now();
      benchmark::DoNotOptimize(ReadAndScan(corpus));
      times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }();
  return seconds;
}

void Floor(benchmark::State& state) {
  fs::path corpus = fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt";
  long lines = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lines = ReadAndScan(corpus));
  if (lines <= 0) state.SkipWithError("the corpus could not be read");
  state.counters["lines"] = static_cast<double>(lines);
}

// With `otherWords`, the calls take turns with the two word lists, so that
// each call searches for new words and saves them in the settings file.
void Search(benchmark::State& state, const char* range, const char* words, const char* exclusions,
            const char* otherWords = nullptr) {
  Installation install;
  Forzvq& engine = install.engine();
  dom::FakeWindow results, caller;
  BSTR r = Wide(range), x = Wide(exclusions);
  BSTR w[2] = {Wide(words), Wide(otherWords ? otherWords : words)};
  int turn = 0;
  Clock::time_point start = Clock::now();
  for (auto _ : state) {
    // Searches closer together than a second are ignored: each call here
    // counts as the first.
    engine.searchedOnce = false;
    engine.SearchWord(r, w[turn++ % 2], x, 1, &results, &caller);
    benchmark::DoNotOptimize(results.document.body->innerHtml.data());
  }
  const double perSearch = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
  state.counters["x_floor"] = perSearch / FloorSeconds();
  state.counters["verses"] = Listed(results.document.body->innerHtml);
  if (results.document.body->innerHtml.empty()) state.SkipWithError("nothing was written");
  if (otherWords) {
    // The last call's words, as saved: blanks become "+".
    std::string saved = std::string("SEARCH=") + ((turn - 1) % 2 ? otherWords : words);
    for (char& c : saved) c = c == ' ' ? '+' : c;
    if (render_files::ReadBytes(install.cfg() / "bible.ini").find(saved) == std::string::npos)
      state.SkipWithError("the words were not saved");
  }
  SysFreeString(r);
  SysFreeString(w[0]);
  SysFreeString(w[1]);
  SysFreeString(x);
}

struct Case {
  const char* name;
  const char* range;
  const char* words;
  const char* exclusions;
};

const Case kCases[] = {
    {"search/two_words", "0", "耶稣 彼得", ""},
    {"search/no_hit", "0", "电脑", ""},
    {"search/israel", "0", "以色列", ""},
    {"search/god", "0", "神", ""},
    // Stops at the 8,192 hits.
    {"search/cap", "0", "的", ""},
    // Dense: thousands of verses, most chapters with hits.
    {"search/dense_lord", "0", "耶和华", ""},
    {"search/dense_two_words", "0", "的 人", ""},
    {"search/exclusion", "0", "摩西 亚伦", "法老"},
    // Matthew to Acts.
    {"search/range", "-7", "耶稣 彼得", ""},
};

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("search/floor", Floor)->Unit(benchmark::kMillisecond);
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& state) {
      Search(state, c.range, c.words, c.exclusions);
    })->Unit(benchmark::kMillisecond);
  }
  // New words with each call: the saving of the words (a rewrite of the
  // settings file, flushed to the disk) is counted with the search.
  benchmark::RegisterBenchmark("search/new_words", [](benchmark::State& state) {
    Search(state, "0", "耶稣 彼得", "", "摩西 亚伦");
  })->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
