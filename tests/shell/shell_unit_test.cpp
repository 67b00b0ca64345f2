// Rules of the reader that need no window: saved selections, window
// placement, settings values, scripts run in pages, the page set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cfg_pane.h"
#include "layout_file.h"
#include "main_frame.h"
#include "notes_transfer.h"
#include "page_request.h"
#include "page_resources.h"
#include "page_tables.h"
#include "page_view.h"
#include "shell_state.h"

#include <glib.h>

#include "platform/web/webhost.h"

namespace fs = std::filesystem;

// The first number is the active table, the others the records of tables 1 to 3. A missing field,
// an empty one or one that is no number gives 0, as in "4,,9". A lone "3" without a comma gives 0
// in the first place too.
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
    // Filled with 9 so that a place the parser leaves unwritten shows up as a failure.
    int sel[4] = {9, 9, 9, 9};
    ParseDefaultPage(c.text, sel);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sel[i], c.want[i]) << c.text << " #" << i;
  }
}

// Each edge is judged alone. A left or top of 1 or less becomes 0, a right or bottom of 1 or less
// becomes 700 or 400. So -8, -8, 1288, 1032 keeps its far corner while its near corner moves to 0,
// 0.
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

// The fraction is multiplied by 100 in binary floating point and cut, not rounded: 0.29 * 100 is
// slightly less than 29 and gives 28, while 0.55 * 100 comes out slightly above 55 and gives 55.
// Rounding here would change the values expected for 0.29, 0.57 and 0.58.
TEST(InfoWindowPercent, TruncatesTowardZero) {
  EXPECT_EQ(InfoWindowPercentOf("0.55"), 55);
  EXPECT_EQ(InfoWindowPercentOf("0.29"), 28);
  EXPECT_EQ(InfoWindowPercentOf("0.57"), 56);
  EXPECT_EQ(InfoWindowPercentOf("0.58"), 57);
  EXPECT_EQ(InfoWindowPercentOf(""), 0);
}

// The saved text holds the chapter of book n in its character n, as the chapter plus 32: character
// 1 set to 35 opens Genesis at 01003, and '!' (33) stands for chapter 1. Psalms also depends on
// character 67, so its text must have 68 characters.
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
  // The saved text counts only when bookDefault is set; without it Psalms opens at 19001 in spite
  // of its saved chapter. With it, a text too short for the book opens chapter 1 and asks for a
  // reset. The 66 quotation marks end at index 65, so book 66 finds none and gets 66001, not the
  // chapter 2 that the mark would mean. A page that is no book number goes into the script
  // unchanged.
  for (const Case& c : cases) {
    bool reset = false;
    std::string script = BuildOpenScript(c.page, c.bookDefault, c.bookPage, &reset);
    std::string want = std::string("if(typeof(fso)!=\"undefined\")fso.openchahtm(\"") + c.key +
                       "\",-2,\"Veltari圣经\");";
    EXPECT_EQ(script, want) << c.page;
    EXPECT_EQ(reset, c.reset) << c.page;
  }
}

// The values fit a step up by one below 1 and a fall to 0 from 1 on. The result for -2 tells this
// from a logical not, which would give 0 instead of -1.
TEST(Toggles, FlagsAndFrames) {
  EXPECT_EQ(ToggledValue(0), 1);
  EXPECT_EQ(ToggledValue(1), 0);
  EXPECT_EQ(ToggledValue(-2), -1);
  EXPECT_EQ(ToggledValue(5), 0);
  // Frames word: the last shown frame stays.
  EXPECT_EQ(SwitchedHob(9, 1), 9);
  // The second argument is the bit to flip: 15 without bit 1 is 14, and 12 with bit 2 is 14. In
  // the line above, 9 without bit 1 would leave only 8, which does not count as a shown frame, so
  // 9 stays. For the same reason 10 keeps its bit 2.
  EXPECT_EQ(SwitchedHob(15, 1), 14);
  EXPECT_EQ(SwitchedHob(14, 1), 15);
  EXPECT_EQ(SwitchedHob(10, 2), 10);
  EXPECT_EQ(SwitchedHob(12, 2), 14);
}

// A page window binds every row of the view's command table: a second row
// for an id would silently take the first one's place.
TEST(PageCommands, EachIdHasOneRowWithABody) {
  std::set<int> ids;
  for (const CPendrikView::Command& command : CPendrikView::Commands()) {
    SCOPED_TRACE(command.id);
    EXPECT_TRUE(ids.insert(command.id).second);
    EXPECT_NE(command.run, nullptr);
  }
  // The loop above would also pass on an empty table; these ids must be there, once each.
  for (int id : {ID_FILE_NEW, ID_RECONFIGURE, ID_FIND, ID_FIND_ALT, ID_FILE_PRINT})
    EXPECT_EQ(ids.count(id), 1u) << id;
}

