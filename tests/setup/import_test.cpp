// Import of a five-column translation into a user text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "fixture.h"
#include "kalvex.h"
#include "tests/read_faults.h"

namespace {

using fx::ChapterEntry;
using fx::Entry;

// Imports tab-separated files with ImportBible and checks the three things it writes: the user
// text under usr, its index, and the EQUATEFILE list in bible.ini. The input files lie beside the
// cfg folder that gCfgPath names, so a test can compare what cfg holds after a run. Refused
// imports must leave the settings as they were and add no text, which several tests prove by
// listing cfg or by looking for the files. Messages and failures arrive in the globals gMessage
// and gFailures, cleared by ResetRunState.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGlobals();
    ResetRunState();
    gCfgPath.Assign((dir.path() + "/cfg/").c_str());
    // UserTextLayout puts no file into cfg before its first import, so the folder is made here.
    kx::MakeFolders(dir / "cfg");
  }
  std::string Cfg(const std::string& rel) { return fx::ReadFile(dir / ("cfg/" + rel)); }
  fx::TempDir dir;
};

TEST_F(Import, UserTextLayout) {
  struct Case {
    const char* name;
    std::string input;
    std::string text;
  };
  // Columns two to four are book, chapter and verse. The key line is book x 1000 + chapter in five
  // digits, so 123 and 456 give 123456 and keep 23456. It is written when that number differs from
  // the one before, starting from 0: empty columns in the first record give no key line, but after
  // 01001 they give 00000. Key lines end in LF alone and verse lines in CR LF, which matters for
  // index offsets.
  const Case cases[] = {
      {"reference prefixes removed",
       "x\t1\t1\t1\tGen 1:1 In the beginning\r\nx\t1\t1\t2\tGen 1:2 And the earth\r\n",
       "01001:=\n$1In the beginning\r\n$2And the earth\r\n"},
      {"prefixes kept when the first text is no Gen 1:1 reference",
       "x\t1\t1\t1\tIn the beginning\nx\t1\t1\t2\tGen 1:2 And the earth\n",
       "01001:=\n$1In the beginning\r\n$2Gen 1:2 And the earth\r\n"},
      {"quoted text loses its quotes and prefix", "x\t1\t1\t1\t\"Gen 1:1 In the beginning\"\n",
       "01001:=\n$1In the beginning\r\n"},
      {"later records allow longer prefixes",
       "x\t1\t1\t1\tGen 1:1 a\nx\t46\t15\t58\t1 Cor 15:58 b\nx\t46\t15\t57\tno: colon here\n",
       "01001:=\n$1a\r\n46015:=\n$58b\r\n$57no: colon here\r\n"},
      {"lines with other tab counts are skipped",
       "title line\nx\t1\t1\t1\tone\na\tb\tc\nx\t1\t1\t2\ttwo\textra\nx\t1\t1\t3\tthree\n",
       "01001:=\n$1one\r\n$3three\r\n"},
      {"book change with the same chapter", "x\t1\t1\t1\ta\nx\t2\t1\t1\tb\n",
       "01001:=\n$1a\r\n02001:=\n$1b\r\n"},
      {"empty columns", "\t\t\t\t\nx\t1\t1\t1\ta\n\t\t\t\t\n",
       "$\r\n01001:=\n$1a\r\n00000:=\n$\r\n"},
      {"numbers that are no numbers count as 0", "x\tGen\t1\t1\ta\n", "00001:=\n$1a\r\n"},
      {"large numbers keep their last five digits", "x\t123\t456\t1\ta\n", "23456:=\n$1a\r\n"},
      // A TAB right after a lead byte is part of that character, for the
      // cutting as for the counting.
      {"a TAB inside a character cuts no column", "x\t1\t1\t2\t\xD6\tdef\n", "01001:=\n$2\xD6\tdef\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::WriteFile(dir / "in.txt", c.input);
    ImportBible(dir / "in.txt");
    EXPECT_STREQ(gMessage.GetBuffer(), "已成功地导入了指定文件！");
    EXPECT_EQ(Cfg("usr/in.txt"), c.text);
  }
}

TEST_F(Import, NameIndexAndList) {
  fx::WriteFile(dir / "cfg/bible.ini", "[config]\r\nREADMODEL=2\r\nEQUATEFILE=\r\n");
  std::string input = "x\t1\t1\t1\ta\nx\t1\t2\t1\tb\n";
  fx::WriteFile(dir / "In Dir/KJV.Bible.txt", input);
  // The name of the text is the file name in lower case up to its first dot; the folder plays no
  // part.
  ImportBible(dir / "In Dir/KJV.Bible.txt");
  std::string text = "01001:=\n$1a\r\n01002:=\n$1b\r\n";
  EXPECT_EQ(Cfg("usr/kjv.txt"), text);
  EXPECT_EQ(Cfg("usr/kjv.inx"), ChapterEntry(1001, 8) + ChapterEntry(1002, 21) + Entry("", 26));
  EXPECT_EQ(Cfg("bible.ini"), "[config]\r\nREADMODEL=2\r\nEQUATEFILE=usr\\kjv\r\n");
  // Importing it again changes nothing in the settings.
  ImportBible(dir / "In Dir/KJV.Bible.txt");
  EXPECT_EQ(Cfg("bible.ini"), "[config]\r\nREADMODEL=2\r\nEQUATEFILE=usr\\kjv\r\n");
}

// A listed value loses its blanks when read, so the name of the text is
// made without them: written and listed under the same name.
// A name that is not UTF-8, or that GBK cannot hold, would lose bytes to
// "?" and two files would become one text: it is refused with a message.
TEST_F(Import, NamesThatLoseBytesAreRefused) {
  fx::WriteFile(dir / "cfg/bible.ini", "[config]\r\nEQUATEFILE=\r\n");
  // The first two are single bytes that are no UTF-8 and would both end up as "a?"; the third is
  // valid UTF-8 for a character GBK lacks.
  for (const char* file : {"a\xE9.txt", "a\xE8.txt", "b\xF0\x9F\x98\x80.txt"}) {
    SCOPED_TRACE(file);
    ResetRunState();
    fx::WriteFile(dir / file, "x\t1\t1\t1\ta\n");
    ImportBible(dir / file);
    EXPECT_FALSE(gFailures.empty());
    EXPECT_NE(std::string(gMessage.GetBuffer()).find("导入文件名无效"), std::string::npos);
  }
  // The exact list also rules out a usr folder or a lock file left behind.
  EXPECT_EQ(fx::Names(dir / "cfg"), std::vector<std::string>{"bible.ini"});
  EXPECT_EQ(Cfg("bible.ini"), "[config]\r\nEQUATEFILE=\r\n");
}

TEST_F(Import, BlanksLeaveTheName) {
  struct Case {
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"My Bible.txt", "usr/mybible.txt"},
      {"a\tb c.v2.txt", "usr/abc.txt"},
      {"a\"b\".txt", "usr/ab.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fx::WriteFile(dir / "cfg/bible.ini", "[config]\r\nEQUATEFILE=\r\n");
    fx::WriteFile(dir / c.file, "x\t1\t1\t1\ta\n");
    ImportBible(dir / c.file);
    EXPECT_TRUE(gFailures.empty());
    EXPECT_EQ(Cfg(c.text), "01001:=\n$1a\r\n");
    TextString ini, list;
    LoadIniText(dir / "cfg/bible.ini", ini);
    GetIniValue(ini, "EQUATEFILE=", list);
    std::string listed(list.GetBuffer(), list.GetLength());
    // The list holds usr\name, so four characters are cut off to compare the bare name with the
    // file's. An empty list fails too, as substr throws when the start is past the end.
    EXPECT_EQ("usr/" + listed.substr(4) + ".txt", c.text);
  }
  // Without its blank this name is empty, so there is nothing to call the text and the import is
  // refused.
  fx::WriteFile(dir / " .txt", "x\t1\t1\t1\ta\n");
  ImportBible(dir / " .txt");
  EXPECT_FALSE(gFailures.empty());
}

TEST_F(Import, EquateFileItemByItem) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string ini;
    std::string after;
  };
  // Items are compared whole, so niv84 does not hide niv, and without regard to blanks or .txt
  // endings the list is written anew when an item is added. The byte 0xB0 opens a two-byte GBK
  // character; paired with the CR or comma after it, it would swallow the line end or the item's
  // border. The s suffix keeps the zero bytes, at which a plain literal would end.
  const Case cases[] = {
      {"absent key goes into [config]", "[PPTMODE]\r\nA=1\r\n[config]\r\nX = 1\r\n",
       "[PPTMODE]\r\nA=1\r\n[config]\r\nEQUATEFILE=usr\\niv\r\nX = 1\r\n"},
      {"only the value changes; blanks elsewhere are kept",
       "[config]\r\nCMPSTR=\"a = b\"\r\nEQUATEFILE = usr\\a\r\nEND=1",
       "[config]\r\nCMPSTR=\"a = b\"\r\nEQUATEFILE = usr\\a,usr\\niv\r\nEND=1"},
      {"quoted value over two lines", "[config]\r\nEQUATEFILE=\"usr\\a,\r\nusr\\b\"\r\nZ=1",
       "[config]\r\nEQUATEFILE=usr\\a,usr\\b,usr\\niv\r\nZ=1"},
      {"key at the very end", "[config]\r\nEQUATEFILE=", "[config]\r\nEQUATEFILE=usr\\niv"},
      {"no settings file", "", "[config]\r\nEQUATEFILE=usr\\niv\r\n"},
      {"a longer name that begins with the new one is another text",
       "[config]\r\nEQUATEFILE=usr\\niv84\r\n", "[config]\r\nEQUATEFILE=usr\\niv84,usr\\niv\r\n"},
      {"listed already", "[config]\r\nEQUATEFILE=USR\\KJV,usr\\niv\r\n",
       "[config]\r\nEQUATEFILE=USR\\KJV,usr\\niv\r\n"},
      {".txt on items and empty items", "[config]\r\nEQUATEFILE=usr\\a.txt,,usr\\b\r\nZ=1\r\n",
       "[config]\r\nEQUATEFILE=usr\\a,usr\\b,usr\\niv\r\nZ=1\r\n"},
      {"a broken character before the line end keeps the next line",
       "[config]\r\nEQUATEFILE=usr\\a\xB0\r\nWRITER=me\r\n",
       "[config]\r\nEQUATEFILE=usr\\a\xB0,usr\\niv\r\nWRITER=me\r\n"},
      {"a broken character before the comma", "[config]\r\nEQUATEFILE=usr\\a\xB0,usr\\niv\r\n",
       "[config]\r\nEQUATEFILE=usr\\a\xB0,usr\\niv\r\n"},
      {"a file ending in a lone CR", "[config]\r\nX=1\r", "[config]\r\nEQUATEFILE=usr\\niv\r\nX=1\r"},
      {"the key's line ending in a lone CR", "[config]\r\nEQUATEFILE=usr\\a\r",
       "[config]\r\nEQUATEFILE=usr\\a,usr\\niv\r"},
      {"the key's text inside another value is not the list",
       "[config]\r\nNOTE=see EQUATEFILE=x\r\nEQUATEFILE=usr\\a\r\n",
       "[config]\r\nNOTE=see EQUATEFILE=x\r\nEQUATEFILE=usr\\a,usr\\niv\r\n"},
      {"nor inside a header", "[EQUATEFILE=x]\r\n[config]\r\nX=1\r\n",
       "[EQUATEFILE=x]\r\n[config]\r\nEQUATEFILE=usr\\niv\r\nX=1\r\n"},
      {"zero bytes cut no value short", "[config]\r\nA=x\0y\r\nEQUATEFILE=usr\\a,usr\\b\0c,usr\\d\r\nW=1\r\n"s,
       "[config]\r\nA=x\0y\r\nEQUATEFILE=usr\\a,usr\\b\0c,usr\\d,usr\\niv\r\nW=1\r\n"s},
      {"nor a key that is added", "[config]\r\nA=x\0y\r\nW=1\r\n"s,
       "[config]\r\nEQUATEFILE=usr\\niv\r\nA=x\0y\r\nW=1\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty string stands for no settings file, so the one from the case before has to go.
    if (c.ini.empty()) kx::RemoveFile(dir / "cfg/bible.ini");
    else fx::WriteFile(dir / "cfg/bible.ini", c.ini);
    fx::WriteFile(dir / "niv.txt", "x\t1\t1\t1\ta\n");
    ImportBible(dir / "niv.txt");
    EXPECT_EQ(Cfg("bible.ini"), c.after);
  }
}

