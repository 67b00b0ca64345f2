// The demo installation the build lays out: the Bible text converted from
// the USFX source, its index (the same bytes the setup tool writes), and the
// settings file with every key in its documented form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/render/files.h"

namespace {

namespace fs = std::filesystem;
using render_files::ReadBytes;

const fs::path kDemo = DEMO_CFG_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DemoData, BibleTextHasEveryChapterAndVerse) {
  std::string text = ReadBytes(kDemo / "sys/veltaribook.txt");
  int chapters = 0, verses = 0, bookPages = 0, lf = 0, crlf = 0;
  const std::regex chapterKey("[0-9]{5}:=\r");
  for (const std::string& line : Lines(text)) {
    ++lf;
    if (!line.empty() && line.back() == '\r') ++crlf;
    if (std::regex_match(line, chapterKey)) ++chapters;
    else if (line.size() == 10 && line.compare(5, 5, "2j:=\r") == 0) ++bookPages;
    else if (!line.empty() && line[0] == '$') ++verses;
  }
  EXPECT_EQ(1189, chapters);
  EXPECT_EQ(31100, verses);
  EXPECT_EQ(66, bookPages);
  EXPECT_EQ(lf, crlf);
  // The characters GBK cannot hold stand as character references.
  size_t references = 0;
  for (size_t p = text.find("&#"); p != std::string::npos; p = text.find("&#", p + 2)) ++references;
  EXPECT_EQ(25u, references);
  // A chapter with notes: marks in the verses, footnotes after a heading.
  size_t genesis4 = text.find("01004:=\r\n");
  std::string record = text.substr(genesis4, text.find("01005:=", genesis4) - genesis4);
  EXPECT_NE(std::string::npos, record.find("该隐`1，便说"));
  EXPECT_NE(std::string::npos, record.find("'e小注_\r\n<small style=font-weight:normal>~1就是得的意思_\r\n~2"));
  EXPECT_NE(std::string::npos, record.find("_\r\n</small>'f\r\n"));
  EXPECT_EQ(std::string::npos, record.find("〔"));
}

TEST(DemoData, SearchCorpusHoldsVerseTextOnly) {
  // Proverbs 10 has a footnote; its corpus line ends with the last verse.
  std::string corpus = ReadBytes(kDemo / "sys/hgbk.txt");
  size_t start = corpus.find("20010=#1");
  ASSERT_NE(std::string::npos, start);
  std::string line = corpus.substr(start, corpus.find('\n', start) - start);
  const std::string lastVerse = "#32\xD2\xE5\xC8\xCB";  // "#32" + GBK of the verse's first two characters
  ASSERT_NE(std::string::npos, line.find(lastVerse));
  const std::string end = "\xBB\xB0\xA1\xA3";  // the verse's closing characters
  EXPECT_EQ(line.size() - end.size(), line.rfind(end));
  EXPECT_EQ(std::string::npos, line.find("\xD4\xAD\xCE\xC4\xD7\xF7"));  // the footnote's words
}

TEST(DemoData, IndexIsTheOneTheSetupToolBuilds) {
  char pattern[] = "/tmp/render-index-XXXXXX";
  fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "cfg/sys");
  fs::copy_file(kDemo / "bible.ini", root / "cfg/bible.ini");
  fs::copy_file(kDemo / "sys/veltaribook.txt", root / "cfg/sys/veltaribook.txt");
  std::string command = "cd '" + root.string() + "' && PENDRIK_REGISTRY='" + (root / "registry").string() +
                        "' HOME='" + root.string() + "' '" + KALVEX_PATH +
                        "' -q -buildinx 'sys\\veltaribook' </dev/null >/dev/null 2>&1";
  ASSERT_EQ(0, std::system(command.c_str()));
  std::string built = ReadBytes(root / "cfg/sys/veltaribook.inx");
  std::string shipped = ReadBytes(kDemo / "sys/veltaribook.inx");
  // Chapters, book pages, the start page, the preface and section introductions, the end.
  EXPECT_EQ(1189u * 8 + 66 * 13 + 13 + 10 * 13 + 5, shipped.size());
  EXPECT_TRUE(built == shipped);
  fs::permissions(root / "cfg/sys/veltaribook.inx", fs::perms::owner_all);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

TEST(DemoData, EveryEntryPageHasItsRecord) {
  std::string index = ReadBytes(kDemo / "sys/veltaribook.inx");
  for (const char* key : {"0000000", "000000b", "000000c", "010001z", "060001z", "180001z", "230001z",
                          "400000b", "400001z", "450001z", "580001z"})
    EXPECT_NE(std::string::npos, index.find(std::string(key) + ":=")) << key;
}

TEST(DemoData, SettingsHoldEveryKey) {
  std::string ini = ReadBytes(kDemo / "bible.ini");
  const char* keys[] = {
      "READMODEL", "SONGWIDTH", "SCROLLSPEED", "USEGBK", "ISNOPAD", "EXTENDNOTE", "MAXSEARCH",
      "OPENDELAYTIME", "CLOSEDELAYTIME", "CLASSIC", "SUBSTITUTE", "LNKOR", "MSGMODE", "NOSPIRT",
      "BOOKPAGE", "DEFAULTPAGE", "DEFAULT", "BOOKDEFAULT", "HOB", "DELVESONG", "TABLETDWIDTH",
      "CSSBGCOLOR", "CSSCOLOR", "LANGUAGE", "TXTSYSPTH", "SEARCH", "EXCLUSIVE", "CNAME", "SYSKEY",
      "EQUATEFILE", "MAXWINDOWWIDTH", "FIXHIGHT", "TUPER", "WRITER", "CCNAME", "CMPSTR", "WORD_GB2",
      "WORD_GBK", "TU10", "PPTBGC", "PPTFWC", "PPTADD", "PPTSUB", "PPTMIN", "PPTMAX", "PPTLNHGT",
      "PPTFTSIZE", "PPTLEFT", "PPTTOP", "PPTWIDTH", "PPTHEIGHT", "MODE", "PPTFAMILY", "LEFT", "TOP",
      "RIGHT", "BOTTOM", "WRITOR", "NONOTE", "MKCOLOR", "MENU1"};
  for (const char* key : keys) EXPECT_NE(std::string::npos, ini.find(std::string("\n") + key + "=")) << key;
  for (const char* section : {"[config]", "[PPTMODE]", "[WINDOWPLACEMENT]", "[INX]", "[NOTE]", "[MENUS]"})
    EXPECT_NE(std::string::npos, ini.find(section)) << section;
  // The whole-text search takes the first match: the short keys come first.
  EXPECT_LT(ini.find("CNAME="), ini.find("CCNAME="));
  EXPECT_LT(ini.find("SEARCH="), ini.find("MAXSEARCH="));
  // Five bytes per book, 66 books; at least 84 messages.
  size_t cname = ini.find("\nCNAME=") + 7;
  EXPECT_EQ(66u * 5 - 1, ini.find("\r\n", cname) - cname);
  size_t cmpstr = ini.find("CMPSTR=\"") + 8;
  std::string messages = ini.substr(cmpstr, ini.find('"', cmpstr) - cmpstr);
  EXPECT_GE(std::count(messages.begin(), messages.end(), ','), 84);
  EXPECT_EQ(68u, ini.find("\r\n", ini.find("BOOKPAGE=")) - ini.find("BOOKPAGE=") - 9);
  for (const std::string& line : Lines(ini)) EXPECT_EQ('\r', line.back()) << line;
}

}  // namespace
