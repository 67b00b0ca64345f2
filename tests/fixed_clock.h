// A clock that stands still until the test moves it; installed with
// SetClockSource.
#pragma once
#include <cstdint>

#include "platform/text/clock.h"

class FixedClock : public ClockSource {
 public:
  LocalTime now{2009, 10, 31, 6, 12, 17, 0, 0};
  uint32_t tick = 0;
  LocalTime Now() override { return now; }
  uint32_t Tick() override { return tick; }
};
