// Rules of the reader that need no window: saved selections, window
// placement, settings values, scripts run in pages, the page set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "page_resources.h"
#include "page_tables.h"
#include "page_view.h"
#include "shell_state.h"

namespace fs = std::filesystem;

TEST(DefaultPage, ParsesFourNumbers) {
  struct Case {
    const char* text;
    int want[4];
  } cases[] = {
      {"2,10,5", {2, 10, 5, 0}},
      {"1,23,4,7", {1, 23, 4, 7}},
      {"3", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"4,,9", {4, 0, 9, 0}},
      {"x,1", {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    int sel[4] = {9, 9, 9, 9};
    ParseDefaultPage(c.text, sel);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sel[i], c.want[i]) << c.text << " #" << i;
  }
}

TEST(WindowPlacement, OneOrLessTakesTheDefault) {
  struct Case {
    int l, t, r, b;
    PlacementRect want;
  } cases[] = {
      {1, 1, 1, 1, {0, 0, 700, 400}},          // every key missing
      {-8, -8, 1288, 1032, {0, 0, 1288, 1032}},  // a maximised window's rectangle
      {2, 30, 650, 450, {2, 30, 650, 450}},
      {0, 5, -3, 0, {0, 5, 700, 400}},
  };
  for (const Case& c : cases) {
    PlacementRect r = PlacementFromValues(c.l, c.t, c.r, c.b);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

TEST(InfoWindowPercent, TruncatesTowardZero) {
  EXPECT_EQ(InfoWindowPercentOf("0.55"), 55);
  EXPECT_EQ(InfoWindowPercentOf("0.29"), 28);
  EXPECT_EQ(InfoWindowPercentOf("0.57"), 56);
  EXPECT_EQ(InfoWindowPercentOf("0.58"), 57);
  EXPECT_EQ(InfoWindowPercentOf(""), 0);
}

TEST(OpenScript, KeysOfBooksAndPages) {
  std::string bang68(68, '!');
  std::string psalms = bang68;
  psalms[19] = static_cast<char>(36);
  psalms[67] = static_cast<char>(34);
  std::string genesis3 = bang68;
  genesis3[1] = static_cast<char>(32 + 3);
  struct Case {
    const char* page;
    bool bookDefault;
    std::string bookPage;
    const char* key;
    bool reset;
  } cases[] = {
      {"01", false, "", "01001", false},
      {"19", false, psalms, "19001", false},
      {"19", true, psalms, "19097", false},
      {"01", true, genesis3, "01003", false},
      {"01", true, "", "01001", true},
      {"19", true, std::string(30, '!'), "19001", true},  // too short for Psalms
      {"66", true, std::string(66, '"'), "66001", true},  // too short for book 66
      {"chaord.htm", true, "", "chaord.htm", false},
      {"", false, "", "", false},
  };
  for (const Case& c : cases) {
    bool reset = false;
    std::string script = BuildOpenScript(c.page, c.bookDefault, c.bookPage, &reset);
    std::string want = std::string("if(typeof(fso)!=\"undefined\")fso.openchahtm(\"") + c.key +
                       "\",-2,\"Veltari圣经\");";
    EXPECT_EQ(script, want) << c.page;
    EXPECT_EQ(reset, c.reset) << c.page;
  }
}

TEST(Toggles, FlagsAndFrames) {
  EXPECT_EQ(ToggledValue(0), 1);
  EXPECT_EQ(ToggledValue(1), 0);
  EXPECT_EQ(ToggledValue(-2), -1);
  EXPECT_EQ(ToggledValue(5), 0);
  // Frames word: the last shown frame stays.
  EXPECT_EQ(SwitchedHob(9, 1), 9);
  EXPECT_EQ(SwitchedHob(15, 1), 14);
  EXPECT_EQ(SwitchedHob(14, 1), 15);
  EXPECT_EQ(SwitchedHob(10, 2), 10);
  EXPECT_EQ(SwitchedHob(12, 2), 14);
}

TEST(SearchScript, WordsBecomeOneStringLiteral) {
  EXPECT_EQ(BuildSearchScript("基督教"),
            "var fs=new ActiveXObject(\"zendorix.zvq\");fs.SearchWord(\"0\",\"基督教\",\"\",1,"
            "window);fs=null;");
  std::string script = BuildSearchScript("a\"b\\c\nd");
  EXPECT_NE(script.find("\"a\\\"b\\\\c\\nd\""), std::string::npos) << script;
}

TEST(PageSet, NamesMatchWithoutRegardToCase) {
  for (const char* name : {"pendrik.htm", "PENDRIK.HTM", "Note.htm", "searchrst.htm", "zvqpage.js",
                           "chaord.htm", "oldhis.htm ", "note.png"})
    EXPECT_NE(FindPageResource(name), nullptr) << name;
  EXPECT_EQ(FindPageResource("missing.htm"), nullptr);
  EXPECT_EQ(FindPageResource(""), nullptr);
  EXPECT_STREQ(PageMimeType("ZVQPAGE.JS"), "text/javascript");
  EXPECT_STREQ(PageMimeType("oldhis.htm "), "text/html");
}

TEST(PageSet, EveryPageOfTheBibleTableExists) {
  // The pages the Bible table and the entry pages name are all built in.
  for (int r = 0; r < 78; ++r) {
    std::string page = BibleTable[r].page;
    if (page.size() == 2) page = "pendrik.htm";
    EXPECT_NE(FindPageResource(page), nullptr) << r << " " << page;
  }
}

TEST(PageTables, HeadersAndCounts) {
  EXPECT_EQ(TableId(BibleTable), 1);
  EXPECT_EQ(TableId(StudyTable), 2);
  EXPECT_EQ(TableId(ReferTable), 3);
  EXPECT_EQ(TableId(PsmTable), 4);
  EXPECT_STREQ(TableRootPage(BibleTable), "chaord.htm");
  EXPECT_STREQ(BibleTable[23].page, "19");
  EXPECT_STREQ(BibleTable[77].page, "66");
  EXPECT_STREQ(BibleTable[8].page, "oldhis.htm ");
  EXPECT_STREQ(ReferTable[17].page, "tu15.htm");
  EXPECT_STREQ(PsmTable[87].page, "M086.htm");
  EXPECT_STREQ(PsmTable[129].page, "m47.htm");
  EXPECT_STREQ(PsmTable[131].page, "q873.htm");
  EXPECT_STREQ(PsmTable[182].page, "s300.htm");
  EXPECT_STREQ(StudyTable[79].page, "revorvi.htm");
  EXPECT_EQ(TableInfoById(4)->count, 183);
}

// "bible.ini" through the shell's helpers, in a tree made by the test.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("shell_ini_" + std::to_string(getpid()));
    fs::create_directories(root_ / "cfg");
    InitShellPaths(root_.string());
  }
  void TearDown() override { fs::remove_all(root_); }
  void WriteIni(const std::string& text) {
    std::ofstream(root_ / "cfg" / "bible.ini", std::ios::binary) << text;
  }
  std::string ReadIni() {
    std::ifstream in(root_ / "cfg" / "bible.ini", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path root_;
};

TEST_F(IniTest, PathsFollowTheWorkingFolder) {
  EXPECT_EQ(g_pszCfgDir, root_.string() + "/cfg/");
  EXPECT_EQ(g_pszIniPath, root_.string() + "/cfg/bible.ini");
}

TEST_F(IniTest, MissingFileReadsOneAndEmpty) {
  EXPECT_EQ(ReadIniInt("config", "HOB"), 1);
  EXPECT_EQ(ReadIniString("config", "DEFAULTPAGE"), "");
  PlacementRect r = ReadWindowPlacement();
  EXPECT_EQ(r.right, 700);
  EXPECT_EQ(r.bottom, 400);
  ReadDefaultPage();
  EXPECT_EQ(g_nActiveTable, 0);
}

TEST_F(IniTest, DefaultPageFromTheFile) {
  WriteIni("[config]\r\nDEFAULTPAGE=2,10,5\r\n");
  ReadDefaultPage();
  EXPECT_EQ(g_nActiveTable, 2);
  EXPECT_EQ(g_nTableSel[1], 10);
  EXPECT_EQ(g_nTableSel[2], 5);
  EXPECT_EQ(g_nTableSel[3], 0);
}

TEST_F(IniTest, LongValuesAreReadWholeAndWrittenBackWhole) {
  std::string equate;
  for (int i = 0; i < 40; ++i) equate += "usr\\text" + std::to_string(i) + ",";
  ASSERT_GT(equate.size(), 300u);
  WriteIni("[config]\r\nEQUATEFILE=" + equate + "\r\nHOB=256\r\n");
  EXPECT_EQ(ReadIniString("config", "EQUATEFILE"), equate);
  WriteIniString("config", "EQUATEFILE", ReadIniString("config", "EQUATEFILE"));
  EXPECT_EQ(ReadIniString("config", "EQUATEFILE"), equate);
  EXPECT_NE(ReadIni().find("EQUATEFILE=" + equate + "\r\n"), std::string::npos);
}

TEST_F(IniTest, WritesChangeOnlyTheirValue) {
  WriteIni("; kept\r\n[config]\r\nHOB=256\r\nUSEGBK=0\r\n[WINDOWPLACEMENT]\r\nLEFT=5\r\n");
  WriteWindowPlacementValue("RIGHT", 640);
  WriteIniInt("config", "USEGBK", 1);
  std::string text = ReadIni();
  EXPECT_NE(text.find("; kept\r\n"), std::string::npos);
  EXPECT_NE(text.find("USEGBK=1"), std::string::npos);
  EXPECT_NE(text.find("HOB=256"), std::string::npos);
  EXPECT_EQ(ReadIniInt("WINDOWPLACEMENT", "RIGHT"), 640);
  EXPECT_EQ(ReadIniInt("WINDOWPLACEMENT", "LEFT"), 5);
}
