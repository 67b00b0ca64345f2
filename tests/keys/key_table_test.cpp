// What each key does to a page: zoom of map pictures, the two layouts of
// chapter and study pages, the preview level, scrolling and auto-scroll,
// copying.
#include "tests/keys/keys_fixture.h"

namespace keystest {
namespace {

const char kMapUrl[] = "res:///opt/pendrik/pendrik/TU01.HTM";

// Two verse blocks as a chapter page has them (lower case, as the keys
// read the body).
const char kChapterBody[] =
    "<table><tr><td valign=top>　　<s>1</s>起初神创造天地。<s>2</s>地是空虚混沌。</td></tr></table>";
const char kChapterLines[] =
    "<table><tr><td valign=top><s>1</s>起初神创造天地。<br><s>2</s>地是空虚混沌。</td></tr></table>";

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
       "<img src=\"pic/tu01a1.jpg\" height=88 width=132 border=0>", true},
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
       "<p>　　　　x<br>\r\ny</p>", "<p>　　x\r\ny</p>", true},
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

TEST_F(KeysTest, StudyPageLayouts) {
  const std::string running =
      "<p>研经课程</p><br><a name=1></a><strong>题</strong><big>大</big><hr>\r\n<td valign=top>甲</td>";
  SetBody(running);
  Press(43);
  EXPECT_EQ(1, page->compactLayout);
  EXPECT_EQ("<p>研经课程</p><a name=1></a><strong>题</strong><big>大</big><br>　　<hr>　　"
            "<td valign=top>　　甲</td>",
            Body());
  Press(43);
  EXPECT_EQ(0, page->compactLayout);
  EXPECT_EQ("<p>研经课程</p><br><a name=1></a><strong>题</strong><big>大</big><br><hr><td valign=top>甲</td>",
            Body());
  // The spaces before a divine name and between two tags stay.
  SetBody("<p>研经课程</p>x　神<b>　</b>");
  page->compactLayout = 1;
  Press(45);
  EXPECT_EQ("<p>研经课程</p>x　神<b>　</b>", Body());
}

TEST_F(KeysTest, PreviewLevelKeys) {
  EXPECT_EQ(2, engine().extendNote);
  for (int expected : {3, 0, 1}) {
    Press(10, true);
    EXPECT_EQ(expected, engine().extendNote);
  }
  // Ctrl+Enter with another modifier, or Enter alone, changes nothing.
  Press(10, true, false, true);
  Press(10);
  EXPECT_EQ(1, engine().extendNote);
  Press(42);
  EXPECT_EQ(3, engine().extendNote);
  Press(47);
  EXPECT_EQ(2, engine().extendNote);
  // A level outside 0 to 3 from the settings starts again at 0.
  engine().extendNote = -7;
  Press(10, true);
  EXPECT_EQ(0, engine().extendNote);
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
