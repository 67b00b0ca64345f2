// Full data rebuild (errata, search corpus, every index) on a copy of the
// demo installation's cfg; when the demo Bible text is not there, on a
// generated text of the same shape (1,189 chapters, about 31,000 verses).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/ChapterCodes.h"
#include "kalvex.h"
#include "kalvex_os.h"

namespace {

// Gives every chapter 26 copies of one verse, so the 1,189 chapters come to 30,914 verses. Chapter
// keys are zero-padded to five digits: book 19, chapter 119 gives "19119:=", book 1, chapter 1
// gives "01001:=".
std::string MakeBibleText() {
  const std::string verse = "神说：「要有光」，就有了光。神看光是好的，就把光暗分开了。`12'0注'1";
  std::string text = "010002j:=\r\n'e创世记'f_\r\n";
  char key[16];
  for (int book = 1; book <= 66; ++book) {
    for (int chapter = 1; chapter <= ChapterCount(book); ++chapter) {
      std::snprintf(key, sizeof key, "%02d%03d:=\r\n", book, chapter);
      text += key;
      for (int v = 1; v <= 26; ++v) text += "$" + std::to_string(v) + verse + "\r\n";
    }
  }
  return text;
}

// Each benchmark writes only into its own temporary copy, which goes with the object. The cfg path
// ends in a slash because file names are appended to it directly.
class Tree {
 public:
  Tree() {
    // mkdtemp overwrites the X's in place, so the template must be a writable array.
    char name[] = "/tmp/kalvex-bench-XXXXXX";
    root = mkdtemp(name);
    cfg = root + "/cfg/";
    kx::MakeFolders(cfg + "sys");
    kx::MakeFolders(cfg + "usr");
    std::string bible;
    const std::string demo = std::string(DEMO_CFG_DIR) + "/sys/veltaribook.txt";
    // An empty Bible file counts as missing too.
    if (kx::ReadWholeFile(demo, bible) && !bible.empty()) {
      source = "demo tree";
    } else {
      bible = MakeBibleText();
      source = "generated text";
    }
    kx::WriteFileReplacing(cfg + "sys/veltaribook.txt", bible);
    std::string ini;
    kx::ReadWholeFile(std::string(DEMO_CFG_DIR) + "/bible.ini", ini);
    kx::WriteFileReplacing(cfg + "bible.ini", ini.empty() ? "[config]\r\n" : ini);
  }
  ~Tree() {
    std::vector<std::string> failed;
    kx::RemoveTree(root, failed);
  }
  std::string root, cfg, source;
};

// Only RebuildData is timed; resetting the state and deleting the old corpus happen while the
// clock is paused.
void BM_FullRebuild(benchmark::State& state) {
  Tree tree;
  InitGlobals();
  for (auto _ : state) {
    state.PauseTiming();
    ResetRunState();
    gCfgPath.Assign(tree.cfg.c_str());
    kx::RemoveFile(tree.cfg + "sys/hgbk.txt");  // the corpus is made anew
    state.ResumeTiming();
    RebuildData();
  }
  if (!gFailures.empty()) state.SkipWithError("the rebuild reported a failure");
  state.SetLabel(tree.source);
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);

// Set-up runs once before the loop, so each iteration indexes the same unchanged text.
void BM_IndexBibleText(benchmark::State& state) {
  Tree tree;
  InitGlobals();
  ResetRunState();
  gCfgPath.Assign(tree.cfg.c_str());
  for (auto _ : state) BuildIndex(TextString("sys\\Veltaribook"), 0, TextString(":="));
  state.SetLabel(tree.source);
}
BENCHMARK(BM_IndexBibleText)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which must stand outside the unnamed namespace to be the program's entry point.
BENCHMARK_MAIN();
