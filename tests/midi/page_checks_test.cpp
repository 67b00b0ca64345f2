// The page generator refuses content that strays from the Bible text: each
// case lays out a copy of the page data (or of the generator's own cutting
// and fitting) with one fault put in and expects the generator to stop with
// a message naming it, and the data as it is to lay out cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of the generator and its data beside the Bible text; the generator
// is run on it and its exit status and messages kept.
class GeneratorCopy {
 public:
  GeneratorCopy() {
    root_ = fs::temp_directory_path() / ("page-checks-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    fs::copy(fs::path(SOURCE_DIR) / "data" / "pages", root_ / "data" / "pages", fs::copy_options::recursive);
    fs::create_symlink(fs::path(SOURCE_DIR) / "data" / "chi-cuv-simp.usfx.xml", root_ / "data" / "chi-cuv-simp.usfx.xml");
  }
  ~GeneratorCopy() { fs::remove_all(root_); }

  // Replaces the first `from` in a data file by `to`; false when not found.
  bool Edit(const std::string& file, const std::string& from, const std::string& to) {
    fs::path path = root_ / "data" / "pages" / file;
    std::string text = ReadFile(path);
    size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << text;
    return true;
  }

  // Runs the generator; its exit status, with what it wrote in `messages`.
  int Run(std::string* messages) {
    fs::path log = root_ / "log.txt";
    std::string command = std::string(PYTHON) + " " + (root_ / "data" / "pages" / "generate.py").string() +
                          " --pages " + SOURCE_DIR + "/shell/pages --out " + (root_ / "out").string() +
                          " --demo " + (root_ / "demo").string() + " --settings " + SOURCE_DIR +
                          "/data/bible.ini >" + log.string() + " 2>&1";
    int status = std::system(command.c_str());
    *messages = ReadFile(log);
    return status;
  }

 private:
  fs::path root_;
};

TEST(PageChecks, TheDataAsItIsLaysOut) {
  GeneratorCopy copy;
  std::string messages;
  EXPECT_EQ(0, copy.Run(&messages)) << messages;
}

TEST(PageChecks, EachFaultStopsTheGenerator) {
  struct Case {
    const char* what;
    const char* file;
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"a passage cut inside a sentence", "hymn_data.txt", "EPH 6:18-20; 1TH", "EPH 6:18; 1TH",
       "M001: 弗6:18 ends inside a sentence"},
      {"a passage begun inside a sentence", "hymn_data.txt", "ACT 2:41-47", "ACT 2:42-47",
       "M021: 徒2:42 begins inside a sentence"},
      {"a verse the text does not have", "hymn_data.txt", "REV 21:1-4", "REV 21:1-40", "M012: no verse 启21:28"},
      {"a tune beyond an octave and a sixth", "hymn_tunes.txt", "5, 1_2_ 3 5 | 1' - 6 - |",
       "5, 1_2_ 3 5 | 1'' - 1' - |", "PRAISE spans 29 semitones"},
      {"a psalm credited to the wrong writer", "study_pages.txt", "可拉后裔的训诲诗说：", "{大卫}说：",
       "大卫 is not named in [诗42:1]"},
      {"a place the text spells otherwise", "study_pages.txt", "【基低斯】", "【基底斯】",
       "the Bible text has no name 基底斯"},
      {"a quotation the verse does not hold", "study_pages.txt", "你爱我比这些更深么？", "你爱我比这些更深吗？",
       "is not in [约21:15]"},
      {"a reference to a verse that is not there", "study_pages.txt", "[伯1:13-19]", "[伯1:13-99]",
       "no verse 伯1:99"},
      {"a stroke group the character does not have", "places.tsv", "9\t挪\t", "10\t挪\t",
       "挪 has 9 strokes, not 10"},
      {"a claim cited to a verse that does not say it", "study_pages.txt",
       "通往逃城的道路要预备好，“使误杀人的，都可以逃到那里去”[申19:3]",
       "逃城的道路要修平，城门常开，远近的人都能进去[申19:3]", "[申19:3] does not say “远近的人都能进去”"},
      {"a claim cited to the verse before the one that says it", "study_pages.txt",
       "；“大祭司死了以后，误杀人的才可以回到他所得为业之地”[民35:28]", "，直到大祭司死了，才能归回自己的地业[民35:25]",
       "[民35:25] does not say “才能归回自己的地业”"},
      {"a name in a table cell as today's maps write it", "appendices.txt", "约但河旷野", "约旦河旷野",
       "APPENDIX7.HTM: 约旦 is written 约但 in the Bible text"},
      // Faults of the generator's own cutting and fitting, which its checks
      // of the finished hymns catch.
      {"verse text in round brackets left unsung", "hymns.py",
       "return ROUND.sub(lambda m: \"\" if unsung(m) else m.group(), verse)", "return ROUND.sub(\"\", verse)",
       "M001: 弗6:20's （我为这福音的奥秘作了带锁链的使者） is not sung"},
      {"a stanza ended at a semicolon", "stanzas.py", "if unit[0][-1] in SENTENCE_END:",
       "if unit[0][-1] in SENTENCE_END + \"；\":", "stanza 2 ends inside a sentence, on “审判者必坐着行审判；”"},
      {"notes of a tune's opening phrase tied away", "melody.py", "if b < whole:", "if b < 0:",
       "does not open with JOY's opening phrase whole"},
      {"a phrase sung twice in one line", "stanzas.py", "if len(set(run)) != len(run):", "if False:",
       "a line is not sung to whole phrases of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratorCopy copy;
    ASSERT_TRUE(copy.Edit(c.file, c.from, c.to)) << c.from;
    std::string messages;
    EXPECT_NE(0, copy.Run(&messages));
    EXPECT_NE(std::string::npos, messages.find(c.message)) << messages;
  }
}

}  // namespace
