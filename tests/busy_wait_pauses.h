// The page object's busy-flag pauses, seen by a test: a test program that
// links the library busy_wait_pauses has every BusyWaitPause go through the
// function set here (the shipped component sleeps).
#pragma once

namespace busy_wait_pauses {

// Null puts back the real pause.
void SetPauseFunction(void (*pause)(int milliseconds));

}  // namespace busy_wait_pauses
