// otime: a calendar date (proleptic Gregorian) with its day number and
// weekday, and the date text "yyyy-mm-dd".
#pragma once
#include <cstdint>

#include "common/TextString.h"

// Month lengths shared by all dates: entry m + 1 is month m (0-11); entry 0
// is the December before and entry 13 the January after. February (entry 2)
// is rewritten for the year in question before each use.
extern signed char gMonthDays[14];

// Floor of a / b for negative a (b > 0).
int FloorDivide(int a, int b);

class otime {
 public:
  otime();                             // today
  explicit otime(const char* text);    // parsed from a date text
  virtual ~otime();

  void SetToday();
  void Parse(const char* text);
  void Normalize();
  void UpdateFebruary();
  int DayNumber();
  // The date text (after normalising); held in `text`.
  TextString& Format();
  // The text of the date moved by the amounts; the date keeps its value.
  TextString& Shifted(int16_t years, int8_t months, int8_t days);

  int16_t year = 0;
  int8_t month = 0;      // 0 = January
  int16_t day = 0;
  int32_t dayNumber = 0;  // 0001-01-01 is day 1
  int16_t weekday = 0;    // 0 = Sunday
  TextString text;
};
