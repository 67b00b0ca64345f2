/*
 * Both readings come from the installed source if there is one, otherwise from the system: wall
 * time for the date, a monotonic clock for the tick.
 */
#include "platform/text/clock.h"

#include <sys/time.h>
#include <time.h>

namespace {
ClockSource* gSource = nullptr;
}

void SetClockSource(ClockSource* source) { gSource = source; }

LocalTime GetLocalTime() {
  if (gSource) return gSource->Now();
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm parts;
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &parts);
  LocalTime t;
  // tm counts years from 1900 and months from 0, so 109 and 0 become 2009 and 1.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.weekday = parts.tm_wday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = static_cast<int>(tv.tv_usec / 1000);
  return t;
}

uint32_t GetTickCount() {
  if (gSource) return gSource->Tick();
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so 4294967296 ms gives 0; unsigned subtraction of two ticks still works
  // across one wrap.
  return static_cast<uint32_t>(ms);
}
