// The reading calendar: the date shown for each kind of key in both cycle
// modes under a clock that stands still, the whole calendar of one date, a
// Sunday, the co-worker table at the ends of months, and what the page
// state records.
#include "component/Czvq.h"
#include "tests/study/study_fixture.h"

namespace study_test {
namespace {

class Calendar : public StudyTest {
 protected:
  void Show(const char* key) {
    TextString k(key);
    engine->BuildReadingCalendar(k);
  }
};

// The calendar of Monday 2004-02-02 with six readings a week: the year
// back is a Sunday, as are the day before and the sixth day after.
const char kSixADay20040202[] =
    "<p align=center><SPAN style='color:red' title=2003-02-02（无）>一年</SPAN> "
    "<a href=1 id=259 Title=2004-01-02>一月</a> <a href=1 id=273 Title=2004-01-19>两周</a> "
    "<a href=1 id=280 Title=2004-01-27>6</a><a href=1 id=281 Title=2004-01-28>5</a>"
    "<a href=1 id=282 Title=2004-01-29>4</a><a href=1 id=283 Title=2004-01-30>3</a>"
    "<a href=1 id=284 Title=2004-01-31>2</a><SPAN style='color:red' title=2004-02-01（无）>1</SPAN>"
    "<a id=today title=2004-02-02 href=>2004-02-02星期一</a>"
    "<a href=1 id=286 Title=2004-02-03>1</a><a href=1 id=287 Title=2004-02-04>2</a>"
    "<a href=1 id=288 Title=2004-02-05>3</a><a href=1 id=289 Title=2004-02-06>4</a>"
    "<a href=1 id=290 Title=2004-02-07>5</a><SPAN style='color:red' title=2004-02-08（无）>6</SPAN>"
    "<br><a href=1 id=297 Title=2004-02-16>两周</a> <a href=1 id=310 Title=2004-03-02>一月</a> "
    "<a href=1 id=121 Title=2005-02-02>一年</a>";

// The same date with a reading every day, followed by its co-worker table:
// Proverbs 2, Joshua 9 with plan entry 9 (Matthew 9, labelled with its
// book's first character) and the links of reading 196, Deuteronomy 2,
// Isaiah 45 and Genesis 26 with the links of reading 26.
const char kEveryDay20040202[] =
    "<p align=center><a href=1 id=328 Title=2003-02-02>一年</a> "
    "<a href=1 id=184 Title=2004-01-02>一月</a> <a href=1 id=201 Title=2004-01-19>两周</a> "
    "<a href=1 id=209 Title=2004-01-27>6</a><a href=1 id=210 Title=2004-01-28>5</a>"
    "<a href=1 id=211 Title=2004-01-29>4</a><a href=1 id=212 Title=2004-01-30>3</a>"
    "<a href=1 id=213 Title=2004-01-31>2</a><a href=1 id=214 Title=2004-02-01>1</a>"
    "<a id=today title=2004-02-02 href=>2004-02-02星期一</a>"
    "<a href=1 id=216 Title=2004-02-03>1</a><a href=1 id=217 Title=2004-02-04>2</a>"
    "<a href=1 id=218 Title=2004-02-05>3</a><a href=1 id=219 Title=2004-02-06>4</a>"
    "<a href=1 id=220 Title=2004-02-07>5</a><a href=1 id=221 Title=2004-02-08>6</a>"
    "<br><a href=1 id=229 Title=2004-02-16>两周</a> <a href=1 id=244 Title=2004-03-02>一月</a> "
    "<a href=1 id=103 Title=2005-02-02>一年</a>"
    "<table><tr><td><a href=20002>M532章</a> "
    "<td><a href=06009>M529章</a> <a href=40009>太9章</a> "
    "<a href=outline#196>纲目</a><a href=orcjbj id=196>笔记</a> <a href=hiddenmanna id=196>吗哪</a> "
    "<tr><td><a href=05002>M512章</a> "
    "<td><a href=23045>M5445章</a> <a href=01026>M5726章</a> "
    "<a href=outline#026>纲目</a><a href=orcjbj id=026>笔记</a> <a href=hiddenmanna id=026>吗哪</a> "
    "</table>";

TEST_F(Calendar, WholeCalendarOfOneDateInBothModes) {
  Show("2004-02-02");
  EXPECT_EQ(Body(), kSixADay20040202);
  EXPECT_EQ(engine->dayIndex, 285);
  engine->coworkerMode = 1;
  Show("+2004-02-02");
  EXPECT_EQ(Body(), kEveryDay20040202);
  EXPECT_EQ(engine->dayIndex, 215);
  // After the co-worker table no reference has a current book.
  EXPECT_EQ(engine->currentBook, 0);
  EXPECT_EQ(engine->busy, 0);
}

TEST_F(Calendar, DateShownForEachKind) {
  struct Row {
    int everyDay;
    int clockYear, clockMonth, clockDay;
    const char* first;  // a key shown before, or null
    const char* key;
    const char* shown;
    int reading;
  };
  const Row rows[] = {
      {0, 2009, 10, 31, nullptr, "2000-02-16", "2000-02-16", 1},
      {0, 2009, 10, 31, nullptr, "2000-02-17", "2000-02-17", 2},
      {0, 2009, 10, 31, nullptr, "2000-02-20", "2000-02-20", 0},
      {0, 2009, 10, 31, nullptr, "2000-02-21", "2000-02-21", 5},
      {0, 2009, 10, 31, nullptr, "2000-02-15", "2000-02-15", 478},
      {1, 2009, 10, 31, nullptr, "2000-02-16", "2000-02-16", 202},
      {1, 2009, 10, 31, nullptr, "+2000-02-17", "2000-02-17", 203},
      {1, 2009, 10, 31, nullptr, "+2000-02-20", "2000-02-20", 206},
      // Today, also for texts that are no date.
      {0, 2004, 2, 2, "2000-02-16", "0", "2004-02-02", 285},
      {1, 2004, 2, 2, "2000-02-16", "+0", "2004-02-02", 215},
      {0, 2009, 10, 31, nullptr, "0004-02-02", "2009-10-31", -1},
      {0, 2009, 10, 31, nullptr, "2004-2-2xxx", "2009-10-31", -1},
      {0, 2009, 10, 31, nullptr, "", "2009-10-31", -1},
      // Moves from the date shown last.
      {0, 2004, 3, 1, "0", "=-1", "2004-02-29", -1},
      {0, 2004, 12, 31, "0", "=1", "2005-01-01", -1},
      {0, 2009, 10, 31, "2000-03-01", "=-14", "2000-02-16", 1},
      // A move of more than ten thousand days goes ten thousand days.
      {0, 2009, 10, 31, "0", "=99999", "2037-03-18", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    SetToday(row.clockYear, row.clockMonth, row.clockDay);
    engine->coworkerMode = row.everyDay;
    if (row.first) Show(row.first);
    Show(row.key);
    EXPECT_EQ(Str(engine->today.Format()), row.shown);
    if (row.reading >= 0) EXPECT_EQ(engine->dayIndex, row.reading);
    EXPECT_NE(Body().find(std::string("<a id=today title=") + row.shown + " href=>"), std::string::npos);
    EXPECT_EQ(Body().find("<table>") != std::string::npos, row.everyDay == 1);
  }
}

TEST_F(Calendar, SundayWithSixReadingsAWeek) {
  SetToday(2004, 2, 1);
  Show("0");
  std::string page = Body();
  EXPECT_NE(page.find("<a id=today title=2004-02-01 href=>2004-02-01星期日</a>"), std::string::npos);
  // Two weeks back and forward are Sundays too: no links.
  EXPECT_NE(page.find("<SPAN style='color:red' title=2004-01-18（无）>两周</SPAN>"), std::string::npos);
  EXPECT_NE(page.find("<SPAN style='color:red' title=2004-02-15（无）>两周</SPAN>"), std::string::npos);
  // The six days on either side are links.
  for (const char* date : {"2004-01-26", "2004-01-31", "2004-02-02", "2004-02-07"})
    EXPECT_NE(page.find(std::string("Title=") + date + ">"), std::string::npos) << date;
  EXPECT_EQ(engine->dayIndex, 0);
}

TEST_F(Calendar, CoworkerTableAtTheEndsOfMonths) {
  struct Row {
    const char* date;
    std::vector<std::string> parts;
  };
  const Row rows[] = {
      // 30th of a 30-day month: Proverbs 30 and 31.
      {"2004-04-30", {"<table><tr><td><a href=20030>M5330章</a> <a href=20031>M5631章</a> <td>"}},
      // 31st of a 31-day month: Proverbs 31 alone, Deuteronomy 33 and 34.
      {"2004-03-31",
       {"<table><tr><td><a href=20031>M5331章</a> <td>", "<tr><td><a href=05033>M5133章</a> <a href=05034>M5534章</a> <td>"}},
      // The last day of a leap February.
      {"2004-02-29", {"<a href=20030>M5330章</a> <a href=20031>M5631章</a>", "<a href=05033>M5133章</a> <a href=05034>M5534章</a>"}},
      // Joshua starts again 16 days after the base.
      {"2004-02-18", {"<td><a href=06001>M521章</a> <a href=40001>太1章</a> ", "id=188>"}},
      // Before the base the plan counts backwards.
      {"2003-12-31", {"<td><a href=06024>M5224章</a> <a href=40024>太24章</a> ", "<a href=23066>M5466章</a> <a href=01047>M5747章</a> "}},
  };
  engine->coworkerMode = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.date);
    Show(row.date);
    std::string page = Body();
    for (const std::string& part : row.parts) EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
  }
}

TEST_F(Calendar, ShortPlanOrUnknownBookLeavesThePlanLinkOut) {
  // Plan entries beyond the list, and an entry naming no book.
  Prepare("CMPSTR=\"" + [] {
    std::string list = StudyMessages();
    size_t at = list.find("40001;");
    list.replace(at, 24 * 6, "99001;");
    return list;
  }() + "\"\r\n");
  engine->coworkerMode = 1;
  Show("2004-02-02");  // entry 9: beyond the list
  EXPECT_NE(Body().find("<td><a href=06009>M529章</a> <a href=outline#196>"), std::string::npos) << Body();
  Show("2004-01-25");  // entry 1: book 99
  EXPECT_NE(Body().find("<td><a href=06001>M521章</a> <a href=outline#188>"), std::string::npos) << Body();
}

TEST_F(Calendar, RecordedForReloadAndNothingWhileBusy) {
  Show("+0");
  PageStateEntry* node = engine->FindPageState(&window);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Str(node->key), "+0");
  EXPECT_EQ(Str(node->text), "seti");
  EXPECT_EQ(node->value, 0);
  int writes = window.document.bodyWrites;
  engine->busy = 1;
  Show("2004-02-02");
  EXPECT_EQ(window.document.bodyWrites, writes);
  EXPECT_EQ(Str(engine->today.Format()), "2009-10-31");
  engine->busy = 0;
  // A reload rebuilds the calendar in place.
  window.document.body->innerHtml.clear();
  engine->RebuildMenus();
  EXPECT_NE(Body().find("<a id=today title=2009-10-31 href=>"), std::string::npos);
}

