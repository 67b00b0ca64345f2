// The full-text search compared with a plain reference scan written here for
// clarity: every query of the tables is run through the component and its
// result page must list exactly the verses the reference finds, with the
// same verse texts and highlighting, and a summary with the same counts.
// Most queries run over the demo installation's whole Bible; a small corpus
// adds odd bytes (zero bytes, a "#" as the second byte of a character,
// lines without "=", lines out of book order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "component/Forzvq.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/clock.h"
#include "tests/fixed_clock.h"
#include "tests/search/installation.h"

#ifndef DEMO_CFG_DIR
#error "DEMO_CFG_DIR names the demo installation's cfg folder"
#endif

namespace {

using namespace u4test;

// ---------------------------------------------------------------------------
// The reference scan

// The length of the character at p: two bytes from a byte at or above 0x80.
size_t CharLength(const std::string& text, size_t p) {
  return static_cast<unsigned char>(text[p]) >= 0x80 ? 2 : 1;
}

// Whether text[p, p + m) takes part of a numeric character reference
// ("&#17217;", one character outside GBK) without taking all of it.
bool CutsReference(const std::string& text, size_t p, size_t m) {
  for (size_t r = text.find("&#"); r != std::string::npos; r = text.find("&#", r + 1)) {
    size_t end = text.find_first_not_of("0123456789", r + 2);
    if (end == r + 2 || end == std::string::npos || text[end] != ';') continue;
    ++end;
    bool overlaps = p < end && r < p + m;
    bool holds = p <= r && end <= p + m;
    if (overlaps && !holds) return true;
  }
  return false;
}

// Where word starts at a character of text, from `from` on, as a whole
// character or characters; npos if nowhere.
size_t FindAtCharacter(const std::string& text, const std::string& word, size_t from = 0) {
  for (size_t p = from; p < text.size(); p += CharLength(text, p))
    if (text.compare(p, word.size(), word) == 0 && !CutsReference(text, p, word.size())) return p;
  return std::string::npos;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, separator)) items.push_back(item);
  if (!text.empty() && text.back() == separator) items.push_back("");
  return items;
}

struct Query {
  const char* name;
  const char* range;
  const char* words;       // blanks between them
  const char* exclusions;  // "," between them
  int maxSearch;
};

struct Expected {
  int found = 0, excluded = 0;
  bool stopped = false;  // at a limit, with chapters of the range unread
  std::string listing;  // the result page after its summary
};

// The verse text with every word wrapped in red: at each character the
// first word that starts there.
std::string Marked(const std::string& text, const std::vector<std::string>& words) {
  std::string out;
  for (size_t p = 0; p < text.size();) {
    bool wrapped = false;
    for (const std::string& w : words) {
      if (text.compare(p, w.size(), w) == 0 && !CutsReference(text, p, w.size())) {
        out += "<font color=red>" + w + "</font>";
        p += w.size();
        wrapped = true;
        break;
      }
    }
    if (!wrapped) {
      out += text.substr(p, CharLength(text, p));
      p += CharLength(text, p);
    }
  }
  return out;
}

