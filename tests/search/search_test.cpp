// Full-text search over a small corpus in the corpus format (one line per
// chapter: code, "=", then "#" + verse + text per verse, LF line ends),
// written into an in-memory page.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/ChineseForms.h"
#include "component/Forzvq.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/clock.h"
#include "tests/fixed_clock.h"
#include "tests/search/installation.h"

namespace {

using namespace u4test;

const char kCorpus[] =
    "01001=#1起初神创造天地。#2地是空虚混沌。#3恶人必不得胜。\n"
    "01002=#1恶人的子孙。#2试验临到兄弟。#176长的经文恶人。\n"
    "19119=#1恶人#2义人\n"
    "40001=#1亚伯拉罕的后裔，上帝的儿子。\n"
    "40002=#1恶人在外\n"
    "45001=#1　神的福音恶人\n"
    "41001=#1恶人不在顺序里\n"
    "46001=#1恶人兄\n"
    "66001=#1恶人试临兄#2神\n";

const char kPageScript[] = "var a=1;et=event.srcElement;fso.FixResult('GetRdClr');fso.MouseOver();";

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockSource(&clock);
    clock.tick = 50000;
    install.WriteSettings();
    WriteFile(install.cfg() / "sys" / "hgbk.txt", kCorpus);
    WriteFile(install.cfg() / "zvqpage.js", kPageScript);
  }
  void TearDown() override {
    SetClockSource(nullptr);
    USEGBK = 0;
  }

  // Runs a search with a fresh engine (or the last one) and returns the
  // body written into the results page.
  std::string Run(const std::string& range, const std::string& words, const std::string& exclusions = "",
                  int extend = 1, bool fresh = true) {
    if (fresh || !engine) engine = install.Engine();
    Bstr r(range), w(words), x(exclusions);
    engine->SearchWord(r, w, x, extend, &results, &caller);
    return Gbk(results.document.body->innerHtml);
  }

  // The link labels of a result body, in order.
  static std::vector<std::string> Labels(const std::string& body) {
    std::vector<std::string> labels;
    for (size_t p = body.find("<a href="); p != std::string::npos; p = body.find("<a href=", p + 1)) {
      size_t open = body.find('>', p) + 1;
      labels.push_back(body.substr(open, body.find("</a>", open) - open));
    }
    return labels;
  }
  static std::string Summary(const std::string& body) { return body.substr(0, body.find("<br>") + 4); }

  FixedClock clock;
  Installation install;
  std::unique_ptr<Forzvq> engine;
  dom::FakeWindow results, caller;
};

struct Case {
  const char* name;
  const char* range;
  const char* words;
  const char* exclusions;
  std::vector<std::string> labels;
  const char* summary;
};

TEST_F(Search, RangesWordsAndExclusions) {
  const Case cases[] = {
      {"all books", "0", "恶人", "",
       {"创1:3", "创2:1", "创2:176", "诗119:1", "太2:1", "罗1:1", "可1:1", "林前1:1", "启1:1"},
       "0毫秒共找到9处：恶人全部列出。<br>"},
      // A line out of book order after the range's end is never read.
      {"gospels stop at book 45", "-7", "恶人", "", {"太2:1"}, "0毫秒共找到1处：恶人全部列出。<br>"},
      {"revelation", "-9", "恶人", "", {"启1:1"}, "0毫秒共找到1处：恶人全部列出。<br>"},
      {"old testament", "-1", "恶人", "", {"创1:3", "创2:1", "创2:176", "诗119:1"},
       "0毫秒共找到4处：恶人全部列出。<br>"},
      {"epistles", "-8xyz", "恶人", "", {"罗1:1", "林前1:1"}, "0毫秒共找到2处：恶人全部列出。<br>"},
      {"unknown range is all", "-10", "义人", "", {"诗119:2"}, "0毫秒共找到1处：义人全部列出。<br>"},
      {"every word in one verse", "0", "试 临 兄", "", {"创2:2", "启1:1"},
       "0毫秒共找到2处：试+临+兄全部列出。<br>"},
      {"blanks collapse", "0", "试  临", "", {"创2:2", "启1:1"}, "0毫秒共找到2处：试+临全部列出。<br>"},
      {"a leading blank finds nothing", "0", " 恶人", "", {}, "0毫秒共找到0处：+恶人全部列出。<br>"},
      // One "　神" does not make a text that writes the name that way.
      {"the name of God", "0", "上帝", "", {"太1:1"}, "0毫秒共找到1处：上帝全部列出。<br>"},
      {"exclusions", "0", "恶人", "子,兄", {"创1:3", "创2:176", "诗119:1", "太2:1", "罗1:1", "可1:1"},
       "0毫秒共找到9处：恶人。其中3处含有子,兄，余下6处可见。全部列出。<br>"},
      {"everything excluded", "-9", "恶人", "人", {}, "0毫秒共找到1处：恶人。其中1处含有人，余下0处可见。全部列出。<br>"},
      {"words are text, not patterns", "0", ".*", "", {}, "0毫秒共找到0处：.*全部列出。<br>"},
      {"words are escaped in the summary", "0", "<b>", "", {}, "0毫秒共找到0处：&lt;b&gt;全部列出。<br>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock.tick += 5000;
    std::string body = Run(c.range, c.words, c.exclusions, 0);
    EXPECT_EQ(c.summary, Summary(body));
    EXPECT_EQ(c.labels, Labels(body));
  }
}

TEST_F(Search, ResultPageWithVerseTexts) {
  EXPECT_EQ(
      "0毫秒共找到2处：恶人+兄全部列出。<br>"
      "<a href=46001>林前1:1</a> <s>1</s><font color=red>恶人</font><font color=red>兄</font><br>\r\n"
      "<a href=66001>启1:1</a> <s>1</s><font color=red>恶人</font>试临<font color=red>兄</font><br>\r\n",
      Run("0", "恶人 兄", "", 1));
}

TEST_F(Search, VerseNumbersAndLinksWithoutTexts) {
  EXPECT_EQ("0毫秒共找到3处：恶人全部列出。<br><a href=01001>创1:3</a> <a href=01002>创2:1</a> <a href=01002>创2:176</a> ",
            Run("-3", "恶人", "", 0));
  clock.tick += 5000;
  std::string body = Run("-3", "恶人", "", 1);
  EXPECT_NE(std::string::npos, body.find("<a href=01002>创2:176</a> <s>176</s>长的经文<font color=red>恶人</font>。<br>\r\n"));
}

TEST_F(Search, HighlightingNeverLooksInsideItsOwnMarkup) {
  WriteFile(install.cfg() / "sys" / "hgbk.txt", "01001=#1red font color\n");
  std::string body = Run("0", "red font", "", 1);
  EXPECT_NE(std::string::npos,
            body.find("<s>1</s><font color=red>red</font> <font color=red>font</font> color<br>"));
}

TEST_F(Search, WordsMatchWholeCharactersOnly) {
  // "中文" is D6 D0 CE C4; D0 CE, a character of its own, straddles them.
  WriteFile(install.cfg() / "sys" / "hgbk.txt", "01001=#1中文\n");
  EXPECT_EQ(std::vector<std::string>{}, Labels(Run("0", "\xD0\xCE", "", 0)));
  clock.tick += 5000;
  EXPECT_EQ(std::vector<std::string>{"创1:1"}, Labels(Run("0", "中文", "", 0)));
}

TEST_F(Search, Limits) {
  struct Limit {
    const char* maxSearch;
    size_t listed;
  } limits[] = {{"0", 1}, {"1", 3}, {"2", 3}, {"-5", 1}};
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.maxSearch);
    install.WriteSettings(std::string("MAXSEARCH=") + l.maxSearch + "\r\n");
    clock.tick += 5000;
    EXPECT_EQ(l.listed, Labels(Run("0", "恶人", "", 0)).size());
  }
  // In any case the search ends after the line in which 8192 is reached.
  std::string corpus;
  for (int chapter = 1; chapter <= 100; ++chapter) {
    corpus += "19" + std::string(chapter < 10 ? "00" : chapter < 100 ? "0" : "") + std::to_string(chapter) + "=";
    for (int verse = 1; verse <= 100; ++verse) corpus += "#" + std::to_string(verse) + "恶";
    corpus += "\n";
  }
  WriteFile(install.cfg() / "sys" / "hgbk.txt", corpus);
  install.WriteSettings("MAXSEARCH=100000\r\n");
  clock.tick += 5000;
  std::string body = Run("0", "恶", "", 0);
  EXPECT_EQ(8200u, Labels(body).size());
  EXPECT_EQ("0毫秒共找到8200处：恶。已达查找上限，只列出前面各章找到的。<br>", Summary(body));
}

TEST_F(Search, OddInputAndMissingCorpus) {
  EXPECT_EQ("请输入要查找的字词。", Run("0", ""));
  clock.tick += 5000;
  std::filesystem::remove(install.cfg() / "sys" / "hgbk.txt");
  EXPECT_EQ("0毫秒共找到0处：恶人全部列出。<br>", Run("0", "恶人"));
  clock.tick += 5000;
  WriteFile(install.cfg() / "sys" / "hgbk.txt", "\n=\n#\n01\n01001\n01001=\n01001=#\n01001=##1\n");
  EXPECT_EQ("0毫秒共找到0处：恶人全部列出。<br>", Run("0", "恶人"));
}