// Read faults of bible.ini: a first read of a few bytes, then an error.
ssize_t BrokenSettingsRead(int fd, void* buffer, size_t count, const std::string& path) {
  static int calls = 0;
  if (path.size() < 9 || path.compare(path.size() - 9, 9, "bible.ini") != 0) return ::read(fd, buffer, count);
  // Calls for bible.ini alternate: up to 6 bytes, here "[confi", then EIO. A reader that took the
  // error for the end of the file would hold just that piece and lose the other settings on
  // rewriting.
  if (calls++ % 2 == 0) return ::read(fd, buffer, count < 6 ? count : 6);
  errno = EIO;
  return -1;
}

// The settings file is rewritten only from a whole copy of it: a file that
// cannot be read stops the import before anything is written.
TEST_F(Import, AnUnreadableSettingsFileStopsTheImport) {
  const std::string ini = "[config]\r\nWRITER=me\r\nEQUATEFILE=usr\\a\r\nREADMODEL=2\r\n";
  fx::WriteFile(dir / "cfg/bible.ini", ini);
  fx::WriteFile(dir / "niv.txt", "x\t1\t1\t1\ta\n");
  read_faults::SetReadFunction(BrokenSettingsRead);
  ImportBible(dir / "niv.txt");
  // Normal reads are restored before Cfg reads the same file for the check.
  read_faults::SetReadFunction(nullptr);
  EXPECT_EQ(Cfg("bible.ini"), ini);
  ASSERT_EQ(gFailures.size(), 1u);
  EXPECT_NE(gFailures[0].find("bible.ini"), std::string::npos);
  EXPECT_FALSE(fx::Exists(dir / "cfg/usr/niv.txt"));
  EXPECT_EQ(fx::Names(dir / "cfg"), std::vector<std::string>{"bible.ini"});
}

