// Building chapter pages from the demo Bible text: Psalm 119 in the full
// layout with two parallel user texts, Genesis 1 in the compact layout. Only
// the component's work is timed (no page, no browser).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/bench_installation.h"
#include "component/Forzvq.h"
#include "tests/render/files.h"

#ifndef DEMO_CFG_DIR
#error "DEMO_CFG_DIR names the demo installation's cfg folder"
#endif

namespace {

namespace fs = std::filesystem;

const auto& Read = render_files::ReadBytes;
const auto& Write = render_files::WriteBytes;

void AppendOffset(std::string& index, size_t offset) {
  for (int k = 0; k < 4; ++k) index += static_cast<char>((offset >> (8 * k)) & 0xFF);
}

// A user text as the import writes it: one record per chapter, each verse
// "$" + number + text; here the demo's own verses of the two chapters.
void WriteUserText(const fs::path& stem, const std::string& bible, const char* tag) {
  std::string text, index;
  for (const char* key : {"01001", "19119"}) {
    size_t start = bible.find(std::string(key) + ":=\r\n");
    if (start == std::string::npos) continue;
    start += 9;
    size_t end = bible.find(":=\r\n", start);
    end = end == std::string::npos ? bible.size() : bible.rfind("\r\n", end) + 2;
    int code = std::atoi(key);
    text += std::string(key) + ":=\r\n";
    index += static_cast<char>((code - 1000) & 0xFF);
    index += static_cast<char>(((code - 1000) >> 8) & 0xFF);
    index += ":=";
    AppendOffset(index, text.size());
    std::istringstream lines(bible.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] != '$') continue;
      if (line.back() == '\r') line.pop_back();
      text += line + tag + "\r\n";
    }
  }
  index += "=";
  AppendOffset(index, text.size());
  Write(stem.string() + ".txt", text);
  Write(stem.string() + ".inx", index);
}

// The demo installation with two user texts and "READMODEL" 2.
class Installation : public BenchInstallation {
 public:
  Installation() : BenchInstallation("render_bench") {
    fs::create_directories(cfg() / "usr");
    fs::path demo = DEMO_CFG_DIR;
    for (const char* name : {"sys/veltaribook.txt", "sys/veltaribook.inx", "bible.css"})
      fs::copy_file(demo / name, cfg() / name);
    std::string ini = Read(demo / "bible.ini");
    size_t equate = ini.find("EQUATEFILE=");
    ini.insert(equate + 11, "usr\\cuv1,usr\\cuv2");
    Write(cfg() / "bible.ini", ini);
    std::string bible = Read(cfg() / "sys/veltaribook.txt");
    WriteUserText(cfg() / "usr/cuv1", bible, "");
    WriteUserText(cfg() / "usr/cuv2", bible, "!");
    StartEngine();
  }
};

// Builds the page of key again and again; the page must hold `expected`.
// With staleIndex the Bible text has three bytes more in Psalm 50 than its
// index knows of, so later chapters are found by reading the text.
void BuildPage(benchmark::State& state, const char* key, int16_t excerpt, int readModel, const char* expected,
               bool staleIndex = false) {
  Installation install;
  if (staleIndex) {
    std::string bible = Read(install.cfg() / "sys/veltaribook.txt");
    bible.insert(bible.find("19050:=\r\n$1") + 11, "xyz");
    Write(install.cfg() / "sys/veltaribook.txt", bible);
  }
  Forzvq& engine = install.engine();
  engine.settings.readModel = readModel;
  TextString page(65536);
  TextString pageKey(key);
  for (auto _ : state) {
    engine.BuildChapterPage(page, excerpt, pageKey);
    benchmark::DoNotOptimize(page.GetBuffer());
  }
  state.counters["bytes"] = page.GetLength();
  if (page.Find(expected) < 0) state.SkipWithError("the page was not built in full");
}

void BuildPsalm119FullWithTwoParallelTexts(benchmark::State& state) {
  BuildPage(state, "19119", 0, 2, "〔cuv2〕");
}
BENCHMARK(BuildPsalm119FullWithTwoParallelTexts)->Unit(benchmark::kMillisecond);

void BuildGenesis1Compact(benchmark::State& state) { BuildPage(state, "01001", 1, 0, "<s>31</s>"); }
BENCHMARK(BuildGenesis1Compact)->Unit(benchmark::kMillisecond);

void BuildRevelation22Full(benchmark::State& state) { BuildPage(state, "66022", 0, 0, "<s>21</s>"); }
BENCHMARK(BuildRevelation22Full)->Unit(benchmark::kMillisecond);

void BuildRevelation22FullThroughAnIndexOlderThanItsText(benchmark::State& state) {
  BuildPage(state, "66022", 0, 0, "<s>21</s>", true);
}
BENCHMARK(BuildRevelation22FullThroughAnIndexOlderThanItsText)->Unit(benchmark::kMillisecond);

}  // namespace
