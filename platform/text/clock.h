// The clock: local time and a millisecond tick behind one seam, so that
// tests can set both.
#pragma once
#include <cstdint>

struct LocalTime {
  int year;         // e.g. 2009
  int month;        // 1-12
  int day;          // 1-31
  int weekday;      // 0 = Sunday
  int hour;
  int minute;
  int second;
  int millisecond;
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual LocalTime Now() = 0;
  virtual uint32_t Tick() = 0;
};

// Null restores the system clock. The source is not owned.
void SetClockSource(ClockSource* source);

LocalTime GetLocalTime();
// Milliseconds since an arbitrary start; wraps after about 49.7 days.
uint32_t GetTickCount();
