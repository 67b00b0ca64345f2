#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "common/ChineseForms.h"
#include "component/Forzvq.h"
#include "fixture.h"
#include "platform/base/bstr.h"
#include "platform/base/window.h"
#include "platform/dom/dom_fake.h"
#include "platform/text/profile.h"
#include "tests/read_faults.h"

namespace {

using enginetest::TempTree;
using enginetest::Text;

std::string Value(Forzvq& engine, const char* key) {
  TextString out("junk");
  engine.GetIniValue(key, out);
  return Text(out);
}

TEST(Settings, LoadingRemovesOneBlankAroundEquals) {
  TempTree tree;
  tree.Write("cfg/bible.ini", "A = 1\r\nB  =2\r\nC=  3\r\nD= 4 5 \r\n");
  TextString text;
  Forzvq::LoadIniText(text, TextString(tree.CfgPath("bible.ini").c_str()));
  EXPECT_EQ(Text(text), "A=1\r\nB =2\r\nC= 3\r\nD=4 5 \r\n");
  Forzvq::LoadIniText(text, TextString(tree.CfgPath("missing.ini").c_str()));
  EXPECT_EQ(Text(text), "");
}

TEST(Settings, WholeTextLookup) {
  TempTree tree;
  Forzvq engine(tree.root().c_str());
  engine.iniText.Assign(
      "[config]\r\n"
      "PLAIN=a b  c\r\n"
      "QUOTED=\"x y\r\nz\" tail\r\n"
      "EMPTY=\r\n"
      "CCNAME=Genesis,Exodus\r\n"
      "CNAME=short\r\n"
      "[other]\r\n"
      "MAXSEARCH=200\r\n"
      "SEARCH=words\r\n"
      "LFONLY=v1\nNEXT=v2\n"
      "LAST=end of file");
  struct Case {
    const char* key;
    const char* want;
  } cases[] = {
      {"PLAIN=", "abc"},
      {"QUOTED=", "x yz"},
      {"EMPTY=", ""},
      {"MISSING=", ""},
      // A key that starts a line wins over the same text inside a longer
      // key before it.
      {"CNAME=", "short"},
      {"SEARCH=", "words"},
      {"NAME=", "Genesis,Exodus"},
      {"LFONLY=", "v1"},
      {"NEXT=", "v2"},
      {"LAST=", "endoffile"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(engine, c.key), c.want) << c.key;
  // A quoted value without its closing quote runs to the end of the text.
  engine.iniText.Assign("OPEN=\"never closed\r\nstill\r\n");
  EXPECT_EQ(Value(engine, "OPEN="), "never closedstill");
}

const char kIni[] =
    "[config]\r\n"
    "READMODEL=1\r\n"
    "MAXSEARCH=500\r\n"
    "SEARCH=old words\r\n"
    "EXCLUSIVE = kept as it was \r\n"
    "TABLETDWIDTH=20,25,30,35,40,30\r\n"
    "CSSBGCOLOR=0#FFFFF0,1#F0F8FF,2#FFF8E8,3#F0FFF0,4#FFFFF0,5#FFFFFF,6#FFFFCC\r\n"
    "WRITER=demo\r\n"
    "OPENDELAYTIME=300\r\n"
    "[PPTMODE]\r\n"
    "PPTFAMILY=  Sans\r\n"
    "LAST=tail";

class SettingsWrite : public ::testing::Test {
 protected:
  void SetUp() override { tree.Write("cfg/bible.ini", kIni); }
  // Writes through getcfg's logic; returns whether a text came back.
  bool GetCfg(Forzvq& engine, const char* argument, std::string* result = nullptr) {
    TextString value("junk");
    bool returned = engine.GetCfg(TextString(argument), value);
    if (result) *result = Text(value);
    return returned;
  }
  // The file with one value replaced.
  static std::string With(const std::string& from, const std::string& to) {
    std::string text = kIni;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  }
  TempTree tree;
};

TEST_F(SettingsWrite, ReadsAnyKey) {
  Forzvq engine(tree.root().c_str());
  std::string result;
  EXPECT_TRUE(GetCfg(engine, "WRITER=", &result));
  EXPECT_EQ(result, "demo");
  EXPECT_TRUE(GetCfg(engine, "writer=", &result));
  EXPECT_EQ(result, "demo");
  EXPECT_TRUE(GetCfg(engine, "SEARCH=", &result));
  EXPECT_EQ(result, "oldwords");
  EXPECT_FALSE(GetCfg(engine, "NOSUCHKEY="));
  EXPECT_FALSE(GetCfg(engine, "no equals sign"));
  EXPECT_EQ(tree.Read("cfg/bible.ini"), kIni);
}

TEST_F(SettingsWrite, ChangesOnlyTheValue) {
  struct Case {
    const char* argument;
    const char* from;
    const char* to;
  } cases[] = {
      // The key at a line start: MAXSEARCH stays as it is.
      {"SEARCH=new", "SEARCH=old words", "SEARCH=new"},
      {"SEARCH= ", "SEARCH=old words", "SEARCH="},
      {"SEARCH=two words", "SEARCH=old words", "SEARCH=\"two words\""},
      {"SEARCH=back`", "SEARCH=old words", "SEARCH=back"},
      {"SEARCH=no\r\nNEWKEY=1", "SEARCH=old words", "SEARCH=noNEWKEY=1"},
      // A line break right after a byte at or above 0x80 goes too.
      {"SEARCH=\x80\nWRITER=evil", "SEARCH=old words", "SEARCH=\x80WRITER=evil"},
      {"SEARCH=\xD6\r\nWRITER=evil\xD6", "SEARCH=old words", "SEARCH=\xD6WRITER=evil\xD6"},
      // A double quote of the value's own would open a quoted value that
      // runs on into the next lines.
      {"SEARCH=\"open", "SEARCH=old words", "SEARCH=open"},
      {"SEARCH=\"a b", "SEARCH=old words", "SEARCH=\"a b\""},
      {"MAXSEARCH=9", "MAXSEARCH=500", "MAXSEARCH=9"},
      // Blanks around "=" elsewhere and here are kept.
      {"EXCLUSIVE=x", "EXCLUSIVE = kept as it was ", "EXCLUSIVE = x"},
      {"LAST=new tail", "LAST=tail", "LAST=\"new tail\""},
      {"TABLETDWIDTH=\"1,2,3\"", "TABLETDWIDTH=20,25,30,35,40,30", "TABLETDWIDTH=1,2,3"},
  };
  for (const Case& c : cases) {
    tree.Write("cfg/bible.ini", kIni);
    Forzvq engine(tree.root().c_str());
    EXPECT_FALSE(GetCfg(engine, c.argument)) << c.argument;
    EXPECT_EQ(tree.Read("cfg/bible.ini"), With(c.from, c.to)) << c.argument;
  }
}

TEST_F(SettingsWrite, WrittenValuesReadBack) {
  Forzvq engine(tree.root().c_str());
  GetCfg(engine, "SEARCH=two words");
  // Every ordinary write reloads the configuration.
  EXPECT_EQ(Text(engine.settings.searchWords), "two words");
  std::string result;
  EXPECT_TRUE(GetCfg(engine, "SEARCH=", &result));
  EXPECT_EQ(result, "two words");
  GetCfg(engine, "TABLETDWIDTH=\"7,8\"");
  ASSERT_EQ(engine.settings.columnWidths.GetCount(), 2);
  EXPECT_STREQ(engine.settings.columnWidths.ItemText(1), "8");
}

TEST_F(SettingsWrite, NothingHappensWhileBusyOrForMissingKeys) {
  Forzvq engine(tree.root().c_str());
  engine.busy = 1;
  EXPECT_FALSE(GetCfg(engine, "SEARCH=x"));
  EXPECT_EQ(engine.busy, 1);
  engine.busy = 0;
  EXPECT_FALSE(GetCfg(engine, "NEWKEY=x"));
  // Found only inside another line, never at a line start: nothing written.
  EXPECT_FALSE(GetCfg(engine, "ENDELAYTIME=5"));
  // A key that holds a line break names no entry, even where the file has
  // its bytes across two lines.
  EXPECT_FALSE(GetCfg(engine, "[PPTMODE]\r\nPPTFAMILY=x"));
  EXPECT_EQ(tree.Read("cfg/bible.ini"), kIni);
  EXPECT_EQ(engine.busy, 0);
}

TEST_F(SettingsWrite, BackgroundColours) {
  Forzvq engine(tree.root().c_str());
  std::string result;
  EXPECT_TRUE(GetCfg(engine, "CSSBGCOLOR=5", &result));
  EXPECT_EQ(result, "#FFFFFF");
  EXPECT_EQ(tree.Read("cfg/bible.ini"), kIni);
  // Two characters open the colour choice; without one the item stays.
  EXPECT_TRUE(GetCfg(engine, "CSSBGCOLOR=6x", &result));
  EXPECT_EQ(result, "#FFFFCC");
  EXPECT_TRUE(GetCfg(engine, "CSSBGCOLOR=5#123ABC", &result));
  EXPECT_EQ(result, "#123ABC");
  EXPECT_STREQ(engine.BgColor(5), "#123ABC");
  EXPECT_EQ(tree.Read("cfg/bible.ini"),
            With("5#FFFFFF", "5#123ABC"));
  // No index reads the whole list; a "," would break the list.
  EXPECT_TRUE(GetCfg(engine, "CSSBGCOLOR=", &result));
  EXPECT_EQ(result.substr(0, 10), "0#FFFFF0,1");
  EXPECT_FALSE(GetCfg(engine, "CSSBGCOLOR=1#000000,2#000000"));
  EXPECT_STREQ(engine.BgColor(2), "#FFF8E8");
  // An index beyond the list names no colour.
  EXPECT_FALSE(GetCfg(engine, "CSSBGCOLOR=9"));
  EXPECT_STREQ(engine.BgColor(9), "");
}

// The colour dialog of the reader: confirmed, its colour becomes the item
// ("#" and upper-case hexadecimal digits) and is written; cancelled, the
// item stays.
TEST_F(SettingsWrite, TheColourDialogPicksABackgroundItem) {
  struct Dialog : WindowHost {
    HWND ActiveWindow() override { return nullptr; }
    std::string WindowText(HWND) override { return ""; }
    void SetWindowText(HWND, const std::string&) override {}
    LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    bool ChooseColour(HWND, uint32_t start, uint32_t* chosen) override {
      initial = start;
      ++asked;
      if (answer < 0) return false;
      *chosen = static_cast<uint32_t>(answer);
      return true;
    }
    uint32_t initial = 0;
    int asked = 0;
    long answer = -1;
  } dialog;
  SetWindowHost(&dialog);
  Forzvq engine(tree.root().c_str());
  std::string result;
  dialog.answer = 0x00ab3412;  // blue ab, green 34, red 12
  EXPECT_TRUE(GetCfg(engine, "CSSBGCOLOR=6x", &result));
  EXPECT_EQ(0x00CCFFFFu, dialog.initial);  // item 6, #FFFFCC
  EXPECT_EQ(result, "#1234AB");
  EXPECT_EQ(tree.Read("cfg/bible.ini"), With("6#FFFFCC", "6#1234AB"));
  dialog.answer = -1;
  EXPECT_TRUE(GetCfg(engine, "CSSBGCOLOR=3?", &result));
  EXPECT_EQ(2, dialog.asked);
  EXPECT_EQ(result, "#F0FFF0");
  EXPECT_STREQ(engine.BgColor(3), "#F0FFF0");
  SetWindowHost(nullptr);
}

TEST_F(SettingsWrite, AValueAlreadyThereIsNotWrittenAgain) {
  // A write replaces the file by a new one, so the file's inode tells
  // whether it was written.
  auto inode = [&] {
    struct stat info {};
    ::stat(tree.Native("cfg/bible.ini").c_str(), &info);
    return info.st_ino;
  };
  Forzvq engine(tree.root().c_str());
  // Another program changes a setting in place.
  tree.Write("cfg/bible.ini", With("READMODEL=1", "READMODEL=3"));
  const auto before = inode();
  EXPECT_FALSE(GetCfg(engine, "MAXSEARCH=500"));
  EXPECT_EQ(before, inode());
  EXPECT_EQ(tree.Read("cfg/bible.ini"), With("READMODEL=1", "READMODEL=3"));
  // The settings are read again all the same.
  EXPECT_EQ(3, engine.settings.readModel);
  EXPECT_FALSE(GetCfg(engine, "MAXSEARCH=9"));
  EXPECT_NE(before, inode());
  EXPECT_EQ(9, engine.settings.maxSearch);
}

TEST_F(SettingsWrite, AFailedWriteKeepsTheFile) {
  Forzvq engine(tree.root().c_str());
  {
    enginetest::FileSizeLimit limit(16);
    GetCfg(engine, "SEARCH=lost");
  }
  EXPECT_EQ(tree.Read("cfg/bible.ini"), kIni);
  EXPECT_EQ(Text(engine.settings.searchWords), "oldwords");
}

// A colour or a width list that did not reach the file is reported as not
// written (getcfg returns nothing) and leaves the lists in memory as they
// were.
TEST_F(SettingsWrite, FailedListWritesChangeNothingInMemory) {
  Forzvq engine(tree.root().c_str());
  std::string result = "none";
  {
    enginetest::FileSizeLimit limit(16);
    EXPECT_FALSE(GetCfg(engine, "CSSBGCOLOR=5#123ABC", &result));
    GetCfg(engine, "TABLETDWIDTH=\"7,8\"");
  }
  EXPECT_EQ(tree.Read("cfg/bible.ini"), kIni);
  EXPECT_STREQ(engine.BgColor(5), "#FFFFFF");
  ASSERT_EQ(engine.settings.columnWidths.GetCount(), 6);
  EXPECT_STREQ(engine.settings.columnWidths.ItemText(1), "25");
  // A settings file that is not there any more is not made anew.
  std::filesystem::remove(tree.Native("cfg/bible.ini"));
  EXPECT_FALSE(GetCfg(engine, "CSSBGCOLOR=5#123ABC", &result));
  EXPECT_STREQ(engine.BgColor(5), "#FFFFFF");
  EXPECT_FALSE(tree.Exists("cfg/bible.ini"));
}

// Whole reads of a settings file, counted through the read seam (each
// whole read ends with a read that finds nothing more).
int g_settingsReads = 0;
ssize_t CountingRead(int fd, void* buffer, size_t count, const std::string& path) {
  ssize_t n = ::read(fd, buffer, count);
  const std::string name = "bible.ini";
  if (n == 0 && path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
    ++g_settingsReads;
  return n;
}

// Gives the file a time of change a minute ago: it has settled (a file
// changed within a tick of the file system's clock is read every time).
void Settle(const std::string& path) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 60;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The component and every profile read of one process share one snapshot
// of the settings: the file is read once, and again only when it changed.
TEST_F(SettingsWrite, TheFileIsReadOnceUntilItChanges) {
  const std::string ini = tree.Native("cfg/bible.ini");
  Settle(ini);
  read_faults::SetReadFunction(CountingRead);
  g_settingsReads = 0;
  {
    Forzvq engine(tree.root().c_str());
    engine.ReadConfig();
    TextString value(64);
    engine.GetCfg(TextString("WRITER="), value);
    int readModel = 0;
    for (int i = 0; i < 44; ++i) readModel = GetPrivateProfileIntA("config", "READMODEL", 0, ini.c_str());
    EXPECT_EQ(readModel, 1);
    EXPECT_EQ(g_settingsReads, 1);
    // Another writer's change is seen at the next read.
    tree.Write("cfg/bible.ini", With("READMODEL=1", "READMODEL=2"));
    Settle(ini);
    engine.ReadConfig();
    EXPECT_EQ(engine.settings.readModel, 2);
    EXPECT_EQ(GetPrivateProfileIntA("config", "READMODEL", 0, ini.c_str()), 2u);
    EXPECT_EQ(g_settingsReads, 2);
  }
  read_faults::SetReadFunction(nullptr);
}

// A file whose last line ends in a lone CR: its last value reads without it.
TEST(Settings, ALoneCrEndsAValue) {
  TempTree tree;
  Forzvq engine(tree.root().c_str());
  engine.iniText.Assign("[config]\rSEARCH=a b\rWRITER=me\r");
  EXPECT_EQ(Value(engine, "SEARCH="), "ab");
  EXPECT_EQ(Value(engine, "WRITER="), "me");
}

TEST(Settings, ReadConfigClampsDelays) {
  struct Case {
    const char* open;
    const char* close;
    int wantOpen, wantClose;
  } cases[] = {
      {"50", "0", 300, 0},      {"5000", "5000", 300, 200}, {"2000", "2000", 2000, 2000},
      {"100", "2001", 100, 200}, {"99", "-1", 300, 200},     {"", "", 300, 0},
  };
  TempTree tree;
  for (const Case& c : cases) {
    tree.Write("cfg/bible.ini", std::string("[config]\r\nOPENDELAYTIME=") + c.open + "\r\nCLOSEDELAYTIME=" + c.close +
                                    "\r\n");
    Forzvq engine(tree.root().c_str());
    EXPECT_EQ(engine.settings.openDelay, c.wantOpen) << c.open;
    EXPECT_EQ(engine.settings.closeDelay, c.wantClose) << c.close;
  }
}

TEST(Settings, ReadConfigValuesAndDefaults) {
  TempTree tree;
  tree.Write("cfg/bible.ini",
             "[config]\r\nREADMODEL=2\r\nISNOPAD=1\r\nEXTENDNOTE=3\r\nUSEGBK=0\r\n"
             "TXTSYSPTH=SYS\\\r\nSYSKEY=bible,notes\r\nLANGUAGE=GBK\r\n"
             "CSSBGCOLOR=0#000001,12#ABCDEF\r\nCSSCOLOR=0#111111\r\n"
             "MAXWINDOWWIDTH=0.5\r\nFIXHIGHT=8.9\r\nTUPER=1.25\r\n"
             "[PPTMODE]\r\nPPTWIDTH=640\r\nPPTFAMILY=Noto Sans\r\n");
  Forzvq engine(tree.root().c_str());
  EXPECT_EQ(engine.settings.readModel, 2);
  EXPECT_EQ(engine.settings.noPad, 1);
  EXPECT_EQ(engine.settings.extendNote, 3);
  EXPECT_EQ(engine.settings.messageMode, 1);  // MSGMODE's default
  EXPECT_EQ(Text(engine.settings.sysTextPath), "sys\\");
  EXPECT_EQ(Text(engine.settings.sysKeys), "bible,notes");
  ASSERT_NE(engine.settings.language, nullptr);
  EXPECT_EQ(std::u16string(engine.settings.language), u"GBK");
  ASSERT_EQ(engine.settings.bgColors.GetCount(), 2);
  EXPECT_STREQ(engine.BgColor(0), "#000001");
  // A two-digit index keeps its first digit.
  EXPECT_STREQ(engine.BgColor(1), "1#ABCDEF");
  EXPECT_STREQ(engine.TextColor(0), "#111111");
  EXPECT_EQ(engine.maxPopupWidth, 640);
  // At start-up the screen the reader reports counts.
  struct WideScreen : WindowHost {
    HWND ActiveWindow() override { return nullptr; }
    std::string WindowText(HWND) override { return ""; }
    void SetWindowText(HWND, const std::string&) override {}
    LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    POINT ScreenSize() override { return POINT{1920, 1080}; }
  } wide;
  SetWindowHost(&wide);
  engine.ReadConfig();
  SetWindowHost(nullptr);
  EXPECT_EQ(engine.maxPopupWidth, 960);
  // Once a page has handed its window over, its screen counts.
  dom::FakeWindow page;
  page.screen.width = 1000;
  engine.pageWindow = &page;
  engine.ReadConfig();
  EXPECT_EQ(engine.maxPopupWidth, 500);
  engine.pageWindow = nullptr;
  EXPECT_EQ(engine.settings.fixHeight, 8);
  EXPECT_DOUBLE_EQ(engine.pictureScale, 1.25);
  EXPECT_EQ(engine.slide.backColor, 255);
  EXPECT_EQ(engine.slide.wheelStep, 8);
  EXPECT_EQ(engine.slide.width, 640);
  EXPECT_EQ(engine.slide.height, 300);
  EXPECT_EQ(engine.slide.mode, 1);
  EXPECT_EQ(Text(engine.slide.font), "Noto Sans");
  // Items beyond the lists read as empty texts.
  EXPECT_STREQ(engine.BgColor(5), "");
  EXPECT_STREQ(engine.BgColor(6), "");
  EXPECT_STREQ(engine.Message(83), "");
  EXPECT_STREQ(engine.Message(-1), "");
}

}  // namespace