TEST(SearchScript, WordsBecomeOneStringLiteral) {
  EXPECT_EQ(BuildSearchScript("基督教"),
            "var fs=new ActiveXObject(\"zendorix.zvq\");fs.SearchWord(\"0\",\"基督教\",\"\",1,"
            "window);fs=null;");
  // The word holds a quotation mark, a backslash and a line feed. Unescaped, the mark would end
  // the string literal early and the line feed would break it off, so the script would not run as
  // one call.
  std::string script = BuildSearchScript("a\"b\\c\nd");
  EXPECT_NE(script.find("\"a\\\"b\\\\c\\nd\""), std::string::npos) << script;
}

// The trailing space in "oldhis.htm " belongs to the name as the Bible table holds it, so both the
// lookup and the choice of the MIME type must cope with it.
TEST(PageSet, NamesMatchWithoutRegardToCase) {
  for (const char* name : {"pendrik.htm", "PENDRIK.HTM", "Note.htm", "searchrst.htm", "zvqpage.js",
                           "chaord.htm", "oldhis.htm ", "note.png"})
    EXPECT_NE(FindPageResource(name), nullptr) << name;
  EXPECT_EQ(FindPageResource("missing.htm"), nullptr);
  EXPECT_EQ(FindPageResource(""), nullptr);
  EXPECT_STREQ(PageMimeType("ZVQPAGE.JS"), "text/javascript");
  EXPECT_STREQ(PageMimeType("oldhis.htm "), "text/html");
}

// Files below cfg that pages reference come through the res scheme: the
// address is percent-decoded first, and whatever "\" and "/" spell, only
// names below cfg are read.
TEST(PageSet, OnlyFilesBelowCfgAreServed) {
  // mkdtemp writes the final name into its argument, so this must be an array of its own and not a
  // pointer to a literal.
  char pattern[] = "/tmp/res-files-XXXXXX";
  fs::path root = mkdtemp(pattern);
  fs::create_directories(root / "cfg" / "Pic");
  // Stored with capitals while the pages below ask for "pic/map1.gif": the names under cfg are
  // matched without regard to case.
  std::ofstream(root / "cfg" / "Pic" / "Map1.gif") << "gif";
  std::ofstream(root / "secret.txt") << "secret";
  fs::create_directories(root / "etc");
  // The file exists where "pic\..\..\etc\hostname" leads from cfg, so that row tests a refusal and
  // not merely a missing file.
  std::ofstream(root / "etc" / "hostname") << "host";
  // A link that lies below cfg but points out of it. Its address has no "..", so the scheme's
  // check passes it and ReadInstalledFile has to refuse it.
  fs::create_symlink(root / "secret.txt", root / "cfg" / "Pic" / "out.gif");
  const std::string cfg = (root / "cfg").string() + "/";
  struct Case {
    const char* address;  // as it stands in the page, escaped
    const char* served;   // null: refused
    bool passesScheme;    // the scheme's own check already refuses ".."
  } cases[] = {
      {"pic/map1.gif", "gif", true},
      {"pic%5Cmap1.gif", "gif", true},
      {"..%5C..%5Csecret.txt", nullptr, false},
      {"..%5Csecret.txt", nullptr, false},
      {"pic%5C..%5C..%5Cetc%5Chostname", nullptr, false},
      {"pic%5C..%5C..%5Csecret.txt", nullptr, false},
      {"pic/../../secret.txt", nullptr, false},
      {"%2E%2E/secret.txt", nullptr, false},
      {"pic/out.gif", nullptr, true},
      {"%2Fetc%2Fhostname", nullptr, true},
      {"pic//map1.gif", nullptr, true},
  };
  for (const Case& c : cases) {
    // GLib returns null for an escape it cannot decode, and a std::string must not be built from
    // null. The decoded text is freed at the end of each round.
    g_autofree gchar* decoded = g_uri_unescape_string(c.address, nullptr);
    std::string relative = decoded ? decoded : "";
    EXPECT_EQ(webhost::IsServablePath("/root/pendrik/" + relative), c.passesScheme) << c.address;
    // Filled beforehand to show that a refusal empties the output and does not leave old bytes in
    // it.
    std::string bytes = "junk";
    EXPECT_EQ(ReadInstalledFile(cfg, relative, bytes), c.served != nullptr) << c.address;
    EXPECT_EQ(bytes, c.served ? c.served : "") << c.address;
  }
  fs::remove_all(root);
}

