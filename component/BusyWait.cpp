/*
 * Suspends the calling thread through usleep, converting milliseconds to microseconds.
 */
#include "component/BusyWait.h"

#include <unistd.h>

void BusyWaitPause(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }
