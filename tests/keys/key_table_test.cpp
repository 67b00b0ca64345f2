// What each key does to a page: zoom of map pictures, the two layouts of
// chapter and study pages, the preview level, scrolling and auto-scroll,
// copying.
#include "tests/keys/keys_fixture.h"

namespace keystest {
namespace {

const char kMapUrl[] = "res:///opt/pendrik/pendrik/TU01.HTM";

// Two verse blocks in a table cell, as the browser writes such a body out.
const char kChapterBody[] =
    "<table><tbody><tr><td valign=\"top\">　　<s>1</s>起初神创造天地。<s>2</s>地是空虚混沌。</td></tr></tbody></table>";
const char kChapterLines[] =
    "<table><tbody><tr><td valign=\"top\"><s>1</s>起初神创造天地。<br><s>2</s>地是空虚混沌。</td></tr></tbody></table>";

TEST_F(KeysTest, KeyTable) {
  struct Case {
    const char* what;
    int code;
    bool ctrl;
    const char* url;          // null: the reader page
    const char* body;
    const char* bodyAfter;    // null: untouched (no write)
    bool cancelled;
  };
  const Case cases[] = {
      {"plus zooms a map's pictures by 1.1", 43, false, kMapUrl,
       "<img src=\"pic/tu01A1.jpg\" height=80 width=120 border=0>",
       "<img src=\"pic/tu01A1.jpg\" height=88 width=132 border=0>", true},
      {"minus zooms them by 0.9", 45, false, kMapUrl,
       "<img height=88 width=132>", "<img height=79 width=118>", true},
      {"quoted sizes in any order, each picture", 43, false, kMapUrl,
       "<img width=\"120\" height=\"80\"><img width=\"100\" height=\"90\">",
       "<img width=\"132\" height=\"88\"><img width=\"110\" height=\"99\">", true},
      {"a size never reaches 0", 45, false, kMapUrl, "<img height=1 width=1>",
       "<img height=1 width=1>", true},
      {"a longer attribute name is no size", 43, false, kMapUrl, "<p line-height=80>x</p>",
       "<p line-height=80>x</p>", true},
      {"plus on a chapter page: a verse per line", 43, false, nullptr, kChapterBody, kChapterLines,
       true},
      {"a page with item 62 keeps its layout", 43, false, nullptr,
       "<p>不分行</p><s>1</s>a<s>2</s>b", nullptr, false},
      {"a page without markers is only tidied", 45, false, nullptr,
       "<p>　　　　x<br>\ny</p>", "<p>　　x\ny</p>", true},
      {"an empty page is left alone", 43, false, nullptr, "", nullptr, false},
      {"ctrl+enter writes nothing", 10, true, nullptr, kChapterBody, nullptr, false},
      {"star writes nothing", 42, false, nullptr, kChapterBody, nullptr, false},
      {"slash writes nothing", 47, false, nullptr, kChapterBody, nullptr, false},
      {"space is cancelled", 32, false, nullptr, kChapterBody, nullptr, true},
      {"home key is cancelled", 36, false, nullptr, kChapterBody, nullptr, true},
      {"ctrl+c is left to the page", 3, true, nullptr, kChapterBody, nullptr, false},
      {"other keys do nothing", 65, false, nullptr, kChapterBody, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    window.document.url = Wide(c.url ? c.url : "res:///opt/pendrik/pendrik/PENDRIK.HTM");
    SetBody(c.body);
    int writes = window.document.bodyWrites;
    EXPECT_EQ(S_OK, Press(c.code, c.ctrl));
    if (c.bodyAfter) {
      EXPECT_EQ(writes + 1, window.document.bodyWrites);
      EXPECT_EQ(c.bodyAfter, Body());
    } else {
      EXPECT_EQ(writes, window.document.bodyWrites);
    }
    EXPECT_EQ(c.cancelled, lastEvent->cancelled);
    EXPECT_EQ(Wide(c.url ? c.url : "res:///opt/pendrik/pendrik/PENDRIK.HTM"),
              Wide(Text(engine().element.href)));
    timers.timers.clear();
    engine().scrollTimer = 0;
  }
}

TEST_F(KeysTest, ChapterLayoutTogglesPerPageAndRespectsReadModel) {
  SetBody(kChapterBody);
  Press(43);
  EXPECT_EQ(kChapterLines, Body());
  EXPECT_EQ(1, page->compactLayout);
  // The second press (either key) restores the running text.
  Press(45);
  EXPECT_EQ(kChapterBody, Body());
  EXPECT_EQ(0, page->compactLayout);

  // Chapter and book markers of the message list count like verse numbers.
  SetBody("<p>本章经文</p><p>x</p>");
  Press(43);
  EXPECT_EQ(1, page->compactLayout);

  WriteIni(FixtureIni("READMODEL=1\r\n"));
  Restart();
  SetBody(kChapterBody);
  int writes = window.document.bodyWrites;
  Press(43);
  EXPECT_EQ(writes, window.document.bodyWrites);
  EXPECT_TRUE(lastEvent->cancelled);
  EXPECT_EQ(0, page->compactLayout);
}

// Each row of the two study tables on a body as the browser writes it out
// (quoted attribute values, LF line breaks): the page is a study page by
// its marker, and each body holds what one row is for.
TEST_F(KeysTest, StudyPageLayoutRows) {
  struct Case {
    const char* what;
    int fromLayout;
    const char* body;   // after the study marker
    const char* after;
  };
  const Case cases[] = {
      {"A1 an anchor's break goes", 0, "x<br><a name=\"1\"></a>", "x<a name=\"1\"></a>"},
      {"A2 a heading's indent", 0, "</strong>　<br>　x", "</strong>　x"},
      {"A3 a rule indents the next line", 0, "<hr>\nx", "<hr>　　x"},
      {"A4 a heading ends its line", 0, "</big>x", "</big><br>　　x"},
      {"A5 a cell indents", 0, "<td valign=\"top\">x</td>", "<td valign=\"top\">　　x</td>"},
      {"A6 no indent before a heading", 0, "x　　<strong>y</strong>", "x<strong>y</strong>"},
      {"A7 nor before a note cell's font", 0, "<td class=\"td1\" valign=\"top\">　　<font>x</font>",
       "<td class=\"td1\" valign=\"top\"><font>x</font>"},
      {"A8 nor before a big heading", 0, "x　　<big>y", "x<big>y"},
      {"A9 an indented empty line goes", 0, "x<br>　　<br>y", "x<br>y"},
      {"B1 the space before the divine name stays", 1, "x　神", "x　神"},
      {"B2 a space between tags stays", 1, "<b>　</b>", "<b>　</b>"},
      {"B3 every other space goes", 1, "　　x　y", "xy"},
      {"B5 an anchor starts a line", 1, "x<a name=\"2\"></a>", "x<br><a name=\"2\"></a>"},
      {"B6 no empty line", 1, "x<br><br>y", "x<br>y"},
      {"B7 no break at a cell's start", 1, "<td valign=\"top\"><br>x</td>", "<td valign=\"top\">x</td>"},
      {"B9 an empty anchor goes", 1, "<a>x</a>", "x</a>"},
      {"B11 no break after a rule's line", 1, "<hr>\n<br>x", "<hr>x"},
      {"B12 no empty line after a heading", 1, "</big><br>　<br>x", "</big><br>x"},
      {"tidy: four indenting spaces become two", 0, "<p>　　　　x</p>", "<p>　　x</p>"},
      {"tidy: no break before a line end", 1, "x<br>\ny", "x\ny"},
      {"letter case stays", 0, "<p id=\"Gen1\">In the Beginning</p></big>",
       "<p id=\"Gen1\">In the Beginning</p></big><br>　　"},
  };
  const std::string marker = "<p>研经课程</p>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetBody(marker + c.body);
    page->compactLayout = c.fromLayout;
    Press(c.fromLayout ? 45 : 43);
    EXPECT_EQ(1 - c.fromLayout, page->compactLayout);
    EXPECT_EQ(marker + c.after, Body());
  }
}

// "+" then "-" gives the page back exactly, letter case included, even
// where the tables alone would not.
TEST_F(KeysTest, MinusRestoresTheBodyThatPlusChanged) {
  const std::string study =
      "<p>研经课程</p><p id=\"Intro\">In the Beginning　God</p><br><a name=\"1\"></a><strong>题</strong>"
      "<big>大</big><hr>\n<td valign=\"top\">甲</td>";
  SetBody(study);
  Press(43);
  EXPECT_EQ(1, page->compactLayout);
  EXPECT_NE(study, Body());
  EXPECT_NE(std::string::npos, Body().find("In the Beginning"));
  Press(45);
  EXPECT_EQ(0, page->compactLayout);
  EXPECT_EQ(study, Body());
  // A body changed meanwhile goes back through the tables.
  Press(43);
  SetBody(Body() + "x");
  Press(45);
  EXPECT_EQ(0, page->compactLayout);
  EXPECT_NE(std::string::npos, Body().find("<br><a name=\"1\">"));
}

TEST_F(KeysTest, PreviewLevelKeys) {
  EXPECT_EQ(2, engine().settings.extendNote);
  for (int expected : {3, 0, 1}) {
    Press(10, true);
    EXPECT_EQ(expected, engine().settings.extendNote);
  }
  // Ctrl+Enter with another modifier, or Enter alone, changes nothing.
  Press(10, true, false, true);
  Press(10);
  EXPECT_EQ(1, engine().settings.extendNote);
  Press(42);
  EXPECT_EQ(3, engine().settings.extendNote);
  Press(47);
  EXPECT_EQ(2, engine().settings.extendNote);
  // A level outside 0 to 3 from the settings starts again at 0.
  engine().settings.extendNote = -7;
  Press(10, true);
  EXPECT_EQ(0, engine().settings.extendNote);
  // The keys change the level in memory only.
  std::ifstream in(root + "/cfg/bible.ini", std::ios::binary);
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, ini.find("EXTENDNOTE=2"));
}

TEST_F(KeysTest, AutoScrollRunsToThePageEndAndTheSpaceStopsIt) {
  window.maxScroll = 3;
  Press(32);
  ASSERT_NE(0, engine().scrollTimer);
  const UINT_PTR id = static_cast<UINT_PTR>(engine().scrollTimer);
  EXPECT_EQ(40u, timers.timers.at(id).elapse);
  for (int y = 1; y <= 3; ++y) {
    ASSERT_TRUE(timers.Fire(id));
    EXPECT_EQ(y, window.scrollY);
  }
  // At the end the position stays and the timer stops by itself.
  ASSERT_TRUE(timers.Fire(id));
  EXPECT_EQ(0, engine().scrollTimer);
  EXPECT_TRUE(timers.timers.empty());

  // Space again while it runs stops it.
  window.ScrollTo(0, 0);
  window.maxScroll = 100;
  Press(32);
  ASSERT_NE(0, engine().scrollTimer);
  Press(32);
  EXPECT_EQ(0, engine().scrollTimer);
  EXPECT_TRUE(timers.timers.empty());
}

TEST_F(KeysTest, AutoScrollPausesWhileAnotherPageIsCurrentAndEndsWithItsPage) {
  Press(32);
  const UINT_PTR id = static_cast<UINT_PTR>(engine().scrollTimer);
  dom::FakeWindow other;
  engine().pageWindow = &other;
  ASSERT_TRUE(timers.Fire(id));
  EXPECT_EQ(0, window.scrollY);
  EXPECT_EQ(0, other.scrollY);
  EXPECT_NE(0, engine().scrollTimer);
  engine().pageWindow = &window;
  ASSERT_TRUE(timers.Fire(id));
  EXPECT_EQ(1, window.scrollY);
  // The page goes: the timer ends.
  window.hasDocument = false;
  ASSERT_TRUE(timers.Fire(id));
  EXPECT_EQ(0, engine().scrollTimer);
  EXPECT_TRUE(timers.timers.empty());
}

TEST_F(KeysTest, AutoScrollPeriodIsClamped) {
  for (auto [setting, period] : {std::pair{"-5", 10u}, {"0", 10u}, {"999999", 60000u}}) {
    SCOPED_TRACE(setting);
    // The setting in front of the fixture's own wins: it comes first.
    std::string ini = FixtureIni();
    ini.insert(ini.find("\r\n") + 2, std::string("SCROLLSPEED=") + setting + "\r\n");
    WriteIni(ini);
    Restart();
    Press(32);
    ASSERT_NE(0, engine().scrollTimer);
    UINT elapse = timers.timers.at(static_cast<UINT_PTR>(engine().scrollTimer)).elapse;
    // The main loop raises periods below its minimum itself.
    EXPECT_EQ(period, elapse < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : elapse);
    Press(32);
  }
}

TEST_F(KeysTest, ScrollKeys) {
  // Screen 1024 high, 984 available.
  struct Case {
    int code;
    int startY;
    int endY;
  } const cases[] = {
      {33, 2000, 2001 + 2001 - 984},  // "!": on by the position less the screen
      {33, 500, 0},                    // "!" near the top: to the top
      {34, 0, 1 + 1024},               // '"': down a screen height
      {34, 100, 101},                  // '"' past the height difference: no further
      {35, 0, 0},                      // "#": to the top, never above it
      {36, 700, 0},                    // "$": to the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    window.ScrollTo(0, c.startY);
    EXPECT_EQ(S_OK, Press(c.code));
    EXPECT_EQ(c.endY, window.scrollY);
    EXPECT_TRUE(lastEvent->cancelled);
  }
  window.hasScreen = false;
  EXPECT_EQ(S_FALSE, Press(36));
}

TEST_F(KeysTest, CopyKeys) {
  window.document.selectionHtml = Wide("甲<SUP>1</SUP>乙");
  struct Case {
    int code;
    bool ctrl, alt;
    bool copies;
  } const cases[] = {{3, true, false, true}, {24, true, false, true}, {24, true, true, false}, {24, false, false, false}};
  for (const Case& c : cases) {
    SetClipboardTextA(kUntouched);
    Press(c.code, c.ctrl, c.alt);
    EXPECT_EQ(c.copies ? "甲乙" : kUntouched, Clipboard()) << c.code;
    EXPECT_FALSE(lastEvent->cancelled);
  }
}

}  // namespace
}  // namespace keystest