// Every record of the four trees opens a page of the page set: its own, the
// next record's when it names none, or the reader page for a book.
TEST(PageSet, EveryRecordOfTheFourTablesOpensABuiltInPage) {
  int checked = 0;
  for (const PageTableInfo& info : kPageTables) {
    for (int r = 0; r < info.count; ++r) {
      // The walk stops at the last record, so a table must not end with a record without a page:
      // the lookup of the empty name would give null and fail the test.
      int from = r;
      // The header's empty root page and a record without a page take the
      // next record's page.
      while (from + 1 < info.count && info.table[from].page[0] == '\0') ++from;
      std::string page = info.table[from].page;
      // A page of two characters is a book number, such as "19", and names no file of the page
      // set.
      if (page.size() == 2) page = "pendrik.htm";
      SCOPED_TRACE("table " + std::to_string(info.id) + " record " + std::to_string(r) + " " + page);
      EXPECT_NE(FindPageResource(page), nullptr);
      ++checked;
    }
  }
  // The sum, 383, shows that the loops went through the full tables; with a table missing or cut
  // short the lookups alone could still pass.
  EXPECT_EQ(checked, 78 + 80 + 42 + 183);
}

// Record 0 is the table's header, which gives its root page. The highest records named here are
// the last ones of their tables: 77 of 78 in the Bible table, 79 of 80 in the study table and 182
// of 183 in the psalm table. An entry added or dropped in between shifts these indexes.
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

// What a request for a record shows: its page, the next record's when it
// names none (for the page loaded only), the reader page for a book; nothing
// for a record its table does not have.
TEST(PageRequest, PageOfTheRecord) {
  // Looks for the first record that has no page while its successor has one, so the test does not
  // depend on a fixed index. Record 0 is passed over because it is the header, and once a record
  // is found the condition on empty.table stops the search in the later tables too.
  PageRequest empty;
  for (const PageTableInfo& info : kPageTables)
    for (int r = 1; r + 1 < info.count && !empty.table; ++r)
      if (info.table[r].page[0] == '\0' && info.table[r + 1].page[0] != '\0') empty = {info.table, r};
  ASSERT_NE(empty.table, nullptr) << "a record without a page of its own";
  struct Case {
    PageRequest request;
    bool found;
    std::string page, loaded;
  } cases[] = {
      {{BibleTable, 23}, true, "19", "pendrik.htm"},
      {{BibleTable, 0}, true, "chaord.htm", "chaord.htm"},
      {{StudyTable, 79}, true, "revorvi.htm", "revorvi.htm"},
      {empty, true, "", empty.table[empty.record + 1].page},
      {{BibleTable, 78}, false, "", ""},
      {{BibleTable, -1}, false, "", ""},
      {{nullptr, 0}, false, "", ""},
  };
  // Page gives the record's own entry, which may be empty, and LoadedPage the file to load: record
  // 23 of the Bible table gives "19" and "pendrik.htm". For record 78, one past the last, for -1
  // and for a null table both return false and leave the strings empty.
  for (const Case& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.request.record));
    std::string page, loaded;
    EXPECT_EQ(c.request.Page(false, &page), c.found);
    EXPECT_EQ(c.request.LoadedPage(&loaded), c.found);
    EXPECT_EQ(page, c.page);
    // The record found by the search may be followed by a book, whose two-character page stands
    // for the reader page.
    if (c.loaded.size() == 2) EXPECT_EQ(loaded, "pendrik.htm");
    else EXPECT_EQ(loaded, c.loaded);
  }
}

