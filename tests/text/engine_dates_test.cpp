// The engine's members for chapter codes and the daily readings.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "component/Forzvq.h"
#include "temp_folder.h"

namespace {

std::string Text(const TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }

TEST(EngineDates, ReadingsFollowTheCycleMode) {
  TempFolder root;
  Forzvq engine(root.path().c_str());
  // Day numbers are taken relative to the engine's own base, so base + 4 is a Sunday only while
  // that base falls on a Wednesday.
  int base = engine.cycleBase.dayNumber;
  EXPECT_EQ(engine.HiddenMannaDay(base), 1);
  EXPECT_EQ(engine.HiddenMannaDay(base + 4), 0);  // Sunday
  EXPECT_EQ(engine.HiddenMannaDay(base - 1), 478);
  // Set after construction, the mode applies from the next call on: the base day goes from reading
  // 1 to 202, and the Sunday gets a reading.
  engine.coworkerMode = 1;
  EXPECT_EQ(engine.HiddenMannaDay(base), 202);
  EXPECT_EQ(engine.HiddenMannaDay(base + 4), 206);
  EXPECT_EQ(engine.HiddenMannaDay(otime("2004-02-02").dayNumber), 215);

  EXPECT_EQ(engine.IsChapterCode(TextString("19150"), 0), 19150);
  EXPECT_EQ(engine.IsChapterCode(TextString("010002j"), 1), 1);
}

TEST(EngineDates, DayLinksUseMessage23ForDaysWithoutReading) {
  TempFolder root;
  // The folder has to be there first, because an ofstream creates files but no folders.
  mkdir((root.path() + "/cfg").c_str(), 0755);
  std::string messages = "CMPSTR=";
  // The items m0 to m22 fill places 0 to 22, which puts the rest-day text at place 23, counted
  // from zero.
  for (int i = 0; i < 23; ++i) messages += "m" + std::to_string(i) + ",";
  messages += "(休息),last\r\n";
  // The unnamed stream is closed at the end of this statement, so the settings are on disk before
  // the engine is constructed.
  std::ofstream(root.path() + "/cfg/bible.ini", std::ios::binary) << "[config]\r\n" << messages;
  Forzvq engine(root.path().c_str());
  EXPECT_EQ(Text(engine.MakeDayLink("2000-02-21", "21")), "<a href=1 id=005 Title=2000-02-21>21</a>");
  EXPECT_EQ(Text(engine.MakeDayLink("2000-02-20", "20")),
            "<SPAN style='color:red' title=2000-02-20(休息)>20</SPAN>");
  engine.coworkerMode = 1;
  EXPECT_EQ(Text(engine.MakeDayLink("2000-02-20", "20")), "<a href=1 id=206 Title=2000-02-20>20</a>");

  // Without a settings file the message is absent and the title is the date.
  TempFolder bare;
  Forzvq plain(bare.path().c_str());
  EXPECT_EQ(Text(plain.MakeDayLink("2000-02-20", "x")), "<SPAN style='color:red' title=2000-02-20>x</SPAN>");
}

}  // namespace