TEST_F(Search, OneSearchPerSecondCountedFromTheEndOfTheLast) {
  engine = install.Engine();
  EXPECT_EQ(1u, Labels(Run("-9", "恶人", "", 0, false)).size());
  results.document.body->innerHtml.clear();
  clock.tick += 999;
  Run("0", "恶人", "", 0, false);
  EXPECT_EQ(u"", results.document.body->innerHtml);
  clock.tick += 1;
  EXPECT_EQ(9u, Labels(Run("0", "恶人", "", 0, false)).size());
}

TEST_F(Search, TheFirstSearchRunsWhateverTheTick) {
  clock.tick = 10;
  EXPECT_EQ(1u, Labels(Run("-9", "恶人", "", 0)).size());
}

TEST_F(Search, WordsSavedPageScriptRunAndPageColoured) {
  engine = install.Engine();
  engine->changedFlags = 0;
  Run("0", "试 临", "子, 兄", 1, false);
  std::string ini = install.Settings();
  EXPECT_NE(std::string::npos, ini.find("SEARCH=试+临\r\n"));
  EXPECT_NE(std::string::npos, ini.find("EXCLUSIVE=\"子, 兄\"\r\n"));
  EXPECT_EQ("试+临", Str(engine->settings.searchWords));
  EXPECT_EQ(1, engine->changedFlags & 1);
  EXPECT_EQ(static_cast<dom::Window*>(&results), engine->pageWindow);
  ASSERT_EQ(1u, caller.scripts.size());
  EXPECT_EQ(u"var a=1;fso.MouseOver();", caller.scripts[0]);
  EXPECT_TRUE(results.scripts.empty());
  EXPECT_EQ(u"#FFFFF0", results.document.bgColor);

  // No exclusions are written as an empty value.
  clock.tick += 5000;
  Run("0", "恶人", "", 1, false);
  EXPECT_NE(std::string::npos, install.Settings().find("EXCLUSIVE=\r\n"));
}

// How many times a new copy of cfg/bible.ini was moved into its place while
// `run` ran (every write of the settings makes a copy named "bible.ini.new-"
// and six characters and renames it; counted by the copies' own names, as
// inotify joins equal events that follow each other).
template <typename Run>
int SettingsWrites(const fs::path& cfg, Run run) {
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  inotify_add_watch(watch, cfg.c_str(), IN_MOVED_FROM);
  run();
  int writes = 0;
  alignas(struct inotify_event) char events[8192];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
    for (char* p = events; p < events + n;) {
      auto* event = reinterpret_cast<struct inotify_event*>(p);
      if (event->len && std::string(event->name).rfind("bible.ini.new-", 0) == 0) ++writes;
      p += sizeof(struct inotify_event) + event->len;
    }
  close(watch);
  return writes;
}

// A search keeps its words and exclusions in one write of the settings, and
// writes nothing when the file holds them already.
TEST_F(Search, WordsAreSavedInOneWriteAndNoneWhenUnchanged) {
  engine = install.Engine();
  EXPECT_EQ(1, SettingsWrites(install.cfg(), [&] { Run("0", "试 临", "子, 兄", 1, false); }));
  EXPECT_NE(std::string::npos, install.Settings().find("SEARCH=试+临\r\n"));
  clock.tick += 5000;
  EXPECT_EQ(0, SettingsWrites(install.cfg(), [&] { Run("0", "试 临", "子, 兄", 1, false); }))
      << "the same words again";
  clock.tick += 5000;
  EXPECT_EQ(1, SettingsWrites(install.cfg(), [&] { Run("0", "恶人", "", 1, false); }));
  EXPECT_NE(std::string::npos, install.Settings().find("SEARCH=恶人\r\n"));
  EXPECT_NE(std::string::npos, install.Settings().find("EXCLUSIVE=\r\n"));
}

TEST_F(Search, KeysTheSettingsLackAreNotAdded) {
  install.WriteSettings("", "", false);
  std::string before = install.Settings();
  EXPECT_EQ(9u, Labels(Run("0", "恶人")).size());
  EXPECT_EQ(before, install.Settings());
  EXPECT_EQ(0, USEGBK);
}

TEST_F(Search, WithoutAWindowNothingIsWritten) {
  engine = install.Engine();
  Bstr r("0"), w("恶人"), x("");
  engine->SearchWord(r, w, x, 1, nullptr, &caller);
  EXPECT_TRUE(caller.scripts.empty());
  EXPECT_EQ(0u, caller.document.bodyWrites);
}

