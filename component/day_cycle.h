// The cycle of 478 daily readings, counted from a base date (2000-02-16).
#pragma once
#include "common/TextString.h"
#include "component/otime.h"

// Reading number 1-478 of day number n, 0 for a Sunday in six-a-week mode.
// everyDay: a reading every day; else six a week (none on Sunday).
int HiddenMannaReading(int n, int baseDayNumber, int baseWeekday, int everyDay);

// out := the calendar's link for the date text: a link whose id is the
// reading number, or, for a day without a reading, a red span whose title
// is the date followed by noReadingNote (may be null).
void BuildDayLink(TextString& out, const char* dateText, const char* label, const otime& base,
                  int everyDay, const char* noReadingNote);
