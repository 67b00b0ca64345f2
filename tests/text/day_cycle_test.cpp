/*
 * Checks reading numbers that run from 1 to 478 and start over, and the calendar links built from
 * them. A date becomes a day number, and HiddenMannaReading places it relative to the base day,
 * 2000-02-16; its last argument chooses between six readings a week, with 0 on Sundays, and one
 * every day. Fixed dates pin known results, and a count kept by the test itself covers the years
 * around them.
 */
#include "component/day_cycle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Reading(const char* date, int everyDay) {
  otime base("2000-02-16");
  otime d(date);
  return HiddenMannaReading(d.dayNumber, base.dayNumber, base.weekday, everyDay);
}

TEST(DayCycle, KnownReadings) {
  struct Case { const char* date; int sixAWeek, everyDay; } cases[] = {
      {"2000-02-16", 1, 202}, {"2000-02-17", 2, 203}, {"2000-02-18", 3, 204},
      {"2000-02-19", 4, 205}, {"2000-02-20", 0, 206}, {"2000-02-21", 5, 207},
      {"2000-02-15", 478, 201}, {"2004-02-02", 285, 215},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reading(c.date, 0), c.sixAWeek) << c.date;
    EXPECT_EQ(Reading(c.date, 1), c.everyDay) << c.date;
  }
}

// The % operator keeps the sign of a, so days before the base need the second step: -1 % 478 is
// -1, plus 478 is 477, which gives reading 478.
int FloorMod(long a, long m) { return static_cast<int>(((a % m) + m) % m); }

// Every day from 1980 to 2040 against the plain counting rule: six-a-week
// readings count the Monday-to-Saturday days from the base date, every-day
// readings count all days, both around a cycle of 478.
TEST(DayCycle, CycleInBothModesAcrossYears) {
  otime base("2000-02-16");
  otime first("1980-01-01"), last("2040-12-31");
  // k: signed count of Monday-to-Saturday days from the base to day n.
  long k = 0;
  // Starts k at minus the number of non-Sunday days from first up to the base, so that the loop
  // below, counting up, reaches 0 exactly on the base day.
  for (int n = base.dayNumber; n > first.dayNumber; --n)
    if ((n - 1) % 7 != 0) --k;
  for (int n = first.dayNumber; n <= last.dayNumber; ++n) {
    int everyDay = HiddenMannaReading(n, base.dayNumber, base.weekday, 1);
    ASSERT_EQ(everyDay, FloorMod(n - base.dayNumber + 201, 478) + 1) << n;
    int sixAWeek = HiddenMannaReading(n, base.dayNumber, base.weekday, 0);
    if (n % 7 == 0) {
      ASSERT_EQ(sixAWeek, 0) << n;
    } else {
      ASSERT_EQ(sixAWeek, FloorMod(k, 478) + 1) << n << " k " << k;
      ++k;
    }
  }
}

TEST(DayCycle, DayLinks) {
  otime base("2000-02-16");
  TextString out;
  BuildDayLink(out, "2000-02-16", "16", base, 0, "(rest)");
  EXPECT_STREQ(out.GetBuffer(), "<a href=1 id=001 Title=2000-02-16>16</a>");
  BuildDayLink(out, "2004-02-02", "2", base, 0, "(rest)");
  EXPECT_STREQ(out.GetBuffer(), "<a href=1 id=285 Title=2004-02-02>2</a>");
  BuildDayLink(out, "2000-02-20", "20", base, 0, "(rest)");
  EXPECT_STREQ(out.GetBuffer(), "<SPAN style='color:red' title=2000-02-20(rest)>20</SPAN>");
  // With a null message the title is the date alone.
  BuildDayLink(out, "2000-02-20", "20", base, 0, nullptr);
  EXPECT_STREQ(out.GetBuffer(), "<SPAN style='color:red' title=2000-02-20>20</SPAN>");
  BuildDayLink(out, "2000-02-20", "20", base, 1, nullptr);
  EXPECT_STREQ(out.GetBuffer(), "<a href=1 id=206 Title=2000-02-20>20</a>");
}

}  // namespace