Expected Reference(const std::string& corpus, const std::vector<std::string>& shortNames, const Query& q) {
  static const char* const kRanges[][2] = {{"01", "39"}, {"40", "66"}, {"01", "05"}, {"06", "17"}, {"18", "22"},
                                           {"23", "39"}, {"40", "44"}, {"45", "65"}, {"66", "66"}};
  int range = std::atoi(q.range);
  std::string first = "01", last = "66";
  if (range <= -1 && range >= -9) first = kRanges[-range - 1][0], last = kRanges[-range - 1][1];
  std::string joined = q.words;
  for (char& c : joined)
    if (c == ' ') c = '+';
  std::vector<std::string> words = Split(joined, '+');
  std::vector<std::string> exclusions = Split(q.exclusions, ',');
  int limit = q.maxSearch < 0 ? 0 : q.maxSearch;

  Expected e;
  std::string key;
  std::vector<std::string> lines = Split(corpus, '\n');
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string book = line.substr(0, 2);
    if (book < first) continue;
    if (book > last) break;
    size_t equals = FindAtCharacter(line, "=");
    if (equals != std::string::npos) key = line.substr(0, equals);
    // The verses: from each "#" to the next; the "#" of a character
    // reference ("&#17217;") is none.
    std::vector<size_t> marks;
    for (size_t p = FindAtCharacter(line, "#"); p != std::string::npos; p = FindAtCharacter(line, "#", p + 1))
      if (p == 0 || line[p - 1] != '&') marks.push_back(p);
    for (size_t i = 0; i < marks.size(); ++i) {
      std::string verse = line.substr(marks[i], (i + 1 < marks.size() ? marks[i + 1] : line.size()) - marks[i]);
      bool all = !words.empty();
      for (const std::string& w : words) all = all && !w.empty() && FindAtCharacter(verse, w) != std::string::npos;
      if (!all) continue;
      ++e.found;
      bool excluded = false;
      for (const std::string& x : exclusions) excluded = excluded || (!x.empty() && FindAtCharacter(verse, x) != std::string::npos);
      if (excluded) {
        ++e.excluded;
        continue;
      }
      int b = std::atoi(book.c_str());
      std::string number = verse.substr(1, 3);
      number = number.substr(0, number.find_first_not_of("0123456789"));
      e.listing += "<a href=" + key + ">" + (b >= 1 && b <= 66 ? shortNames[b - 1] : "") +
                   std::to_string(std::atoi(key.c_str()) % 1000) + ":" + number + "</a> " + "<s>" + number + "</s>" +
                   Marked(verse.substr(1 + number.size()), words) + "<br>\r\n";
    }
    if (e.found > limit || e.found >= 8192) {
      for (size_t m = n + 1; m < lines.size() && !e.stopped; ++m) {
        std::string next = lines[m].substr(0, 2);
        if (next > last) break;
        e.stopped = next >= first;
      }
      break;
    }
  }
  return e;
}

// ---------------------------------------------------------------------------
// The component over an installation

class ReferenceScan : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClockSource(&clock);
    clock.tick = 100000;
    std::string ini = ReadFile(fs::path(DEMO_CFG_DIR) / "bible.ini");
    size_t at = ini.find("CNAME=") + 6;
    for (std::string name : Split(ini.substr(at, ini.find('\r', at) - at), ',')) {
      size_t stop = name.find("。");
      shortNames.push_back(name.substr(0, stop));
    }
    WriteFile(install.cfg() / "zvqpage.js", "");
  }
  void TearDown() override { SetClockSource(nullptr); }

  void UseCorpus(const std::string& corpus) {
    corpus_ = corpus;
    WriteFile(install.cfg() / "sys" / "hgbk.txt", corpus);
  }

  // The demo settings with that "MAXSEARCH".
  void WriteSettings(int maxSearch) {
    std::string ini = ReadFile(fs::path(DEMO_CFG_DIR) / "bible.ini");
    size_t at = ini.find("MAXSEARCH=") + 10;
    ini.replace(at, ini.find('\r', at) - at, std::to_string(maxSearch));
    WriteFile(install.cfg() / "bible.ini", ini);
  }

  // The page the search writes (text outside GBK, such as a lone first
  // byte, reads as the conversion gives it).
  // words16: the words as the page hands them over, when they are not the
  // query's words.
  std::u16string Search(const Query& q, const std::u16string& words16 = u"") {
    WriteSettings(q.maxSearch);
    if (!engine) engine = install.Engine();
    Bstr r(q.range), w(q.words), x(q.exclusions);
    BSTR typed = words16.empty() ? nullptr : SysAllocStringLen(words16.data(), static_cast<UINT>(words16.size()));
    engine->SearchWord(r, typed ? typed : static_cast<BSTR>(w), x, 1, &results, &caller);
    SysFreeString(typed);
    return results.document.body->innerHtml;
  }

  void Check(const Query& q, const std::u16string& words16 = u"") {
    SCOPED_TRACE(q.name);
    clock.tick += 5000;
    std::u16string body = Search(q, words16);
    Expected e = Reference(corpus_, shortNames, q);
    size_t summaryEnd = body.find(u"<br>") + 4;
    std::string summary = Gbk(body.substr(0, summaryEnd));
    EXPECT_EQ(0u, summary.find("共找到" + std::to_string(e.found) + "处：")) << summary;
    // A list cut short by a limit says so instead of "all listed".
    const std::string ending = (e.stopped ? (e.excluded ? "处可见。" : "。") + std::string("已达查找上限，只列出前面各章找到的。")
                                          : std::string("全部列出。")) +
                               "<br>";
    EXPECT_EQ(ending, summary.substr(summary.size() - std::min(summary.size(), ending.size()))) << summary;
    if (e.excluded) {
      EXPECT_NE(std::string::npos, summary.find("。其中" + std::to_string(e.excluded) + "处含有" + q.exclusions +
                                                "，余下" + std::to_string(e.found - e.excluded) + "处可见。"))
          << summary;
    }
    EXPECT_TRUE(GbkToUtf16(e.listing) == body.substr(summaryEnd)) << "the listing differs from the reference scan's";
  }

  FixedClock clock;
  Installation install;
  std::unique_ptr<Forzvq> engine;
  dom::FakeWindow results, caller;
  std::vector<std::string> shortNames;
  std::string corpus_;
};

