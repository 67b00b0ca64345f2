// The hymn, study, reference and map pages and the style sheet as the
// reader carries them: GBK text without a document type, the style sheet
// equal to the installation's copy, the head each kind of page needs, the
// words and openings the hymns sing, and names and citations as the Bible
// text has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/text/gbk.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Page(const std::string& name) {
  std::string bytes = ReadFile(std::string(PAGES_DIR) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return GbkToUtf8(bytes);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(PageSet, StyleSheetResourceEqualsTheInstalledCopy) {
  for (const char* pair : {"BIBLE.CSS|bible.css", "ZVQPAGE.JS|zvqpage.js"}) {
    std::string names(pair);
    std::string page = names.substr(0, names.find('|')), installed = names.substr(names.find('|') + 1);
    EXPECT_EQ(ReadFile(std::string(PAGES_DIR) + "/" + page), ReadFile(std::string(DEMO_CFG_DIR) + "/" + installed))
        << page;
  }
  std::string resource = GbkToUtf8(ReadFile(std::string(PAGES_DIR) + "/BIBLE.CSS"));
  EXPECT_TRUE(Has(resource, ".td2,.td4,.td6{") && Has(resource, "display:none"));
}

TEST(PageSet, EachKindOfPageHasItsHead) {
  struct Case {
    const char* name;
    bool styleSheet, pageScript, charset;
  } cases[] = {
      {"M001.HTM", false, false, false},   {"M002.HTM", false, false, false},
      {"JDML01.HTM", true, true, true},    {"DELVEPSMINTRO.HTM", true, true, true},
      {"REVORVI.HTM", true, true, true},   {"APPENDIX1.HTM", true, true, true},
      {"APPENDIX3.HTM", true, false, true}, {"APPENDIX5.HTM", true, false, true},
      {"APPENDIX7.HTM", true, true, true}, {"MAPADDR03.HTM", true, true, true},
      {"ONLINEHELP.HTM", false, false, true}, {"SPECIALTY.HTM", false, false, true},
      {"TU01.HTM", false, true, false},    {"TU15.HTM", false, true, false},
  };
  for (const Case& c : cases) {
    std::string page = Page(c.name);
    EXPECT_FALSE(Has(page, "<!") || Has(page, "<!DOCTYPE")) << c.name;
    EXPECT_EQ(c.styleSheet, Has(page, "href=\"bible.css\"")) << c.name;
    EXPECT_EQ(c.pageScript, Has(page, "src=\"zvqpage.js\"")) << c.name;
    EXPECT_EQ(c.charset, Has(page, "content=\"text/html; charset=gb2312\"")) << c.name;
  }
}

TEST(PageSet, HymnPagesWriteThePlayerAndMapPagesCallLinkmap) {
  std::string hymn = Page("M002.HTM");
  EXPECT_TRUE(Has(hymn, "<script src=\"playstr.js\"></script>"));
  EXPECT_TRUE(Has(hymn, "document.write(playstr(\"M002.MID\",1));"));
  EXPECT_TRUE(Has(hymn, "i {font-style:normal; font-family:JianPu}"));
  EXPECT_TRUE(Has(hymn, "\u2488"));  // the first verse's numbered character
  EXPECT_TRUE(Has(Page("TU09.HTM"), "<title>图9:耶稣时代的耶路撒冷</title>"));
  EXPECT_TRUE(Has(Page("TU12.HTM"), "fso.linkmap(\"1211-1\");"));
  EXPECT_TRUE(Has(Page("MAPADDR03.HTM"), "<a href=\"tu10.htm#10A6\">10A6</a>"));
  EXPECT_TRUE(Has(Page("APPENDIX7.HTM"), "<a href=\"40003\">"));
  EXPECT_TRUE(Has(Page("DELVEPSMINTRO.HTM"), "<bgsound src=\"cfg/0102.mid\" loop=5>"));
  EXPECT_TRUE(Has(Page("JDML01.HTM"), "\\\u3000神|"));
}

namespace {

// The text of a page as a reader sees it: the markup left out.
std::string Words(const std::string& page) {
  std::string out;
  bool inTag = false;
  for (char c : page) {
    if (c == '<') inTag = true;
    if (!inTag) out += c;
    if (c == '>') inTag = false;
  }
  return out;
}

// The Chinese characters of a text alone.
std::string HanOnly(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t length = (text[at] & 0x80) == 0 ? 1 : (text[at] & 0xE0) == 0xC0 ? 2 : (text[at] & 0xF0) == 0xE0 ? 3 : 4;
    std::string ch = text.substr(at, length);
    if (length == 3 && ch >= "\u4e00" && ch <= "\u9fff") out += ch;
    at += length;
  }
  return out;
}

// Every piece of a text between `open` and the next `close`.
std::vector<std::string> Between(const std::string& text, const std::string& open, const std::string& close) {
  std::vector<std::string> pieces;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    at += open.size();
    size_t end = text.find(close, at);
    if (end == std::string::npos) break;
    pieces.push_back(text.substr(at, end - at));
    at = end + close.size();
  }
  return pieces;
}