// A long list of verses with their texts is handed to the page in parts
// that each begin after a line's "<br>\r\n", so that each part closes what
// it opens; a list without texts (one run of links), a short one, and one
// whose verse texts hold markup of their own go whole.
TEST_F(Search, LongListsOfLinesGoInParts) {
  auto corpus = [](const std::string& verseText) {
    std::string lines;
    for (int chapter = 1; chapter <= 50; ++chapter) {
      lines += "01" + std::string(chapter < 10 ? "00" : "0") + std::to_string(chapter) + "=";
      for (int verse = 1; verse <= 10; ++verse) lines += "#" + std::to_string(verse) + verseText;
      lines += "\n";
    }
    return lines;
  };
  const std::string plain = "恶人起初神创造天地，地是空虚混沌，渊面黑暗，神的灵运行在水面上。神说：要有光，就有了光。";
  const struct {
    const char* name;
    std::string corpus;
    int extend;
    bool parts;
  } cases[] = {
      {"verses with texts", corpus(plain), 1, true},
      {"links only", corpus(plain), 0, false},
      {"a short list", corpus(plain).substr(0, corpus(plain).find('\n') + 1), 1, false},
      {"texts with markup", corpus(plain + "<i>"), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(install.cfg() / "sys" / "hgbk.txt", c.corpus);
    clock.tick += 5000;
    Run("0", "恶人", "", c.extend);
    EXPECT_EQ(c.parts, !results.document.bodyParts.empty());
    const std::u16string& page = results.document.body->innerHtml;
    const std::vector<size_t>& starts = results.document.bodyParts;
    for (size_t i = 0; i < starts.size(); ++i) {
      ASSERT_LT(starts[i], page.size());
      if (i == 0) {
        EXPECT_EQ(0u, starts[i]);
        continue;
      }
      EXPECT_LT(starts[i - 1], starts[i]);
      EXPECT_EQ(u"<br>\r\n<a href=", page.substr(starts[i] - 6, 14)) << i;
    }
  }
}

// A verse mark's number is tagged as TagNumberedMarks tags it: its length
// follows from its value as the C library's atoi reads it, leading zeros
// and all, and a number too long for a long counts as -1.
// The time of the search goes in place of the first "msec" of the page:
// the summary's, else one the list holds, from a verse text or a book's
// name (the clock stands still: 0 ms).
TEST_F(Search, TheTimeGoesInPlaceOfTheFirstMsec) {
  std::string withoutMsec = Messages();
  withoutMsec.erase(withoutMsec.find("msec"), 4);
  const struct {
    const char* name;
    std::string config;
    const char* corpus;
    const char* shown;  // where the time went, and the "msec" left behind it
  } cases[] = {
      {"the summary's", "", "01001=#1恶人msec\n", "0毫秒共找到1处"},
      {"a verse text's", "CMPSTR=\"" + withoutMsec + "\"\r\n", "01001=#1恶人\n40001=#1恶人msec和msec\n",
       "</font>0和msec<br>"},
      {"a book's name", "CMPSTR=\"" + withoutMsec + "\"\r\nCNAME=msec,出\r\n", "01001=#1恶人\n",
       "<a href=01001>01:1</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install.WriteSettings(c.config);
    WriteFile(install.cfg() / "sys" / "hgbk.txt", c.corpus);
    clock.tick += 5000;
    const std::string body = Run("0", "恶人");
    EXPECT_NE(std::string::npos, body.find(c.shown)) << body;
    const size_t left = body.find("msec");
    EXPECT_TRUE(left == std::string::npos || left > body.find(c.shown)) << body;
  }
}

TEST_F(Search, VerseMarksWithOddNumbers) {
  const struct {
    const char* mark;
    const char* shown;
  } marks[] = {
      {"#7", "<s>7</s>甲"},
      {"#0012", "<s>00</s>12甲"},
      {"#1234", "<s>123</s>4甲"},
      {"#00000000000000000000000000000000000000123", "<s>000</s>00000000000000000000000000000000000123甲"},
      {"#99999999999999999999", "<s>9</s>9999999999999999999甲"},
  };
  std::string line = "01001=";
  for (const auto& m : marks) line += std::string(m.mark) + "甲恶人";
  WriteFile(install.cfg() / "sys" / "hgbk.txt", line + "\n");
  const std::string body = Run("0", "恶人");
  for (const auto& m : marks) EXPECT_NE(std::string::npos, body.find(m.shown)) << m.mark << "\n" << body;
}

}  // namespace