// "bible.ini" through the shell's helpers, in a tree made by the test.
class IniTest : public ::testing::Test {
 protected:
  // The process id keeps test runs side by side out of each other's folder. Only the folder is
  // made, not "bible.ini", so a test that skips WriteIni sees a missing file. The paths are
  // globals, so they are set anew for each test.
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

// An integer that is missing reads as 1, not 0. The window placement relies on this: an edge of 1
// counts as unset, so without a file the right and bottom edges come out as 700 and 400.
TEST_F(IniTest, MissingFileReadsOneAndEmpty) {
  EXPECT_EQ(ReadIniInt("config", "HOB"), 1);
  EXPECT_EQ(ReadIniString("config", "DEFAULTPAGE"), "");
  PlacementRect r = ReadWindowPlacement();
  EXPECT_EQ(r.right, 700);
  EXPECT_EQ(r.bottom, 400);
  ReadDefaultPage();
  EXPECT_EQ(g_nActiveTable, 0);
}

// A record chosen in a table becomes its selection and is saved with the
// table and the records of the other tables.
TEST_F(IniTest, SelectionIsSavedAndRequested) {
  WriteIni("[config]\r\nDEFAULTPAGE=1,10,5,3\r\n");
  ReadDefaultPage();
  // TableSelected gives access to the selection itself, which outlives this test, so the old
  // record is put back at the end.
  const int kept = TableSelected(StudyTable);
  // Selecting record 7 of table 2 changes two numbers of "1,10,5,3": the active table becomes 2
  // and the record of table 2 goes from 5 to 7. The 10 and the 3 of the other tables must come
  // through, which gives "2,10,7,3".
  PageRequest request = TableSelection::Select(StudyTable, 7);
  EXPECT_EQ(request.table, StudyTable);
  EXPECT_EQ(request.record, 7);
  EXPECT_EQ(ReadIniString("config", "DEFAULTPAGE"), "2,10,7,3");
  EXPECT_EQ(TableSelection::SelectedIn(StudyTable).record, 7);
  TableSelected(StudyTable) = kept;
}

// The file names three numbers, so the record of table 3 falls to 0.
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
  // Ten items of 10 characters and thirty of 11 make 430 in all. The assertion below keeps the
  // value long should the items change, since a short one would not show a cut.
  for (int i = 0; i < 40; ++i) equate += "usr\\text" + std::to_string(i) + ",";
  ASSERT_GT(equate.size(), 300u);
  WriteIni("[config]\r\nEQUATEFILE=" + equate + "\r\nHOB=256\r\n");
  EXPECT_EQ(ReadIniString("config", "EQUATEFILE"), equate);
  WriteIniString("config", "EQUATEFILE", ReadIniString("config", "EQUATEFILE"));
  EXPECT_EQ(ReadIniString("config", "EQUATEFILE"), equate);
  EXPECT_NE(ReadIni().find("EQUATEFILE=" + equate + "\r\n"), std::string::npos);
}

// A value read is the caller's own: the next read (which also fills the
// shared value buffer) does not change it.
TEST_F(IniTest, AValueReadKeepsItsTextAfterTheNextRead) {
  WriteIni("[config]\r\nWRITER=first\r\nSEARCH=second\r\n");
  // Bound by reference on purpose of the check: if the function gave out the shared buffer itself,
  // `writer` would read "second" after the next call. A string returned by value lives as long as
  // the reference bound to it.
  const std::string& writer = ReadIniString("config", "WRITER");
  const std::string& search = ReadIniString("config", "SEARCH");
  EXPECT_EQ(writer, "first");
  EXPECT_EQ(search, "second");
  EXPECT_EQ(g_pszValue, "second") << "the shared buffer holds the last value read";
}

TEST_F(IniTest, WritesChangeOnlyTheirValue) {
  // RIGHT is absent and has to be added to a section that exists, while USEGBK is there and has to
  // change in place. The comment line, HOB and LEFT are the neighbours that must come through both
  // writes.
  WriteIni("; kept\r\n[config]\r\nHOB=256\r\nUSEGBK=0\r\n[WINDOWPLACEMENT]\r\nLEFT=5\r\n");
  WriteWindowPlacementValue("RIGHT", 640);
  WriteIniInt("config", "USEGBK", 1);
  std::string text = ReadIni();
  EXPECT_NE(text.find("; kept\r\n"), std::string::npos);
  EXPECT_NE(text.find("USEGBK=1"), std::string::npos);
  EXPECT_NE(text.find("HOB=256"), std::string::npos);
  EXPECT_EQ(ReadIniInt("WINDOWPLACEMENT", "RIGHT"), 640);
  EXPECT_EQ(ReadIniInt("WINDOWPLACEMENT", "LEFT"), 5);
  // The whole rectangle at once, as the reader saves it when it closes.
  EXPECT_TRUE(WriteWindowPlacement({10, 20, 700, 500}));
  PlacementRect r = ReadWindowPlacement();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 700);
  EXPECT_EQ(r.bottom, 500);
}

// ---------------------------------------------------------------------------
// Settings pane values, the layout file and the notes paths.