TEST_F(ReferenceScan, DemoBible) {
  UseCorpus(ReadFile(fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt"));
  const Query queries[] = {
      {"two words", "0", "耶稣 彼得", "", 500},
      {"no hit", "0", "电脑", "", 500},
      {"stopped by MAXSEARCH", "0", "以色列", "", 500},
      {"every verse", "0", "以色列", "", 100000},
      {"exclusion", "0", "摩西 亚伦", "法老", 500},
      {"two exclusions", "0", "耶稣", "彼得,约翰", 500},
      {"everything excluded", "-9", "羔羊", "羊", 500},
      {"gospels and Acts", "-7", "耶稣 彼得", "", 500},
      {"old testament", "-1", "耶稣", "", 500},
      {"pentateuch", "-3", "亚伦", "", 500},
      {"revelation", "-9", "羔羊", "", 500},
      {"epistles", "-8", "恩典", "", 500},
      {"MAXSEARCH 0 ends after the first chapter with a hit", "0", "耶稣", "", 0},
      {"negative MAXSEARCH is 0", "-2", "彼得", "", -5},
      {"the 8,192 cap", "0", "的", "", 100000},
      // Characters whose bytes occur thousands of times across two others
      // (the second byte of one and the first byte of the next).
      {"straddled 模", "0", "模", "", 100000},
      {"straddled 担", "0", "担", "", 100000},
      {"straddled 亩 and 械", "0", "亩 械", "", 100000},
      {"a word ending in a straddled character", "0", "大模", "", 100000},
      {"three words", "0", "试 临 兄", "", 500},
      {"an empty word finds nothing", "0", " 恶人", "", 500},
      // The limit reached in the range's last chapter: the list is whole.
      {"MAXSEARCH reached in the last chapter", "-9", "众圣徒同在", "", 0},
      // The demo text writes the name itself; it holds no "　神".
      {"the name 上帝", "0", "上帝", "", 500},
      // Digits occur in the verse numbers, and in the references that stand
      // for characters outside GBK, which they must not match.
      {"a digit", "0", "9", "", 100000},
      {"two digits", "-2", "19", "", 100000},
      {"a digit and a character", "0", "9 子", "", 100000},
  };
  for (const Query& q : queries) Check(q);
}

// A digit matches the verse numbers that hold it, never the digits of a
// character reference, and the verse numbers of the listing stay whole.
TEST_F(ReferenceScan, DigitsAndVerseNumbers) {
  UseCorpus("10002=#9甲#19乙#23他用&#17217;子#29丙\n66001=#9约翰9人\n");
  Check({"a digit", "0", "9", "", 500});
  std::string body = Gbk(results.document.body->innerHtml);
  EXPECT_EQ(0u, body.find("共找到4处：")) << body;
  EXPECT_EQ(std::string::npos, body.find("撒下2:23")) << body;
  for (const char* shown : {"<s>9</s>甲", "<s>19</s>乙", "<s>29</s>丙", "<s>9</s>约翰<font color=red>9</font>人"})
    EXPECT_NE(std::string::npos, body.find(shown)) << shown << "\n" << body;
  EXPECT_EQ(std::string::npos, body.find("#")) << body;

  // Over the whole demo Bible: every verse whose number holds a 9, and no
  // other.
  UseCorpus(ReadFile(fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt"));
  Check({"a digit over the Bible", "0", "9", "", 100000});
  EXPECT_EQ(0u, Gbk(results.document.body->innerHtml).find("共找到2695处："))
      << Gbk(results.document.body->innerHtml).substr(0, 80);
}

// The five characters outside GBK stand in the corpus as numeric character
// references; a word typed with such a character finds the verses that hold
// it, and the results show the character (the reference stays whole).
TEST_F(ReferenceScan, CharactersOutsideGbk) {
  const std::string corpus = ReadFile(fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt");
  UseCorpus(corpus);
  struct Typed {
    Query query;            // its words as the corpus writes them
    std::u16string words;   // as typed
    int verses;
  } rows[] = {
      {{"tassels", "0", "&#17217;子", "", 500}, u"\u4341\u5B50", 8},
      {{"wormwood, a character beyond U+FFFF", "0", "茵&#176671;", "", 500}, u"\u8335\U0002B21F", 9},
      {{"alone", "0", "&#166996;", "", 500}, u"\U00028C54", 1},
      {{"two words", "0", "火 &#148466;", "", 500}, u"\u706B \U000243F2", 3},
      {{"two in one verse", "0", "&#177642;", "", 500}, u"\U0002B5EA", 1},
  };
  for (const Typed& t : rows) {
    Check(t.query, t.words);
    std::u16string body = results.document.body->innerHtml;
    // Every listed verse holds the character's reference whole.
    int listed = 0;
    for (size_t p = body.find(u"<a href="); p != std::u16string::npos; p = body.find(u"<a href=", p + 1)) ++listed;
    EXPECT_EQ(t.verses, listed) << t.query.name;
    EXPECT_EQ(std::u16string::npos, body.find(u"&<s>")) << t.query.name;
    EXPECT_NE(std::u16string::npos, body.find(GbkToUtf16(Split(t.query.words, ' ').back()))) << t.query.name;
  }
  // No reference lost its "#" in the corpus.
  EXPECT_EQ(25, static_cast<int>(std::count(corpus.begin(), corpus.end(), '&')));
  for (size_t p = corpus.find('&'); p != std::string::npos; p = corpus.find('&', p + 1))
    EXPECT_EQ('#', corpus[p + 1]);
}

// 上帝 is looked for as such in a text that writes the name itself, and as
// "　神" in one that writes the name that way.
TEST_F(ReferenceScan, TheNameOfGod) {
  UseCorpus(ReadFile(fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt"));
  Check({"written 上帝", "0", "上帝", "", 500});
  std::u16string body = results.document.body->innerHtml;
  for (const char* label : {">利18:21<", ">路4:4<"}) EXPECT_NE(std::u16string::npos, body.find(GbkToUtf16(label)));
  EXPECT_EQ(0u, Gbk(body).find("共找到11处：上帝"));

  UseCorpus("01001=#1起初　神创造天地。#2　神的灵运行在水面上。\n03018=#21不可亵渎你上帝的名。\n");
  clock.tick += 5000;
  Search({"written 　神", "0", "上帝", "", 500});
  body = results.document.body->innerHtml;
  EXPECT_EQ(0u, Gbk(body).find("共找到2处：　神全部列出。<br><a href=01001>创1:1</a>"));
}

TEST_F(ReferenceScan, OddBytes) {
  UseCorpus(std::string("00999=#1恶人不在书卷里\n") + "01001=#1起初神造恶人。#2地\xB6#3是恶人\n" +
            std::string("01002=#1恶人\0的子孙\r\r\n", sizeof "01002=#1恶人\0的子孙\r\r\n" - 1) + "\n\r\n0\n" +
            "01003#1恶人没有等号\n" + "01004\xB6=#1恶人等号在字里\n" + "02001=#1恶人\xB6\n" +
            "02002=#1恶人\xB6\xB6\xB6#2恶人兄\n" + "19119=#1恶人#2义人\n" + "0\xB6=#1恶人\n" + "40001=#1恶人\n" +
            "41001=#1恶人不在顺序里\n" + "66001=#1恶人\n" + "6a001=#1恶人\n" + "66002=#1恶人没有行尾");
  const Query queries[] = {
      {"every line", "0", "恶人", "", 500},
      {"old testament", "-1", "恶人", "", 500},
      {"after the range's end nothing is read", "-7", "恶人", "", 500},
      {"with an exclusion", "0", "恶人", "兄,子", 500},
      {"MAXSEARCH 2", "0", "恶人", "", 2},
  };
  for (const Query& q : queries) Check(q);
}

TEST_F(ReferenceScan, ASearchWithinASecondOfTheLastDoesNothing) {
  UseCorpus(ReadFile(fs::path(DEMO_CFG_DIR) / "sys" / "hgbk.txt"));
  Check({"first", "-9", "羔羊", "", 500});
  std::u16string shown = results.document.body->innerHtml;
  clock.tick += 999;
  Search({"too soon", "0", "耶稣", "", 500});
  EXPECT_EQ(shown, results.document.body->innerHtml);
  clock.tick += 1;
  Search({"a second later", "0", "耶稣", "", 500});
  EXPECT_NE(shown, results.document.body->innerHtml);
}

}  // namespace