// The stanzas of a hymn page by their numbered character, from the lyric
// rows (the character, then a cell under each note), read in order.
std::map<std::string, std::string> Stanzas(const std::string& page) {
  std::map<std::string, std::string> stanzas;
  for (const std::string& row : Between(page, "<tr><td>", "</tr>")) {
    size_t close = row.find("</td>");
    std::string mark = row.substr(0, close);
    if (close == std::string::npos || mark.empty() || mark.find('<') != std::string::npos) continue;
    stanzas[mark] += Words(row.substr(close));
  }
  return stanzas;
}

// The notation of a page's first music line, its cells joined by blanks.
std::string FirstMusicLine(const std::string& page) {
  std::vector<std::string> rows = Between(page, "<tr><td></td>", "</tr>");
  if (rows.empty()) return std::string();
  std::string out;
  for (const std::string& cell : Between(rows[0], "<i>", "</i>")) out += (out.empty() ? "" : " ") + cell;
  return out;
}

// The names of the page set's hymn pages.
std::vector<std::string> HymnPages() {
  std::vector<std::string> names;
  static const std::regex hymn("(M\\d+|S\\d+|Q\\d+)\\.HTM");
  for (const auto& entry : std::filesystem::directory_iterator(PAGES_DIR))
    if (std::regex_match(entry.path().filename().string(), hymn)) names.push_back(entry.path().filename());
  return names;
}

}  // namespace

TEST(HymnWords, VerseTextInRoundBracketsIsSung) {
  struct Case {
    const char* page;
    const char* words;
  } cases[] = {
      {"M001.HTM", "我为这福音的奥秘作了带锁链的使者"}, {"M01.HTM", "我为这福音的奥秘作了带锁链的使者"},
      {"M010.HTM", "这细麻衣就是圣徒所行的义"},       {"M10.HTM", "这细麻衣就是圣徒所行的义"},
      {"M015.HTM", "这细麻衣就是圣徒所行的义"},       {"M15.HTM", "这细麻衣就是圣徒所行的义"},
      {"M033.HTM", "以马内利繙出来就是神与我们同在"}, {"M060.HTM", "他楼上的窗户开向耶路撒冷"},
      {"M29.HTM", "他楼上的窗户开向耶路撒冷"},
  };
  for (const Case& c : cases) {
    std::string sung;
    for (const auto& [mark, words] : Stanzas(Page(c.page))) sung += HanOnly(words);
    EXPECT_TRUE(Has(sung, c.words)) << c.page;
  }
  // A psalm's heading and the translators' notes stay unsung.
  EXPECT_FALSE(Has(Words(Page("M074.HTM")), "大卫的诗"));
  EXPECT_FALSE(Has(Words(Page("M002.HTM")), "原文作摔跤"));
}

TEST(HymnWords, EveryStanzaEndsWhereASentenceEnds) {
  std::vector<std::string> pages = HymnPages();
  EXPECT_EQ(179u, pages.size());
  for (const std::string& name : pages) {
    std::map<std::string, std::string> stanzas = Stanzas(Page(name));
    EXPECT_FALSE(stanzas.empty()) << name;
    for (const auto& [mark, words] : stanzas) {
      std::string last = words.substr(words.size() >= 3 ? words.size() - 3 : 0);
      EXPECT_TRUE(last == "。" || last == "！" || last == "？") << name << " stanza " << mark << " ends " << last;
    }
  }
  // The stanza that stopped on "却不在其中；" now goes on to the fire.
  EXPECT_TRUE(Has(Stanzas(Page("M007.HTM")).rbegin()->second, "却不在其中；地震后有火，"));
}

TEST(HymnWords, EachTuneOpensWithItsOwnOpeningPhrase) {
  struct Case {
    const char* page;  // the first hymn of each public-domain tune
    const char* opening;
  } cases[] = {
      {"M001.HTM", "3 3 4 5 | 5 4 3 2 | 1 1 2 3 | 3. 2q 2 - |"},
      {"M003.HTM", "1 1 5 5 | 6 6 5 - | 4 4 3 3 | 2 2 1 - |"},
      {"M006.HTM", "5l | 1 - 3q 1q | 3 - 2 | 1 - 6l | 5l - 5l |"},
  };
  for (const Case& c : cases) {
    std::string line = FirstMusicLine(Page(c.page));
    EXPECT_EQ(0u, line.find(c.opening)) << c.page << ": " << line;
  }
}

TEST(PageSet, PagesWriteNamesAndCitationsAsTheBibleTextHasThem) {
  struct Case {
    const char* page;
    const char* absent;
  } cases[] = {
      {"APPENDIX7.HTM", "约旦"},   // the text writes 约但
      {"RUNAWAY.HTM", "城门常开"},  // which 申19:3 does not say
      {"RUNAWAY.HTM", "[民35:25]"},  // the return home is 民35:28
  };
  for (const Case& c : cases) EXPECT_FALSE(Has(Page(c.page), c.absent)) << c.page << ": " << c.absent;
  EXPECT_TRUE(Has(Page("APPENDIX7.HTM"), "约但河"));
  EXPECT_TRUE(Has(Page("RUNAWAY.HTM"), "才可以回到他所得为业之地”[民35:28]"));
}
