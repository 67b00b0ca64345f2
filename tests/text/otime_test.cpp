/*
 * Checks how dates given as text are brought into range and printed again, and how they are
 * counted and shifted. Format supplies the printed form that most tests compare, while dayNumber
 * and weekday are read from the object after construction. The last test puts a fixed clock in
 * place before it makes a date without text, because that constructor takes its day from the
 * clock.
 */
#include "component/otime.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/clock.h"
#include "tests/fixed_clock.h"

namespace {

std::string Text(TextString& s) { return std::string(s.GetBuffer(), s.GetLength()); }

TEST(Otime, NormalizesDates) {
  // Day 0 is the last day of the month before. In 2009-13-40 month 13 becomes January 2010, and
  // day 40 less its 31 days is 9 February. "2009-1" has no day, which counts as 0.
  struct Case { const char* in; const char* out; } cases[] = {
      {"2000-02-29", "2000-02-29"}, {"1900-02-29", "1900-03-01"}, {"2100-02-29", "2100-03-01"},
      {"2009-13-40", "2010-02-09"}, {"2009-03-00", "2009-02-28"}, {"2008-03-00", "2008-02-29"},
      {"2010-01-00", "2009-12-31"}, {"2009-12-31", "2009-12-31"}, {"0001-01-01", "0001-01-01"},
      {"2009-00-01", "2008-12-01"}, {"2009-1", "2008-12-31"}};
  for (const Case& c : cases) {
    otime d(c.in);
    EXPECT_EQ(Text(d.Format()), c.out) << c.in;
  }
  otime d("2009-01-01");
  // The month field counts from 0, so 12 is January of the next year.
  d.month = 12;
  EXPECT_EQ(Text(d.Format()), "2010-01-01");
  d = otime("2010-01-01");
  d.day = -1;
  EXPECT_EQ(Text(d.Format()), "2009-12-30");
}

TEST(Otime, DayNumbersAndWeekdays) {
  otime base("2000-02-16");
  EXPECT_EQ(base.dayNumber, 730166);
  EXPECT_EQ(base.weekday, 3);
  otime table("2004-02-02");
  EXPECT_EQ(table.dayNumber, 731613);
  EXPECT_EQ(table.weekday, 1);
  EXPECT_EQ(otime("0001-01-01").dayNumber, 1);
  EXPECT_EQ(otime("0001-01-01").weekday, 1);
  // Consecutive days count one by one across month, year and leap ends.
  otime walk("1899-12-25");
  int n = walk.dayNumber;
  for (int i = 1; i < 365 * 210; ++i) {
    otime next(Text(walk.Shifted(0, 0, 1)).c_str());
    ASSERT_EQ(next.dayNumber, n + 1) << Text(next.Format());
    walk = next;
    n = next.dayNumber;
  }
  EXPECT_EQ(Text(walk.Format()), "2109-11-03");
}

TEST(Otime, ShiftedKeepsTheDate) {
  otime d("2004-02-02");
  EXPECT_EQ(Text(d.Shifted(0, 0, -14)), "2004-01-19");
  EXPECT_EQ(d.day, 2);
  EXPECT_EQ(d.month, 1);
  otime leap("2004-02-29");
  EXPECT_EQ(Text(leap.Shifted(-1, 0, 0)), "2003-03-01");
  EXPECT_EQ(Text(leap.Format()), "2004-02-29");
  // Months move before days: February 2004 plus 127 months is September 2014, and day 29 + 127 =
  // 156 of that month is 3 February 2015.
  EXPECT_EQ(Text(leap.Shifted(0, 127, 127)), "2015-02-03");
  EXPECT_EQ(Text(leap.Shifted(0, -128, -128)), "1993-02-21");
}

TEST(Otime, FloorDivide) {
  EXPECT_EQ(FloorDivide(-1, 4), -1);
  EXPECT_EQ(FloorDivide(-4, 4), -1);
  EXPECT_EQ(FloorDivide(-5, 4), -2);
}

TEST(Otime, TodayComesFromTheClock) {
  FixedClock clock;
  clock.now.year = 2009;
  clock.now.month = 2;
  clock.now.day = 29;
  SetClockSource(&clock);
  otime today;
  // Cleared before the local clock goes out of scope.
  SetClockSource(nullptr);
  EXPECT_EQ(Text(today.Format()), "2009-03-01");
}

}  // namespace