TEST(CfgValues, ColourListsReadAndWrittenInTheirForm) {
  uint32_t colours[8];
  ParseColourList("0#FFFFF0,1#F0F8FF,2#123456,3#abcdef,4#000000,5#FFFFFF,6#FFFFCC,7#E0E0E0", colours);
  EXPECT_EQ(colours[0], 0xF0FFFFu) << "RRGGBB becomes R | G << 8 | B << 16";
  EXPECT_EQ(colours[2], 0x563412u);
  EXPECT_EQ(colours[3], 0xEFCDABu) << "lower-case digits";
  // Digits are written in upper case, so the list does not come back letter for letter: item 3 was
  // read as "#abcdef" and is written as "#ABCDEF".
  EXPECT_EQ(FormatColourList(colours),
            "0#FFFFF0,1#F0F8FF,2#123456,3#ABCDEF,4#000000,5#FFFFFF,6#FFFFCC,7#E0E0E0");
  // A short list leaves the missing colours black.
  ParseColourList("0#FF0000", colours);
  // The array still holds the colours of the first list, so the zeros below show that the parser
  // clears the items it does not find.
  EXPECT_EQ(colours[0], 0x0000FFu);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(colours[i], 0u);
}

// A list this pane changed goes into the file merged item by item: the
// items it did not change keep what the file holds (another reader's
// change); items the file lacks come from the pane.
TEST(CfgValues, ChangedItemsAreMergedIntoTheListOnDisk) {
  // The pane's colours carry red in the lowest byte, so 0x0000FF is written as "#FF0000" and
  // 0xFF0000 as "#0000FF".
  const ColourItems mine = {0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 0, 0, 0};
  struct Case {
    const char* onDisk;
    std::array<bool, 8> changed;
    const char* written;
  } colours[] = {
      {"0#FFFFF0,1#F0F8FF,2#0000FF,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC,7#E0E0E0",
       {{true, false, false, false, false, false, false, false}},
       "0#FF0000,1#F0F8FF,2#0000FF,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC,7#E0E0E0"},
      {"0#111111,1#222222", {{false, true, false, false, false, false, false, false}},
       "0#111111,1#00FF00,2#0000FF,3#000000,4#000000,5#000000,6#000000,7#000000"},
      {"", {{false, false, false, false, false, false, false, false}},
       "0#FF0000,1#00FF00,2#0000FF,3#000000,4#000000,5#000000,6#000000,7#000000"},
  };
  // In the first row only item 0 is marked as changed, so only it comes from the pane. In the
  // second the file has two items: item 0 stays "#111111", item 1 was changed to green, and items
  // 2 to 7 are filled from the pane. With an empty list the pane supplies all eight, although none
  // is marked.
  for (const Case& c : colours) EXPECT_EQ(MergeColourList(c.onDisk, mine, c.changed), c.written) << c.onDisk;

  // The flag is for the second column. The list stores the columns last first, so this is the
  // fifth entry of the text, and "='20'" becomes "='2'". By the same order the single entry
  // "='60'" belongs to column six and stays, while the other five come from the pane.
  const std::array<bool, 6> secondOnly = {false, true, false, false, false, false};
  EXPECT_EQ(MergeWidthList("='60',='50',='40',='30',='20',='10'", {"1", "2", "3", "4", "5", "6"}, secondOnly),
            "='60',='50',='40',='30',='2',='10'");
  EXPECT_EQ(MergeWidthList("='60'", {"1", "2", "3", "4", "5", "6"}, secondOnly),
            "='60',='5',='4',='3',='2',='1'");

  // `on` holds the files switched on and `off` those switched off. A new file goes to the end, one
  // already listed is not repeated, and empty items between commas are dropped. Removal ignores
  // case: "usr\A" takes out "usr\a". Files in neither list stay, such as "usr\new".
  struct Equate {
    const char* onDisk;
    std::vector<std::string> on, off;
    const char* written;
  } equates[] = {
      {"usr\\a,usr\\new", {"usr\\b"}, {}, "usr\\a,usr\\new,usr\\b"},
      {"usr\\a,usr\\new", {}, {"usr\\A"}, "usr\\new"},
      {",usr\\a,,", {"usr\\a"}, {}, "usr\\a"},
      {"", {"usr\\a", "usr\\b"}, {}, "usr\\a,usr\\b"},
      {"usr\\a", {}, {"usr\\a"}, ""},
  };
  for (const Equate& e : equates) EXPECT_EQ(MergeEquateList(e.onDisk, e.on, e.off), e.written) << e.onDisk;
}

// The first number of the text is the width of column six, the last that of column one. Plain
// numbers are read as well as the ='n' form, but writing uses only the latter. A single entry
// fills just the last column: "='7'" gives 7 at index 5 and zeros before it.
TEST(CfgValues, ColumnWidthsAreStoredLastFirst) {
  struct Case {
    const char* text;
    int widths[6];
  } cases[] = {
      {"='6',='5',='4',='3',='2',='1'", {1, 2, 3, 4, 5, 6}},
      {"20,25,30,35,40,30", {30, 40, 35, 30, 25, 20}},
      {"", {0, 0, 0, 0, 0, 0}},
      {"='7'", {0, 0, 0, 0, 0, 7}},
  };
  for (const Case& c : cases) {
    // Left without values here, so the parser has to write all six places, even for an empty text.
    int widths[6];
    ParseWidthList(c.text, widths);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(widths[i], c.widths[i]) << c.text << " item " << i;
  }
  EXPECT_EQ(FormatWidthList({"1", "2", "3", "4", "5", "6"}), "='6',='5',='4',='3',='2',='1'");
}

