/*
 * Keeps a date as year, zero-based month and day, and derives the day number and weekday from
 * them. Setting or parsing a date ends in Normalize, which carries out-of-range months and days
 * over and then refreshes the derived fields. The month table is shared by all dates, so February
 * is rewritten whenever the year in use changes.
 */
#include "component/otime.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/clock.h"

signed char gMonthDays[14] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31};

// Not for positive a: Quotient sends those to plain division. -5 / 4 gives -2, -4 / 4 gives -1.
int FloorDivide(int a, int b) {
  int c = (a < 0 ? -a : a) / b;
  return a % b == 0 ? -c : -c - 1;
}

namespace {

// The decimal value of text[from, from + count), read as atoi reads it.
int NumberAt(const char* text, size_t from, size_t count) {
  size_t n = text ? std::strlen(text) : 0;
  if (from >= n) return 0;
  return std::atoi(std::string(text + from, n - from < count ? n - from : count).c_str());
}

int Quotient(int y, int d) { return y >= 0 ? y / d : FloorDivide(y, d); }

}  // namespace

otime::otime() { SetToday(); }

otime::otime(const char* date) { Parse(date); }

otime::~otime() = default;

void otime::SetToday() {
  LocalTime now = GetLocalTime();
  year = static_cast<int16_t>(now.year);
  month = static_cast<int8_t>(now.month - 1);
  day = static_cast<int16_t>(now.day);
  Normalize();
}

// Fields are read at fixed positions and a missing one counts as 0, so "2000" becomes 1999-11-30.
void otime::Parse(const char* date) {
  text.Assign(date);
  year = static_cast<int16_t>(NumberAt(date, 0, 4));
  month = static_cast<int8_t>(NumberAt(date, 5, 2) - 1);
  day = static_cast<int16_t>(NumberAt(date, 8, 2));
  Normalize();
}

void otime::UpdateFebruary() {
  bool leap = (year % 100 != 0) ? (year % 4 == 0) : (year % 400 == 0);
  gMonthDays[2] = static_cast<signed char>(28 + (leap ? 1 : 0));
}

void otime::Normalize() {
  while (month > 11) {
    month = static_cast<int8_t>(month - 12);
    ++year;
  }
  while (month < 0) {
    month = static_cast<int8_t>(month + 12);
    --year;
  }
  UpdateFebruary();
  while (day > gMonthDays[month + 1]) {
    day = static_cast<int16_t>(day - gMonthDays[month + 1]);
    if (++month == 12) {
      month = 0;
      ++year;
      UpdateFebruary();
    }
  }
  while (day <= 0) {
    // Entry `month` is the length of the month before: day 0 of March 2024 adds 29 and becomes 29
    // February.
    day = static_cast<int16_t>(day + gMonthDays[month]);
    if (month == 0) {
      month = 11;
      --year;
      UpdateFebruary();
    } else {
      --month;
    }
  }
  dayNumber = DayNumber();
  weekday = static_cast<int16_t>(dayNumber % 7);
}

int otime::DayNumber() {
  UpdateFebruary();
  int before = 0;
  for (int m = 0; m < month; ++m) before += gMonthDays[m + 1];
  int y = year - 1;
  return day + 365 * year + Quotient(y, 4) - Quotient(y, 100) + Quotient(y, 400) + before - 365;
}

TextString& otime::Format() {
  Normalize();
  text.AppendPadded(year, "0000");
  text.Append("-");
  text.AppendPadded(month + 1, "00", true);
  text.Append("-");
  text.AppendPadded(day, "00", true);
  return text;
}

// The fields hold the moved date only while Format writes it. The result is the member `text`,
// which the next Format, Shifted or Parse overwrites.
TextString& otime::Shifted(int16_t years, int8_t months, int8_t days) {
  const int16_t keptYear = year;
  const int8_t keptMonth = month;
  const int16_t keptDay = day;
  // Months are brought into range before they are stored, so that a shift
  // near the ends of the signed byte cannot wrap.
  int m = month + months;
  // January minus one month gives m = -1, hence the year before and month 11.
  int y = year + years + (m < 0 ? FloorDivide(m, 12) : m / 12);
  m = ((m % 12) + 12) % 12;
  year = static_cast<int16_t>(y);
  month = static_cast<int8_t>(m);
  day = static_cast<int16_t>(day + days);
  Format();
  year = keptYear;
  month = keptMonth;
  day = keptDay;
  // Brings dayNumber, weekday and the shared February back to the kept date.
  Normalize();
  return text;
}
