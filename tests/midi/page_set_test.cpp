// The hymn, study, reference and map pages and the style sheet as the
// reader carries them: GBK text without a document type, the style sheet
// equal to the installation's copy, and the head each kind of page needs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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