// A percentage keeps two decimals, so 5 becomes "0.05" and not "0.5". The tag loses only the last
// extension. The title runs from the equals sign to the line end, or to the end of the text if no
// line end follows, and is empty without an equals sign.
TEST(CfgValues, PercentPluginTagAndTitle) {
  EXPECT_EQ(FormatPercent(60), "0.60");
  EXPECT_EQ(FormatPercent(5), "0.05");
  EXPECT_EQ(FormatPercent(100), "1.00");
  EXPECT_EQ(PluginTag("kjv.txt"), "\\kjv");
  EXPECT_EQ(PluginTag("a.b.txt"), "\\a.b") << "the tag names the file again";
  EXPECT_EQ(PluginTitle("NAME=King James\r\nmore"), "King James");
  EXPECT_EQ(PluginTitle("no equals sign"), "");
  EXPECT_EQ(PluginTitle("x=cut at the end"), "cut at the end");
}

TEST(CfgValues, PluginCaptionIsTheTitleLineOrTheFileName) {
  struct Case {
    const char* bytes;
    const char* file;
    const char* caption;
  } cases[] = {
      {"NAME=King James\r\nmore", "kjv.txt", "King James"},
      {"NAME=  spaced  \r\n", "kjv.txt", "spaced"},
      // An imported text: its first chapter's key, a line feed, the first verse.
      {"<01001>:=\n<01001001>In the beginning", "my.bible.txt", "my.bible"},
      {"<01001>:=\r\n", "web.TXT", "web"},
      {"x=first line\nsecond line", "a.txt", "first line"},
  };
  // The caption is what follows the equals sign on its line, without the blanks around it. An
  // imported text has nothing after ":=" on its first line, so the file name stands in, less its
  // last extension in either case: "my.bible.txt" gives "my.bible" and "web.TXT" gives "web".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(PluginCaption(c.bytes, c.file), c.caption);
  }
}

TEST(Themes, CommandsSkipTheThemesWeDoNotOffer) {
  std::vector<int> bars, panes;
  // Each result is the start of the next call, so the list shows the whole cycle: 5 and 6 are
  // skipped, 7 wraps to 0, and the sixth step is back at 2. The pane themes below skip 10 to 12
  // and wrap after 17, which takes fifteen steps. A theme added or withdrawn changes both the list
  // and the number of steps.
  for (int t = 2, i = 0; i < 6; ++i) bars.push_back(t = NextBarTheme(t));
  EXPECT_EQ(bars, (std::vector<int>{3, 4, 7, 0, 1, 2}));
  for (int t = 1, i = 0; i < 15; ++i) panes.push_back(t = NextPaneTheme(t));
  EXPECT_EQ(panes, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 0, 1}));
}