TEST_F(Calendar, GetWheelOfThePageObject) {
  TextRecords notes;
  notes.records = {{"286", "<h2>笔记二八六</h2>"}};
  install.WriteText("sys/orcjbj", notes);
  Forzvq& shared = Forzvq::ResetInstance(install.root().c_str());
  auto* object = new Czvq;
  auto* site = new dom::FakePageSite(&window, &view);
  object->SetSite(site);
  auto wheel = [&](const char16_t* key) {
    BSTR text = SysAllocString(key);
    EXPECT_EQ(object->GetWheel(text), S_OK);
    SysFreeString(text);
  };
  // The co-worker wizard, then the day after from a wizard: six a week.
  wheel(u"H+2004-02-02");
  EXPECT_EQ(shared.coworkerMode, 1);
  EXPECT_NE(Body().find("<table>"), std::string::npos);
  wheel(u"H=1");
  EXPECT_EQ(shared.coworkerMode, 0);
  EXPECT_NE(Body().find("<a id=today title=2004-02-03 href=>"), std::string::npos);
  EXPECT_EQ(Body().find("<table>"), std::string::npos);
  // A study frame: the day's notes, a visit of the window's history.
  wheel(u"1");
  EXPECT_EQ(Body(), "<h2>笔记二八六</h2>");
  ASSERT_NE(shared.history.current, nullptr);
  ASSERT_NE(shared.history.current->text, nullptr);
  EXPECT_STREQ(shared.history.current->key, "1");
  EXPECT_STREQ(shared.history.current->text, "PGW");
  object->Release();
  site->Release();
  Forzvq::ResetInstance(install.root().c_str());
}

}  // namespace
}  // namespace study_test