TEST_F(Import, NothingChangesWithoutRecords) {
  fx::WriteFile(dir / "cfg/bible.ini", "[config]\r\nEQUATEFILE=\r\n");
  // An older text of the same name must survive, since an import without one usable record may not
  // replace it.
  fx::WriteFile(dir / "cfg/usr/kjv.txt", "01001:=\n$1old\r\n");
  fx::WriteFile(dir / "kjv.txt", "no records\nhere\n");
  ImportBible(dir / "kjv.txt");
  EXPECT_EQ(Cfg("usr/kjv.txt"), "01001:=\n$1old\r\n");
  EXPECT_EQ(Cfg("bible.ini"), "[config]\r\nEQUATEFILE=\r\n");
  EXPECT_FALSE(fx::Exists(dir / "cfg/usr/kjv.inx"));
  EXPECT_EQ(gFailures.size(), 1u);
}

TEST_F(Import, MissingFile) {
  // A missing file, a folder, a path ending in ".." and an empty path get the same message. Unlike
  // a missing errata file, this also counts as a failure.
  for (std::string missing : {dir / "missing.txt", dir.path(), std::string("/x/.."), std::string()}) {
    SCOPED_TRACE(missing);
    ResetRunState();
    gCfgPath.Assign((dir.path() + "/cfg/").c_str());
    ImportBible(missing);
    EXPECT_STREQ(gMessage.GetBuffer(), "The import file is not exist!");
    EXPECT_EQ(gFailures.size(), 1u);
  }
  EXPECT_FALSE(fx::Exists(dir / "cfg/usr"));
}

}  // namespace