TEST(LayoutFile, RoundTripOfBothLayouts) {
  LayoutFile file;
  file.normal.present = file.normal.hasCommandBars = true;
  // A "|" ends an item, so one inside a caption is written as "\|". The round trip must keep the
  // backslash, or the caption "a|b" would later split into two items.
  file.normal.commandBars = "name=bar;caption=a\\|b;state=2106096;dir=1|";
  file.normal.dockingPane = "name=left;caption=x;state=1;dir=4|dock_size(4,0,0)=202|";
  file.normal.groups = {{"left", false, 201}, {"right", true, 205}};
  LayoutFile back;
  ASSERT_TRUE(ParseLayoutFile(SerializeLayoutFile(file), &back));
  EXPECT_EQ(back.normal.commandBars, file.normal.commandBars);
  EXPECT_EQ(back.normal.dockingPane, file.normal.dockingPane);
  ASSERT_EQ(back.normal.groups.size(), 2u);
  EXPECT_TRUE(back.normal.groups[1].autoHidden);
  EXPECT_EQ(back.normal.groups[1].selected, 205);
  EXPECT_FALSE(back.fullScreen.present) << "no full-screen layout was used";
  EXPECT_TRUE(back.normal.bars.empty());
  EXPECT_FALSE(back.normal.hasShortcuts);
  EXPECT_TRUE(back.normal.options.tooltips);
  // What the customize dialog changed.
  file.normal.bars = {{"web", {153, 0, 154}}, {"empty", {}}};
  file.normal.shortcuts = {{57600, "Ctrl+M"}};
  file.normal.hasShortcuts = true;
  file.normal.options.labels = true;
  file.normal.options.tooltips = false;
  // Parsed into the same `back` as before, so the checks also cover the replacement of earlier
  // values: the tooltips option was true after the first parse and must now be false.
  ASSERT_TRUE(ParseLayoutFile(SerializeLayoutFile(file), &back));
  ASSERT_EQ(back.normal.bars.size(), 2u);
  EXPECT_EQ(back.normal.bars[0].name, "web");
  EXPECT_EQ(back.normal.bars[0].buttons, (std::vector<int>{153, 0, 154}));
  EXPECT_TRUE(back.normal.bars[1].buttons.empty());
  ASSERT_EQ(back.normal.shortcuts.size(), 1u);
  EXPECT_EQ(back.normal.shortcuts[0].second, "Ctrl+M");
  EXPECT_TRUE(back.normal.options.labels);
  EXPECT_FALSE(back.normal.options.tooltips);
  // hasShortcuts stays true while the list is empty, a state the file must tell apart from a
  // layout that saves no shortcuts. `back` still holds Ctrl+M from the parse before, so an empty
  // result also shows that the old list was replaced.
  file.normal.shortcuts.clear();
  ASSERT_TRUE(ParseLayoutFile(SerializeLayoutFile(file), &back));
  EXPECT_TRUE(back.normal.hasShortcuts) << "all shortcuts removed is a choice kept too";
  EXPECT_TRUE(back.normal.shortcuts.empty());
  file.normal.bars.clear();
  file.normal.hasShortcuts = false;
  file.normal.options = LayoutOptions();
  // The copy brings `present` along from the normal layout, which makes the full-screen layout
  // count as used.
  file.fullScreen = file.normal;
  ASSERT_TRUE(ParseLayoutFile(SerializeLayoutFile(file), &back));
  EXPECT_TRUE(back.fullScreen.present);
  EXPECT_EQ(JoinPerspective(file.normal.commandBars, file.normal.dockingPane),
            "layout2|name=bar;caption=a\\|b;state=2106096;dir=1|name=left;caption=x;state=1;dir=4|"
            "dock_size(4,0,0)=202|");
  // Only "a" and "b\|c" count: the leading "layout2" is no part, the escaped bar does not split,
  // and the closing bar adds no empty part.
  EXPECT_EQ(PerspectiveParts("layout2|a|b\\|c|").size(), 2u);
}

TEST(LayoutFile, BrokenFilesAreRefused) {
  const char* cases[] = {
      "",
      "not xml at all",
      "<Settings><NormalLayout>",
      "<Other><NormalLayout><CommandBars/></NormalLayout></Other>",
      "<Settings><TaskPanel/></Settings>",
      "<Settings><NormalLayout><CommandBars><Perspective>junk|</Perspective></CommandBars>"
      "</NormalLayout></Settings>",
      "<Settings><NormalLayout><CommandBars><Perspective>name=a;state=x1|</Perspective>"
      "</CommandBars></NormalLayout></Settings>",
      "<Settings><NormalLayout><CommandBars/><DockingPane><Perspective>dock_size(1,0,0)=-5|"
      "</Perspective></DockingPane></NormalLayout></Settings>",
      "<Settings><NormalLayout><CommandBars><Bar name=\"a\" buttons=\"1,x\"/></CommandBars>"
      "</NormalLayout></Settings>",
      "<Settings><NormalLayout><CommandBars/><Shortcuts><Key command=\"z\"/></Shortcuts>"
      "</NormalLayout></Settings>",
  };
  // The texts go from no XML at all, through a wrong root and a missing layout, to well-formed
  // layouts with one bad value: a state that is no number, a negative dock size, a button "x", a
  // shortcut whose command is "z". One bad value refuses the whole file; it is not skipped.
  for (const char* text : cases) {
    LayoutFile file;
    EXPECT_FALSE(ParseLayoutFile(text, &file)) << text;
  }
}

TEST(LayoutFile, PathAndAtomicWrite) {
  EXPECT_EQ(LayoutFilePath("/opt/a.b/pendrik"), "/opt/a.b/pendrik.xml")
      << "a dot in a folder name is no extension";
  EXPECT_EQ(LayoutFilePath("/opt/pendrik.exe"), "/opt/pendrik.xml");
  fs::path dir = fs::temp_directory_path() / ("layout_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "pendrik.xml").string();
  ASSERT_TRUE(WriteFileAtomically(path, "one"));
  // The first write makes the file and this one replaces it, so both ways are covered. The text
  // read back must be the second one alone.
  ASSERT_TRUE(WriteFileAtomically(path, "two"));
  std::string text;
  ASSERT_TRUE(ReadLayoutFile(path, &text));
  EXPECT_EQ(text, "two");
  // Beside the file stays only the writers' (empty) lock file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
      << "no temporary file stays";
  EXPECT_TRUE(fs::exists(path + ".lock"));
  EXPECT_FALSE(ReadLayoutFile(dir.string(), &text)) << "a folder is no layout file";
  fs::remove_all(dir);
}

// A notes file taken in: each note loses what would run and closes what it
// opened before the next verse's mark or the line end that ends its
// chapter; key lines and verse marks stay byte for byte.
TEST(NotesImport, EveryNoteOfATakenInFileKeepsOnlyItsFormatting) {
  // A note begins with the byte 0x1A, the verse number and the byte 0x1B. The literals are split
  // after \x1A because a hex escape takes in all the hex digits that follow: "\x1A3" would be read
  // as one character and not as the mark and a 3.
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"a file of key lines", "01001:=\r\n01002:=\r\n", "01001:=\r\n01002:=\r\n"},
      {"harmless notes",
       "01001:=\r\n\x1A" "3\x1B<B>a</B>\r\nb\x1A" "5\x1B&#17217;\r\n01002:=\r\n",
       "01001:=\r\n\x1A" "3\x1B<b>a</b>\r\nb\x1A" "5\x1B&#17217;\r\n01002:=\r\n"},
      {"a handler", "01001:=\r\n\x1A" "7\x1B<img src=x onerror=alert(1)>hi\r\n01002:=\r\n",
       "01001:=\r\n\x1A" "7\x1B<img src=\"x\">hi\r\n01002:=\r\n"},
      {"an element left open before the next verse",
       "01001:=\r\n\x1A" "1\x1B<b>x\x1A" "2\x1B<a href=javascript:y>l\r\n01002:=\r\n",
       "01001:=\r\n\x1A" "1\x1B<b>x</b>\x1A" "2\x1B<a>l</a>\r\n01002:=\r\n"},
      {"a script over a key line", "01001:=\r\n\x1A" "1\x1B<script>\r\n01002:=\r\nalert(1)</script>",
       "01001:=\r\n\x1A" "1\x1B\r\n01002:=\r\nalert(1)"},
      {"another separator", "01001#\r\n\x1A" "1\x1B<u onclick=x>u\r\n01002#\r\n",
       "01001#\r\n\x1A" "1\x1B<u>u</u>\r\n01002#\r\n"},
  };
  // A tag still open is closed before the next mark, so "<b>x" becomes "<b>x</b>" ahead of verse
  // 2. Attributes such as onerror and a javascript: address go, while the element around them
  // stays. Where a script element spans a key line, only its tags are removed: the line "01002:="
  // survives and "alert(1)" is left as plain text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The separator closes each key line and differs between files, so it is passed in. The name
    // is a C string, hence the std::string, which makes this a comparison of text and not of
    // pointers.
    EXPECT_EQ(c.out, NotesFormattingOnly(c.in, c.name == std::string("another separator") ? "#" : ":="));
  }
}

TEST(NotesPaths, OnlyPlainUserNamesNameTheNotes) {
  NotesPaths paths;
  // The folder itself is called "my.nte", so replacing the first ".nte" in the path instead of the
  // last would turn the backup into a file under another folder. The live file, its backup and its
  // index lie in the "pendrik" folder below it, while the proposed file lies directly in the
  // folder given.
  ASSERT_TRUE(BuildNotesPaths("/home/u/my.nte", "demo", &paths));
  EXPECT_EQ(paths.live, "/home/u/my.nte/pendrik/demo.nte");
  EXPECT_EQ(paths.backup, "/home/u/my.nte/pendrik/demo.bak") << "only the file's own extension";
  EXPECT_EQ(paths.index, "/home/u/my.nte/pendrik/demo.inx");
  EXPECT_EQ(paths.proposed, "/home/u/my.nte/demo.nte");
  // The user name becomes part of a path, so separators of either kind, "..", and a drive's colon
  // are refused, as they could lead out of the notes folder. An empty name would leave a file
  // called just ".nte".
  for (const char* bad : {"", "../x", "a/b", "..", "/etc/passwd", "a\\b", "C:x"})
    EXPECT_FALSE(BuildNotesPaths("/home/u/Documents", bad, &paths)) << bad;
}
